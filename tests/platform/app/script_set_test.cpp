// The script's set lines against the game's small fixture scene: checked before the run, carried out
// at the start of their frame.
#include "platform/app/script_set.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/game_manager.hpp"
#include "platform/app/script.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/reflect/loader.hpp"
#include "support/game_engine.hpp"
#include "support/probe.hpp"
#include "support/temp_dir.hpp"
#include "support/test_character.hpp"

namespace {

// Loads the fixture scene into a test engine and runs a script against it in two steps: Load()
// checks the lines against the scene as it stands, then each engine->RunFrame() carries out the
// lines of that frame through the frame-start hook. A test therefore sees an unchanged scene until
// it runs frames itself.
class ScriptSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = test::MakeGameEngine();
        ASSERT_NE(engine, nullptr);
        platform::ContentLoader loader(engine->GetScene(), test::FixturesDir());
        loader.LoadScene(test::FixturesDir() + "/scenes/game.scene.json");
        // Asked for only after LoadScene, since the manager is an object of the loaded scene; the
        // pointer is borrowed, not owned.
        game = Tolvane::GameManager::Singleton();
        ASSERT_NE(game, nullptr);
    }

    /// Loads the lines as a script; the check's message, or empty.
    std::string Load(const std::string& lines) {
        // A refusal that leaves the message empty is given a text of its own, so that comparing
        // the result with "" cannot take it for success.
        std::string error;
        if (!script.Load(dir.Write("run.jsonl", lines), engine->GetScene(), error))
            return error.empty() ? "failed without a message" : error;
        // Installed only when the check passed. The hook captures this fixture, so frames may be
        // run only while the fixture lives.
        engine->SetFrameStartHook([this] { script.RunFrame(platform::Time::FrameCount()); });
        return {};
    }
    template <class T>
    T* Find(const std::string& name) {
        // The name must be one the scene holds: the object found is used without a check.
        return engine->GetScene().Find(name)->GetComponent<T>();
    }

    // Members are destroyed in reverse order, so the script goes before the engine whose scene it
    // was checked against, and the folder with its file goes last.
    test::TempDir dir{"script-set"};
    std::unique_ptr<platform::Engine> engine;
    platform::Script script;
    Tolvane::GameManager* game = nullptr;
};

TEST_F(ScriptSetTest, ALineSetsItsFieldAtTheStartOfItsFrame) {
    // The lines use each way of naming a target: a type alone (GameManager.m_Coin) or an object
    // and a type (LoadWatcher/Probe.label). A value that starts with # refers to a scene object.
    ASSERT_EQ(Load(R"({"frame": 3, "set": "GameManager.m_Coin", "value": 150}
{"frame": 3, "set": "LoadWatcher/Probe.label", "value": "watched"}
{"frame": 4, "set": "GameManager/GameManager.m_HighScore", "value": 80.5}
{"frame": 4, "set": "Probe.partner", "value": "#LoadWatcher"}
)"),
              "");
    auto* probe = Find<test::Probe>("LoadWatcher");
    std::vector<int> coins;
    // The first pass is frame 0, so the lines for frame 3 act in the fourth pass and those for
    // frame 4 in the fifth. With fewer than five passes the last two lines would never run.
    for (int frame = 0; frame < 5; ++frame) {
        engine->RunFrame();
        coins.push_back(game->coin());
    }
    // One reading after each frame: the change shows in the reading of frame 3 itself, not one
    // later, because the hook runs before the rest of the frame.
    EXPECT_EQ(coins, (std::vector<int>{0, 0, 0, 150, 150})) << "nothing is set while the script is checked";
    EXPECT_TRUE(game->coinsUsableForRespawn());
    EXPECT_EQ(probe->label, "watched");
    EXPECT_FLOAT_EQ(game->HighScore(), 80.5f);
    // The value names the object LoadWatcher, yet the field holds a Probe, so the reference ends
    // at the Probe on that object, which here is the very one being set.
    EXPECT_EQ(probe->partner.Get(), probe) << "an object by its name, and the component of the field's type on it";
}

