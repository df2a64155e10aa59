// The executable's command line, its exit statuses, and the shared run loop with a script and a trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <unistd.h>

#include "game/game_types.hpp"
#include "platform/app/run_loop.hpp"
#include "platform/app/trace.hpp"
#include "platform/reflect/registry.hpp"
#include "support/probe.hpp"
#include "support/temp_dir.hpp"

namespace {

// Because out holds both streams, a test that compares it whole also proves that nothing else was
// printed on either one. A status of -1 means there is no exit status to report, and it matches no
// status expected in these tests.
struct Result {
    int status;
    std::string out;
};

/// Runs a shell command; the result holds its standard output and error together.
Result RunCommand(const std::string& shellCommand) {
    // The shell binds this redirection to the last command of the string only. In a chain such as
    // "cd folder && program", it is the program's error output that is joined to its standard
    // output.
    const std::string command = shellCommand + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    Result r{-1, {}};
    if (!pipe) return r;
    // The pipe is read to its end before pclose, since a program with more output than the pipe
    // can hold would otherwise be stuck or cut off. Appending by length also keeps zero bytes.
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) r.out.append(buffer.data(), n);
    const int raw = pclose(pipe);
    // WEXITSTATUS means something only after a normal exit, so a shell ended by a signal gives -1
    // rather than a made-up status.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// The arguments reach the program through the shell, which splits them at spaces. A path with a
// space in it would have to be quoted by the caller.
Result RunExe(const std::string& args) { return RunCommand(std::string(ARDO_RUN_EXE) + " " + args); }

// The folder is made on first use and then shared by every test in this program, so tests must
// pick file names that do not clash. It is destroyed when the program ends.
const test::TempDir& Temp() {
    static const test::TempDir dir("run-test");
    return dir;
}

std::string TempFile(const std::string& name, const std::string& content) { return Temp().Write(name, content); }

// A file that is missing or cannot be opened reads as an empty string, not as an error. Tests that
// need the file therefore check its size or look for text in it.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// This counts line ends, so text without a final newline counts one line fewer. Expecting exactly
// 1 thus also demands that the message ends its line.
std::size_t LineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(ArdoRunTest, HelpVersionAndUnknownSwitches) {
    const Result help = RunExe("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: ardo-run"), std::string::npos);
    EXPECT_NE(help.out.find("--trace FILE"), std::string::npos);

    const Result version = RunExe("--version");
    EXPECT_EQ(version.status, 0);
    // The version is joined to the text as adjacent literals, so ARDO_VERSION must be defined as a
    // quoted string.
    EXPECT_EQ(version.out, "ardo-run " ARDO_VERSION "\n");

    for (const char* status : {"64", "65", "69", "70", "73"}) {
        // The line break and the spaces around the number tie the match to an entry of the status
        // list. A 64 elsewhere in the help text would not pass.
        EXPECT_NE(help.out.find(std::string("\n  ") + status + "  "), std::string::npos) << "exit status " << status;
    }

    const Result unknown = RunExe("--fly");
    EXPECT_EQ(unknown.status, 64);
    EXPECT_EQ(unknown.out, "ardo-run: unknown option '--fly' (see ardo-run --help)\n");
    EXPECT_EQ(RunExe("--frames many").status, 64);
}

TEST(ArdoRunTest, ABrokenSceneGivesOneLineAndStatus65) {
    const std::string scene = TempFile("broken.scene.json", R"({"objects": [{"components": [{"type": "Nope"}]}]})");
    const Result r = RunExe("--headless --log - --frames 1 --scene " + scene);
    EXPECT_EQ(r.status, 65);
    // The path in the message follows the nesting of the scene: first object, first component, its
    // type. The whole output is compared, so one extra line would fail the test.
    EXPECT_EQ(r.out, scene + ": /objects/0/components/0/type: unknown component type 'Nope'\n");

    // The space after \x02 matters: a hex escape takes in every hex digit that follows it, so a
    // letter such as "a" placed there would become part of the byte.
    const Result notJson = RunExe("--headless --frames 1 --scene " + TempFile("garbage.scene.json", "\x01\x02 not json"));
    EXPECT_EQ(notJson.status, 65);
    EXPECT_NE(notJson.out.find("not valid JSON"), std::string::npos);
}

