// The executable's command line, its exit statuses, and the shared run loop with a script and a trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/game_types.hpp"
#include "platform/app/run_loop.hpp"
#include "platform/app/trace.hpp"
#include "support/probe.hpp"

namespace {

struct Result {
    int status;
    std::string out;
};

Result RunExe(const std::string& args) {
    const std::string command = std::string(ARDO_RUN_EXE) + " " + args + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    Result r{-1, {}};
    if (!pipe) return r;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) r.out.append(buffer.data(), n);
    const int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

std::string TempFile(const std::string& name, const std::string& content) {
    const auto path = std::filesystem::temp_directory_path() / ("ardo-run-test-" + name);
    std::ofstream(path) << content;
    return path.string();
}

TEST(ArdoRunTest, HelpVersionAndUnknownSwitches) {
    const Result help = RunExe("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: ardo-run"), std::string::npos);
    EXPECT_NE(help.out.find("--trace FILE"), std::string::npos);

    const Result version = RunExe("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "ardo-run " ARDO_VERSION "\n");

    const Result unknown = RunExe("--fly");
    EXPECT_EQ(unknown.status, 64);
    EXPECT_EQ(unknown.out, "ardo-run: unknown option '--fly' (see ardo-run --help)\n");
    EXPECT_EQ(RunExe("--frames many").status, 64);
}

TEST(ArdoRunTest, ABrokenSceneGivesOneLineAndStatus65) {
    const std::string scene = TempFile("broken.scene.json", R"({"objects": [{"components": [{"type": "Nope"}]}]})");
    const Result r = RunExe("--headless --log - --frames 1 --scene " + scene);
    EXPECT_EQ(r.status, 65);
    EXPECT_EQ(r.out, scene + ": /objects/0/components/0/type: unknown component type 'Nope'\n");

    const Result notJson = RunExe("--headless --frames 1 --scene " + TempFile("garbage.scene.json", "\x01\x02 not json"));
    EXPECT_EQ(notJson.status, 65);
    EXPECT_NE(notJson.out.find("not valid JSON"), std::string::npos);
}

TEST(ArdoRunTest, ANumberPastADoubleInASceneOrAScriptGivesOneLineAnd65) {
    const std::string scene = TempFile("overflow.scene.json", R"({"objects": [{"rotation": 1e309}]})");
    const Result inScene = RunExe("--headless --log /dev/null --frames 1 --scene " + scene);
    EXPECT_EQ(inScene.status, 65);
    EXPECT_EQ(inScene.out, scene + ": not valid JSON: number overflow parsing '1e309'\n");

    const std::string script = TempFile("overflow.script", "{\"frame\": 1e309, \"call\": \"GameManager.StartGame\"}\n");
    const Result inScript = RunExe("--headless --log /dev/null --frames 1 --script " + script);
    EXPECT_EQ(inScript.status, 65);
    EXPECT_EQ(inScript.out, script + ":1: not a JSON line: number overflow parsing '1e309'\n");
}

TEST(ArdoRunTest, TheMainSceneRunsHeadless) {
    const Result r = RunExe("--headless --frames 30 --log /dev/null");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Played 30 frames headless"), std::string::npos) << r.out;
}

class RunLoopTest : public ::testing::Test {
protected:
    platform::RunHooks Hooks() {
        platform::RunHooks hooks;
        hooks.registerTypes = [] {
            Tolvane::RegisterGameTypes();
            test::RegisterTestTypes();
        };
        hooks.defaultScene = std::string(ARDO_SOURCE_DIR) + "/tests/fixtures/scenes/game.scene.json";
        return hooks;
    }
    int Run(platform::RunOptions options, std::string& err) {
        options.headless = true;
        options.logDest = "/dev/null";
        std::ostringstream out, errors;
        const int status = platform::RunScene(options, Hooks(), out, errors);
        err = errors.str();
        return status;
    }
};

TEST_F(RunLoopTest, ScriptLinesThatNameNothingStopTheRunBeforeItStarts) {
    struct Case {
        const char* line;
        const char* expected;
    } cases[] = {
        {R"({"frame": 1, "call": "Nothing.StartGame"})", "there is no type 'Nothing'"},
        {R"({"frame": 1, "call": "GameManager.Fly"})", "GameManager has no operation 'Fly'"},
        {R"({"frame": 1, "call": "Ghost/GameManager.StartGame"})", "no object 'Ghost' with a GameManager"},
        {R"({"frame": 1, "call": "GameManager.SetAudioEnabled"})", "without arguments"},
        {R"({"call": "GameManager.StartGame"})", "/frame: missing (expected a frame number from 0)"},
        {R"({"frame": 1, "jump": true})", "says nothing to do"},
        {"not json", "not a JSON line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        platform::RunOptions options;
        options.frames = 5;
        options.scriptPath = TempFile("bad.script", c.line);
        std::string err;
        EXPECT_EQ(Run(options, err), 65);
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
        EXPECT_NE(err.find(":1: "), std::string::npos) << "names the line: " << err;
    }
}

TEST_F(RunLoopTest, TheTraceShowsTheControllersEventsAndRepeatsExactly) {
    const std::string script = TempFile("game.script", R"({"frame": 10, "call": "GameManager.StartGame"}
{"frame": 12, "call": "GameManager.ToggleAudioEnabled"}
{"frame": 14, "call": "GameManager/GameManager.ToggleAudioEnabled"}
{"frame": 20, "call": "Runner/TestCharacter.SetX", "arg": 5}
{"frame": 30, "call": "TestCharacter.Die"}
)");
    std::vector<std::string> traces;
    for (int run = 0; run < 2; ++run) {
        platform::RunOptions options;
        options.frames = 40;
        options.seed = 9;
        options.scriptPath = script;
        options.tracePath = TempFile("trace" + std::to_string(run) + ".jsonl", "");
        std::string err;
        ASSERT_EQ(Run(options, err), 0) << err;
        std::ifstream in(options.tracePath);
        traces.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(traces[0], traces[1]);
    const std::string& t = traces[0];
    const std::string expected =
        R"({"frame": 0, "time": 0.0, "realtime": 0.0, "event": "GameManager.OnCoinChanged", "args": [0]}
{"frame": 12, "time": 0.033333335, "realtime": 0.21666667, "event": "GameManager.OnAudioEnabled", "args": [false]}
{"frame": 14, "time": 0.06666667, "realtime": 0.25, "event": "GameManager.OnAudioEnabled", "args": [true]}
{"frame": 20, "time": 0.16666667, "realtime": 0.35, "event": "GameManager.OnScoreChanged", "args": [5.0, 0.0, 0.0]}
{"frame": 30, "time": 0.33333334, "realtime": 0.51666665, "event": "GameManager.OnScoreChanged", "args": [5.0, 5.0, 5.0]}
)";
    EXPECT_EQ(t, expected);
}

TEST_F(RunLoopTest, QuittingEndsTheLoopAfterTheCurrentFrame) {
    platform::RunOptions options;
    options.headless = true;
    options.logDest = "/dev/null";
    options.frames = 100;
    options.scriptPath = TempFile("quit.script", R"({"frame": 3, "call": "GameManager.ExitGame"})");
    platform::RunHooks hooks = Hooks();
    long long frames = -1;
    hooks.summary = [&](platform::Engine& engine, const platform::RunOptions&, std::ostream&) {
        frames = engine.GetClock().frameCount + 1;
        test::Probe::Journal().clear();
    };
    std::ostringstream out, err;
    ASSERT_EQ(platform::RunScene(options, hooks, out, err), 0) << err.str();
    EXPECT_EQ(frames, 4) << "frames 0 to 3 ran";
    const auto& after = test::Probe::Journal();
    EXPECT_NE(std::find(after.begin(), after.end(), "loaded.OnApplicationQuit"), after.end());
}

TEST(TraceTest, LinesHaveTheirFixedShapeAndFloatsReadBack) {
    const platform::TraceArg args[] = {5.0f, 0.1f, 3LL, true, std::string("Coin \"7\"")};
    const std::string name = "Ardo";
    EXPECT_EQ(platform::TraceWriter::FormatLine(42, 0.7f, 3.7f, "ArdoCharacter.OnDead", &name, args),
              R"({"frame": 42, "time": 0.7, "realtime": 3.7, "event": "ArdoCharacter.OnDead", "object": "Ardo", "args": [5.0, 0.1, 3, true, "Coin \"7\""]})");
    for (float f : {1.0f / 3.0f, 123456.7f, 1e-8f, -0.0f}) {
        EXPECT_EQ(std::stof(platform::TraceWriter::FormatFloat(f)), f);
    }
}

}  // namespace
