/*
 * Writes a JSON line about the running world each time simulated time reaches a new whole second.
 * Open creates the file, Update waits for the next second, MeasureRun gathers the figures and Json
 * turns them into text. Until Open succeeds, Update does nothing.
 */
#include "game/run_stats.hpp"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

#include "game/game_manager.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/physics_2d.hpp"
#include <nlohmann/json.hpp>

namespace Tolvane {

std::string RunStatsLine::Json() const {
    nlohmann::ordered_json line;
    line["frame"] = frame;
    // Rounded to microseconds, so a summed time such as 1.0000000002 prints as 1.0.
    line["time"] = std::round(time * 1e6) / 1e6;
    line["distance"] = distance;
    line["objects"] = objects;
    line["components"] = components;
    line["bodies"] = bodies;
    line["rss_kib"] = rssKib;
    return line.dump();
}

long long ResidentKib() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    // The first two numbers in statm are total and resident size, both in pages. With 4096-byte
    // pages, 1000 resident pages give 4000 KiB.
    if (!(statm >> pages >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Without a game manager, active scene or physics service, the matching figures stay 0.
RunStatsLine MeasureRun() {
    RunStatsLine line;
    line.frame = platform::Time::FrameCount();
    line.time = platform::Time::RealtimeExact();
    if (const GameManager* game = GameManager::Singleton()) line.distance = game->Score();
    if (platform::Scene* scene = platform::Scene::Active())
        for (const platform::GameObject* o : scene->AllObjects()) {
            if (o->IsTemplate()) continue;
            ++line.objects;
            line.components += static_cast<long long>(o->Components().size());
        }
    if (const platform::Physics2DService* physics = platform::Physics2DService::Current()) line.bodies = physics->BodyCount();
    line.rssKib = ResidentKib();
    return line;
}

bool RunStats::Open(const std::string& path, std::string& error) {
    m_file.reset(std::fopen(path.c_str(), "w"));
    if (!m_file) error = "cannot write the statistics file " + path + ": " + std::strerror(errno);
    return m_file != nullptr;
}

void RunStats::Update() {
    // Simulated seconds: a headless clock moves its time on by the fixed frame time, scaled or not.
    // The sum of frame times drifts from whole seconds by rounding, hence the slack.
    constexpr double kSlack = 1e-6;
    const double now = platform::Time::RealtimeExact() + kSlack;
    if (!m_file || now < static_cast<double>(m_nextSecond)) return;
    // Counts on from the current time, not from the last mark: a frame that jumps from 1.9 to 4.2
    // writes one line and waits for 5.
    m_nextSecond = static_cast<long long>(std::floor(now)) + 1;
    const std::string line = MeasureRun().Json() + "\n";
    std::fputs(line.c_str(), m_file.get());
    std::fflush(m_file.get());  // a long run can be watched as it goes
}

void RunStats::OnDestroy() { m_file.reset(); }

}  // namespace Tolvane