TEST(ArdoRunTest, ANumberPastADoubleInASceneOrAScriptGivesOneLineAnd65) {
    // The largest double is about 1.8e308, so 1e309 does not fit. The number is refused while the
    // text is parsed, which is why the message names the file but no place such as
    // /objects/0/rotation.
    const std::string scene = TempFile("overflow.scene.json", R"({"objects": [{"rotation": 1e309}]})");
    const Result inScene = RunExe("--headless --log /dev/null --frames 1 --scene " + scene);
    EXPECT_EQ(inScene.status, 65);
    EXPECT_EQ(inScene.out, scene + ": not valid JSON: number overflow parsing '1e309'\n");

    const std::string script = TempFile("overflow.script", "{\"frame\": 1e309, \"call\": \"GameManager.StartGame\"}\n");
    const Result inScript = RunExe("--headless --log /dev/null --frames 1 --script " + script);
    EXPECT_EQ(inScript.status, 65);
    // A script is read line by line as separate JSON texts, so this message can add the line
    // number, here 1, where the scene's message has none.
    EXPECT_EQ(inScript.out, script + ":1: not a JSON line: number overflow parsing '1e309'\n");
}

TEST(ArdoRunTest, TheMainSceneRunsHeadless) {
    const Result r = RunExe("--headless --frames 30 --log /dev/null");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Played 30 frames headless"), std::string::npos) << r.out;

    // Zero frames is a valid request: the scene is still loaded, nothing is played, and the run
    // succeeds.
    const Result none = RunExe("--headless --frames 0 --log /dev/null");
    EXPECT_EQ(none.status, 0) << none.out;
    EXPECT_NE(none.out.find("Played 0 frames headless"), std::string::npos) << "loaded and checked: " << none.out;
}

TEST(ArdoRunTest, ARefusedRunSaysWhyInOneLineAndWritesNothing) {
    const std::string scene = TempFile("refused/scenes/one.scene.json", R"({"objects": [{"name": "Lone"}]})");
    const std::string script = TempFile("refused/ok.jsonl", "{\"frame\": 1, \"call\": \"GameManager.StartGame\"}\n");
    const std::string badScene = TempFile("refused/scenes/bad.scene.json", R"({"objects": [{"components": [{"type": "Nope"}]}]})");
    const std::string folder = Temp() / "refused";
    // All cases share this path and check that it does not exist afterwards. A trace left by one
    // case would make the cases after it fail as well.
    const std::string trace = Temp() / "refused/trace.jsonl";
    // Five frames are numbered 0 to 4, which is why the case with --screenshot-frame 5 is refused.
    // One case adds a second --log after this one and expects the later value to be the one
    // checked.
    const std::string run = "--headless --frames 5 --log /dev/null ";
    // The expected statuses fall into three groups: 65 for a scene or script that cannot be used,
    // 64 for a command line that contradicts itself or is malformed, and 73 for an output that
    // cannot be written. In the list, "/" binds tighter than "+", so each Temp() path is complete
    // before it joins the text.
    struct Case {
        std::string args;
        int status;
        std::string says;
    } cases[] = {
        {run + "--scene " + badScene + " --trace " + trace, 65, "unknown component type 'Nope'"},
        {run + "--scene " + Temp() / "none.scene.json" + " --trace " + trace, 65, "there is no scene file"},
        {run + "--scene " + folder + " --trace " + trace, 65, folder + " is a folder, not a scene file"},
        {run + "--script " + Temp() / "run.jsonl" + " --trace " + trace, 65, "there is no script file"},
        {run + "--script " + folder + " --trace " + trace, 65, folder + " is a folder, not a script file"},
        {run + "--scene " + scene + " --trace " + scene, 64, "--trace " + scene + " is the scene itself"},
        {run + "--script " + script + " --log " + folder + "/./ok.jsonl" + " --trace " + trace, 64,
         "is the script itself"},
        {run + "--script " + script + " --screenshot " + script, 64, "--screenshot " + script + " is the script itself"},
        {run + "--trace " + Temp() / "no/such/trace.jsonl", 73, "the folder " + Temp() / "no/such" + " does not exist"},
        {run + "--trace " + folder, 73, "cannot write the trace file " + folder + ": it is a folder"},
        {run + "--screenshot " + Temp() / "shots/a.png" + " --trace " + trace, 73,
         "the folder " + Temp() / "shots" + " does not exist"},
        {run + "--screenshot " + Temp() / "a.png" + " --screenshot-frame 5", 64, "--screenshot-frame 5 is never played"},
        {"--headless --frames 0 --screenshot " + Temp() / "a.png", 64, "--frames 0 plays nothing"},
        {run + "--size 1280", 64, "--size needs a width and a height"},
        {run + "--size 1280x", 64, "--size needs a width and a height"},
        {run + "--size 0x720", 64, "--size needs a width and a height"},
        {run + "--size 1280x-720", 64, "--size needs a width and a height"},
        {run + "--size 99999x720", 64, "--size needs a width and a height"},
        {run + "--size", 64, "--size needs a width and a height"},
    };
    // Some cases name the script or the scene as the trace, log or screenshot. The contents are
    // taken before the loop, so that a run which emptied or overwrote an input would show up after
    // it.
    const std::string scriptBefore = ReadAll(script), sceneBefore = ReadAll(scene);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = RunExe(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(LineCount(r.out), 1u) << r.out;
        EXPECT_FALSE(std::filesystem::exists(trace)) << "a refused run leaves no trace file";
    }
    EXPECT_TRUE(ReadAll(script) == scriptBefore) << "an input named as an output is left as it was";
    EXPECT_TRUE(ReadAll(scene) == sceneBefore);
}

