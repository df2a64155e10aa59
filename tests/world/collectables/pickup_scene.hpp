// The characters' scene with the pick-up sounds and the coins' layer laid over it (spilled coins' solid
// rims are on "Coins", which passes through characters and other rims); pick-ups and eyes are placed
// as copies of the fixture templates where a test wants them.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/event.hpp"
#include "platform/reflect/instantiate.hpp"
#include "platform/reflect/loader.hpp"
#include "support/character_scene.hpp"
#include "support/game_engine.hpp"

namespace test {

/// Records the raises of named events while it lives, as the headless trace would see them.
class TraceCapture {
public:
    struct Line {
        std::string event;
        std::string object;  // empty for an event of no one object
        std::vector<platform::TraceArg> args;
    };
    TraceCapture() : m_previous(platform::CurrentEventTap()) {
        Lines().clear();
        platform::SetEventTap(&Tap);
    }
    ~TraceCapture() { platform::SetEventTap(m_previous); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    /// The lines of one event, in order.
    std::vector<Line> Of(const std::string& event) const {
        std::vector<Line> out;
        for (const Line& line : Lines())
            if (line.event == event) out.push_back(line);
        return out;
    }

private:
    static std::vector<Line>& Lines() {
        static std::vector<Line> lines;
        return lines;
    }
    static void Tap(const char* name, const platform::Object* owner, std::span<const platform::TraceArg> args) {
        Lines().push_back({name, owner ? owner->DisplayName() : std::string(), {args.begin(), args.end()}});
    }
    platform::EventTap m_previous;
};

class PickupScene : public CharacterScene {
protected:
    void SetUp() override {
        CharacterScene::SetUp();
        if (HasFatalFailure()) return;
        loader = std::make_unique<platform::ContentLoader>(engine->GetScene(), FixturesDir());
        loader->LoadScene(FixturesDir() + "/scenes/pickups.scene.json");
    }
    void TearDown() override {
        loader.reset();
        CharacterScene::TearDown();
    }

    /// Runs the game until `done` holds, at most `frames` frames; whether it came to hold.
    bool RunUntil(const std::function<bool()>& done, int frames = 240) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }

    /// A copy of a fixture template at `at`, and its first component of type T there or below.
    template <class T>
    T* Place(const std::string& templatePath, platform::Vector3 at) {
        platform::GameObject* copy = platform::Instantiate(*loader->LoadTemplate(templatePath), at, 0.0f);
        return copy->GetComponentInChildren<T>();
    }

    std::unique_ptr<platform::ContentLoader> loader;
};

}  // namespace test
