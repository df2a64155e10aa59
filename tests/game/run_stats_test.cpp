// `ardo-run --stats FILE`: one line per simulated second, whatever the time scale, with what the
// world holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace {

// Runs the program through the shell and waits for it, with its output thrown away. The options go
// in unquoted so that the shell splits them into arguments, which means a path in them must hold
// no space. A process that did not exit by itself, such as one ended by a signal, gives -1 and so
// matches none of the expected statuses.
int Play(const std::string& options) {
    const int status = std::system((std::string(ARDO_RUN_EXE) + " --headless " + options + " > /dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RunStats, OneLinePerSimulatedSecondWithEveryField) {
    test::TempDir dir("run_stats");
    // Half-second frames: a line every second frame; the game's own time runs slower or stops.
    ASSERT_EQ(Play("--frames 7 --dt 0.5 --autoplay --stats " + dir / "stats.jsonl" + " --log " + dir / "log"), 0);
    std::ifstream in(dir / "stats.jsonl");
    std::vector<nlohmann::ordered_json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::ordered_json::parse(line));
    // Seven frames of 0.5 s make 3.5 s, and the half second left over at the end earns no line.
    ASSERT_EQ(lines.size(), 3u) << "seconds 1, 2 and 3 of 3.5";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> keys;
        for (const auto& item : lines[i].items()) keys.push_back(item.key());
        // ordered_json keeps the keys in file order, so this checks their order too.
        EXPECT_EQ(keys, (std::vector<std::string>{"frame", "time", "distance", "objects", "components", "bodies", "rss_kib"}));
        EXPECT_DOUBLE_EQ(lines[i]["time"].get<double>(), static_cast<double>(i + 1));
        // Two half-second frames lie between lines; comparing with the first line leaves its own
        // frame number open.
        EXPECT_EQ(lines[i]["frame"].get<int>() - lines[0]["frame"].get<int>(), static_cast<int>(2 * i));
        EXPECT_GT(lines[i]["objects"].get<int>(), 0);
        EXPECT_GE(lines[i]["components"].get<int>(), lines[i]["objects"].get<int>() / 2);
        EXPECT_GT(lines[i]["bodies"].get<int>(), 0);
        EXPECT_GT(lines[i]["rss_kib"].get<int>(), 1000);
        EXPECT_GE(lines[i]["distance"].get<double>(), 0);
    }
}

TEST(RunStats, AFileThatCannotBeMadeIsRefusedBeforeTheRun) {
    test::TempDir dir("run_stats_refused");
    EXPECT_EQ(Play("--frames 1 --stats " + dir / "no/such/folder.jsonl"), 73);
    EXPECT_EQ(Play("--frames 1 --stats"), 64);
    EXPECT_EQ(Play("--frames 1 --scene " + std::string(ARDO_SOURCE_DIR) + "/assets/scenes/main.scene.json --stats " +
                   std::string(ARDO_SOURCE_DIR) + "/assets/scenes/main.scene.json"),
              64)
        << "never over the scene";
}

}  // namespace