TEST(ArdoRunTest, SizeSetsTheHeadlessPicture) {
    // The PNG header holds the width and height as big-endian words at bytes 16 and 20.
    for (const auto& [size, w, h] : {std::tuple{"2340x1080", 2340u, 1080u}, std::tuple{"1024X768", 1024u, 768u}}) {
        SCOPED_TRACE(size);
        // The size is part of the name, so the second picture cannot be mistaken for a leftover of
        // the first.
        const std::string shot = Temp() / (std::string("size-") + size + ".png");
        const Result r = RunExe(std::string("--headless --frames 2 --log /dev/null --size ") + size + " --screenshot " + shot);
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string png = ReadAll(shot);
        // The second word ends at byte 20 + 4 = 24. Stopping here keeps the reads below inside the
        // string, also when the picture is missing and png is empty.
        ASSERT_GE(png.size(), 24u);
        auto word = [&](std::size_t at) {
            unsigned v = 0;
            // Each byte is made unsigned first, or one from 0x80 up could be sign-extended and
            // spoil the higher bits. For a width of 2340 the bytes are 0, 0, 9, 36, which gives 9
            // * 256 + 36.
            for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(png[at + i]);
            return v;
        };
        EXPECT_EQ(word(16), w);
        EXPECT_EQ(word(20), h);
    }
}

// Only the status, the single line and the file name are fixed here, so the wording of the error
// may change without breaking this test.
TEST(ArdoRunTest, ContentThatThrowsAnythingIsStill65InOneLine) {
    // A number past a double's range: nlohmann's out_of_range, not the loader's error.
    const std::string scene = TempFile("huge/scenes/huge.scene.json", R"({"objects": [{"name": "Far", "position": [1e309, 0]}]})");
    const Result r = RunExe("--headless --frames 1 --log /dev/null --scene " + scene);
    EXPECT_EQ(r.status, 65) << r.out;
    EXPECT_EQ(LineCount(r.out), 1u) << r.out;
    EXPECT_NE(r.out.find(scene), std::string::npos) << r.out;
}