TEST_F(ScriptSetTest, ALineThatCannotBeCarriedOutStopsTheScriptWithItsLine) {
    struct Case {
        const char* line;
        const char* expected;
    } cases[] = {
        {R"({"frame": 1, "set": "Nothing.m_Coin", "value": 1})", "/set: there is no type 'Nothing'"},
        {R"({"frame": 1, "set": "GameManager.m_Cion", "value": 1})", "GameManager has no field 'm_Cion' (its fields:"},
        {R"({"frame": 1, "set": "Ghost/GameManager.m_Coin", "value": 1})", "no object 'Ghost' with a GameManager"},
        {R"({"frame": 1, "set": "UIScreen.m_Coin", "value": 1})", "UIScreen has no field"},
        {R"({"frame": 1, "set": "m_Coin", "value": 1})", "\"set\" needs \"Type.m_Field\""},
        {R"({"frame": 1, "set": "GameManager.m_Coin"})", "/value: missing"},
        {R"({"frame": 1, "set": "GameManager.m_Coin", "value": "150"})",
         "/value: GameManager.m_Coin takes an integer"},
        {R"({"frame": 1, "set": "GameManager.m_Coin", "value": 1.5})", "/value: GameManager.m_Coin takes an integer"},
        {R"({"frame": 1, "set": "GameManager.m_Coin", "value": -100})", "/value: GameManager.m_Coin takes an integer"},
        {R"({"frame": 1, "set": "Probe.label", "value": true})", "/value: Probe.label takes a string"},
        {R"({"frame": 1, "set": "Probe.partner", "value": "#Nobody"})", "no object 'Nobody' in the scene"},
        {R"({"frame": 1, "set": "Probe.partner", "value": "#Runner"})", "reference to the wrong type"},
        {R"({"frame": 1, "set": "GameManager.m_Coin", "value": 1, "arg": 2})", "/arg: unknown key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new script for each case, so that nothing kept from one refused load can affect the
        // next.
        platform::Script fresh;
        std::string error;
        EXPECT_FALSE(fresh.Load(dir.Write("bad.jsonl", std::string("\n") + c.line), engine->GetScene(), error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_NE(error.find("bad.jsonl:2: "), std::string::npos) << "names the file and the line: " << error;
    }
    // No frame has run in this test, so a changed coin count could only come from the check
    // itself.
    EXPECT_EQ(game->coin(), 0);
}

TEST_F(ScriptSetTest, AnObjectGoneByItsFrameIsOneLogLine) {
    // Loaded while Runner still exists: the check refuses lines that name a missing object, so the
    // object has to go after it for the failure to happen at run time.
    ASSERT_EQ(Load(R"({"frame": 2, "set": "Runner/TestCharacter.m_Velocity", "value": 3}
{"frame": 2, "set": "Probe.target", "value": "#Runner"}
{"frame": 2, "set": "GameManager.m_Coin", "value": 7}
)"),
              "");
    auto sink = std::make_shared<platform::MemoryLogSink>();
    auto previous = platform::SetLogSink(sink);
    platform::Destroy(engine->GetScene().Find("Runner"));
    // Frames 0, 1 and 2; the script's lines are due in the last of them.
    for (int frame = 0; frame < 3; ++frame) engine->RunFrame();
    // Put back before the assertions, since a failed ASSERT leaves the test at once and would
    // leave the memory sink in place for later tests.
    platform::SetLogSink(previous);
    EXPECT_EQ(game->coin(), 7) << "the other lines still run";
    const auto lines = sink->Lines();
    // One log line for each of the two failed script lines, in script order; the coin line that
    // succeeds logs nothing.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Runner/TestCharacter.m_Velocity names nothing now"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("Probe.target: no object 'Runner'"), std::string::npos) << lines[1];
}

}  // namespace