TEST(ArdoRunTest, OutputsThatFailLaterSaySoAndExit73) {
    // On Linux /dev/full opens normally and fails every write for lack of space. The error can
    // therefore appear only once trace lines are written or flushed, after the checks made at the
    // start have passed.
    const Result full = RunExe("--headless --frames 30 --log /dev/null --trace /dev/full");
    EXPECT_EQ(full.status, 73) << full.out;
    EXPECT_NE(full.out.find("cannot write the trace file /dev/full (No space left on device)"), std::string::npos)
        << full.out;

    // A screenshot is a file of its own: a device is refused before it can be written, or removed.
    const Result shot = RunExe("--headless --frames 3 --log /dev/null --screenshot /dev/full --screenshot-frame 1");
    EXPECT_EQ(shot.status, 73) << shot.out;
    EXPECT_EQ(shot.out, "ardo-run: cannot write the screenshot /dev/full: it is not a regular file\n");
    // The device must still be there afterwards. When the tests run as root, a run that cleaned up
    // after a failed screenshot could really delete it.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

TEST(ArdoRunTest, ALogThatCannotBeOpenedGoesToStandardError) {
    const std::string missing = Temp() / "no/such/folder/game.log";
    const Result r = RunExe("--headless --frames 1 --log " + missing);
    // Unlike a trace or a screenshot, a log that cannot be opened does not fail the run: the log
    // moves to standard error and the status stays 0.
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("ardo-run: cannot open the log file " + missing + ": the folder " + Temp() / "no/such/folder" +
                         " does not exist; logging to standard error"),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(std::filesystem::exists(Temp() / "no")) << "a mistyped folder is said, not made";

    // No state folder, no home and a temporary folder that is gone: the path is not even computable.
    const Result homeless = RunCommand("env -u HOME -u XDG_STATE_HOME TMPDIR=" + Temp() / "gone" + " " +
                                       ARDO_RUN_EXE + " --headless --frames 1");
    EXPECT_EQ(homeless.status, 0) << homeless.out;
    EXPECT_NE(homeless.out.find("ardo-run: no folder for the log file"), std::string::npos) << homeless.out;
    EXPECT_NE(homeless.out.find("logging to standard error"), std::string::npos) << homeless.out;
}

TEST(ArdoRunTest, AFolderThatCannotBeSearchedIsSaidNotThrown) {
    // Root searches every folder: the run goes as an ordinary user.
    std::string asUser;
    // For an ordinary user asUser stays empty and the commands below run unchanged. For root it
    // becomes a prefix that drops the user, the group and the extra groups before starting the
    // executable.
    if (::getuid() == 0) {
        if (std::system("command -v setpriv > /dev/null") != 0) GTEST_SKIP() << "no setpriv to leave root";
        asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    // The scene has to be written before the folder is locked, since afterwards an ordinary user
    // could not create it.
    const std::string scene = TempFile("locked/scenes/a.scene.json", R"({"objects": []})");
    const std::string locked = Temp() / "locked";
    // Without search permission on this folder, opening anything beneath it fails with "Permission
    // denied", even though the scene file itself exists.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    const Result r = RunCommand(asUser + ARDO_RUN_EXE + " --headless --frames 1 --log - --scene " + scene);
    // No --log is given, so the run works out its own log path. With XDG_STATE_HOME unset it falls
    // back to HOME, which points into the locked folder.
    const Result log = RunCommand("env -u XDG_STATE_HOME HOME=" + locked + "/home " + asUser + ARDO_RUN_EXE +
                                  " --headless --frames 1");
    // Access is restored once both runs are over and before the checks, so the temporary folder
    // can be emptied whatever the checks find.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    EXPECT_EQ(r.status, 65) << r.out;
    EXPECT_EQ(r.out, "ardo-run: " + scene + ": the scene file cannot be read (Permission denied)\n");
    EXPECT_EQ(log.status, 0) << log.out;
    EXPECT_NE(log.out.find("ardo-run: cannot open the log file " + locked +
                           "/home/.local/state/ardo-run/ardo-run.log (Permission denied); logging to standard error"),
              std::string::npos)
        << log.out;
}

TEST(ArdoRunTest, TheReadmesExampleRunsAsWrittenFromTheRepositoryRoot) {
    std::string example;
    std::istringstream readme(ReadAll(std::string(ARDO_SOURCE_DIR) + "/README.md"));
    // The loop does not stop at a match, so if the README shows several scripted runs the last one
    // is used.
    for (std::string line; std::getline(readme, line);)
        if (line.rfind("build/release/ardo-run ", 0) == 0 && line.find("--script") != std::string::npos) example = line;
    ASSERT_FALSE(example.empty()) << "the README shows a scripted run";
    // Run it as written, with this build's executable and the trace kept out of the source tree.
    example.replace(0, std::string("build/release/ardo-run").size(), ARDO_RUN_EXE);
    const std::string trace = Temp() / "example-trace.jsonl";
    const auto at = example.find("--trace trace.jsonl");
    // Without this stop, replacing at npos would throw and hide the real cause, a README example
    // that no longer names its trace this way.
    ASSERT_NE(at, std::string::npos) << example;
    example.replace(at, std::string("--trace trace.jsonl").size(), "--trace " + trace + " --log /dev/null");
    // The example's relative paths count from the repository root, hence the cd. ARDO_RUN_EXE must
    // be an absolute path for the same reason, as it is looked up after the folder has changed.
    const Result r = RunCommand("cd " + std::string(ARDO_SOURCE_DIR) + " && " + example);
    EXPECT_EQ(r.status, 0) << example << "\n" << r.out;
    EXPECT_NE(ReadAll(trace).find("\"GameManager.OnScoreChanged\""), std::string::npos) << "the script starts a run";
}

// These tests call the run loop inside the test program instead of starting the executable, so
// they can add component types of their own and hooks that look into the run.
class RunLoopTest : public ::testing::Test {
protected:
    platform::RunHooks Hooks() {
        platform::RunHooks hooks;
        hooks.registerTypes = [] {
            Tolvane::RegisterGameTypes();
            test::RegisterTestTypes();
        };
        // This scene is played whenever a test leaves scenePath empty. The objects that the
        // scripts below name, such as Runner and GameManager, come from it.
        hooks.defaultScene = std::string(ARDO_SOURCE_DIR) + "/tests/fixtures/scenes/game.scene.json";
        return hooks;
    }
    // The options are taken by value, so forcing a headless run leaves the caller's copy alone.
    // Standard output is dropped, and err is replaced by the error text even when the run
    // succeeds.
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
        {R"({"frame": 1, "call": "GameManager.SetAudioEnabled", "arg": "yes"})",
         "\"arg\" of GameManager.SetAudioEnabled must be a boolean, not a string"},
        {R"({"frame": 1, "call": "Runner/TestCharacter.SetX", "arg": true})", "must be a number, not a boolean"},
        {R"({"frame": 1e309, "call": "GameManager.StartGame"})", "not a JSON line"},
        {R"({"call": "GameManager.StartGame"})", "/frame: missing (expected a frame number from 0)"},
        {R"({"frame": 1, "jump": true})", "says nothing to do"},
        {"not json", "not a JSON line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        platform::RunOptions options;
        options.frames = 5;
        // The same file is rewritten for each case with a single line, which is why every message
        // must contain ":1: ".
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
    // Both runs share one process and one seed, so state left behind by the first run would show
    // up as a difference in the second trace.
    for (int run = 0; run < 2; ++run) {
        platform::RunOptions options;
        options.frames = 40;
        options.seed = 9;
        options.scriptPath = script;
        // Writing an empty file is just a way to get the path. It also means the trace has to
        // accept a file that already exists.
        options.tracePath = TempFile("trace" + std::to_string(run) + ".jsonl", "");
        std::string err;
        ASSERT_EQ(Run(options, err), 0) << err;
        std::ifstream in(options.tracePath);
        traces.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(traces[0], traces[1]);
    const std::string& t = traces[0];
    // Steps are 1/60 second. Realtime at a scripted frame n is (n + 1) / 60, so frame 12 shows
    // 13/60 = 0.21666667. Time stands still until StartGame in frame 10 and is then (n - 10) / 60,
    // so frame 12 shows 2/60 = 0.033333335. The first event comes before any step, with both
    // clocks at 0.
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
    // The -1 remains if the summary hook is never called, so that case cannot pass for a run of
    // some length.
    long long frames = -1;
    hooks.summary = [&](platform::Engine&, const platform::RunOptions&, long long played, std::ostream&) {
        frames = played;
        // Emptying the journal here means that whatever is found in it later was written after the
        // summary, which places OnApplicationQuit behind it.
        test::Probe::Journal().clear();
    };
    std::ostringstream out, err;
    ASSERT_EQ(platform::RunScene(options, hooks, out, err), 0) << err.str();
    // The quit is called in frame 3, which still runs to its end, so 4 frames are counted out of
    // the 100 allowed.
    EXPECT_EQ(frames, 4) << "frames 0 to 3 ran";
    const auto& after = test::Probe::Journal();
    EXPECT_NE(std::find(after.begin(), after.end(), "loaded.OnApplicationQuit"), after.end());
}

/// Fails in its first update, as a fault in game code would.
struct Thrower : platform::Component {
    // The message has a line break on purpose: the run must print it as a space to keep its error
    // on one line.
    void Update() override { throw std::runtime_error("the thrower\nthrew"); }
};

TEST_F(RunLoopTest, AFrameThatThrowsEndsTheRunWith70InOneLine) {
    platform::TypeRegistry::Global().Register<Thrower>("Thrower");
    platform::RunOptions options;
    options.frames = 10;
    options.scenePath = TempFile("thrower/scenes/thrower.scene.json",
                                 R"({"objects": [{"name": "T", "components": [{"type": "Thrower"}]}]})");
    // The thrower folder exists by now because the scene was written beneath it. Setting this path
    // first would name a folder that is not there yet.
    options.tracePath = Temp() / "thrower/trace.jsonl";
    std::string err;
    EXPECT_EQ(Run(options, err), 70);
    EXPECT_EQ(err, "ardo-run: frame 0 failed: the thrower threw\n");
}

TEST(TraceTest, LinesHeardBeforeOpeningWaitInMemoryAndAFullDiskIsSaid) {
    platform::Event<int> event("Test.OnCount");
    {
        // The inner block ends this writer's life before the second one starts to listen to the
        // same event.
        platform::TraceWriter trace;
        trace.Listen();
        event.Raise(1);
        const std::string path = Temp() / "early-trace.jsonl";
        EXPECT_FALSE(std::filesystem::exists(path)) << "nothing is written before Open";
        std::string error;
        ASSERT_TRUE(trace.Open(path, error)) << error;
        event.Raise(2);
        ASSERT_TRUE(trace.Close(error)) << error;
        const std::string text = ReadAll(path);
        // One line was raised before Open and one after it. Finding both shows that opening wrote
        // out the waiting line and kept on listening.
        EXPECT_EQ(LineCount(text), 2u) << text;
        EXPECT_NE(text.find("\"args\": [1]"), std::string::npos) << text;
        EXPECT_NE(text.find("\"args\": [2]"), std::string::npos) << text;
        event.Raise(3);
        EXPECT_EQ(ReadAll(path), text) << "a closed trace hears nothing more";
    }
    platform::TraceWriter full;
    full.Listen();
    std::string error;
    ASSERT_TRUE(full.Open("/dev/full", error)) << error;
    event.Raise(1);
    // Opening /dev/full succeeds and raising the event reports nothing, so Close is the place
    // where the failed write comes out. Its result has to be checked.
    EXPECT_FALSE(full.Close(error));
    EXPECT_EQ(error, "cannot write the trace file /dev/full (No space left on device)");
}

TEST(TraceTest, LinesHaveTheirFixedShapeAndFloatsReadBack) {
    // A whole float keeps its decimal point, 5.0, and so stays distinct from the integer 3. The
    // float 0.1f is written as 0.1, without the digits it gains as a double.
    const platform::TraceArg args[] = {5.0f, 0.1f, 3LL, true, std::string("Coin \"7\"")};
    const std::string name = "Ardo";
    EXPECT_EQ(platform::TraceWriter::FormatLine(42, 0.7f, 3.7f, "ArdoCharacter.OnDead", &name, args),
              R"({"frame": 42, "time": 0.7, "realtime": 3.7, "event": "ArdoCharacter.OnDead", "object": "Ardo", "args": [5.0, 0.1, 3, true, "Coin \"7\""]})");
    for (float f : {1.0f / 3.0f, 123456.7f, 1e-8f, -0.0f}) {
        // The text must hold enough digits for stof to return the same float, including thirds and
        // values small enough for an exponent.
        EXPECT_EQ(std::stof(platform::TraceWriter::FormatFloat(f)), f);
    }
}

}  // namespace
