// Bad content of every kind ends in one clean line and status 65, never a crash or a hang: run
// through the whole run loop (loader, physics, animation and sound headless), so that a value Box2D
// or the animator cannot take is caught as surely as one the loader reads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_types.hpp"
#include "platform/app/run_loop.hpp"
#include "platform/app/services.hpp"
#include "platform/core/engine.hpp"
#include "platform/reflect/loader.hpp"

namespace {

namespace fs = std::filesystem;

// One file of a test's content tree. Write puts the text at this path below the root and makes any
// folders on the way.
struct File {
    std::string path;  // under the asset root
    std::string text;
};

// One row of the table: the files to lay out in an empty root, and words that must appear in the
// error. As only a fragment is compared, a row can pin the pointer and the range without repeating
// the whole message.
struct Case {
    const char* name;
    std::vector<File> files;  // the scene is scenes/main.scene.json
    const char* expected;     // a fragment of the one line on standard error
};

// A scene of one object with the given components, on a body Box2D simulates.
std::string SceneWith(const std::string& components, const std::string& extra = "") {
    // The Rigidbody2D is component 0, so the component under test is component 1, which is why
    // expected pointers read /objects/0/components/1. A comma already stands before the
    // components, so they may not be empty, while extra follows the name directly and must bring
    // its own leading comma.
    return R"({"objects": [{"name": "Thing")" + extra + R"(, "components": [{"type": "Rigidbody2D"}, )" + components +
           "]}]}";
}

// Builds balanced JSON with depth objects around one empty object. Nested(2) gives an object in
// the list, its child, and an empty grandchild, so the text is always valid JSON and only its
// depth can be refused.
std::string Nested(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += R"({"name": "n", "children": [)";
        close += "]}";
    }
    return R"({"objects": [)" + open + "{}" + close + "]}";
}

// SPEED stands bare, without quotes, so this is not JSON until Controller has put a number there.
// The one clip turns from 0 to 360 over a length of 1, with an event halfway.
const std::string kController = R"({"states": {"Run": {"clip": "c", "speed": SPEED}}, "defaultState": "Run",
  "clips": {"c": {"loop": true, "length": 1, "curves": [{"property": "rotation", "keys": [[0, 0], [1, 360]]}],
                  "events": [{"time": 0.5, "operation": "Nothing"}]}}})";

// The speed is text and not a double, because a value such as 1e309 has no finite double and must
// reach the parser as written.
std::string Controller(const std::string& speed) {
    std::string text = kController;
    // The 5 is the length of the word SPEED. The replacement is made in a copy, so the shared
    // constant still holds its placeholder for the next call.
    text.replace(text.find("SPEED"), 5, speed);
    return text;
}

class BadContent : public ::testing::Test {
protected:
    // The framework calls this before each test, and the tests that loop over cases call it again
    // by hand. It must therefore work both on a root that does not exist yet and on one still full
    // of the last case's files.
    void SetUp() override {
        fs::remove_all(m_root);
        fs::create_directories(m_root / "scenes");
    }
    void TearDown() override {
        // With an error code these calls report failure instead of throwing, so trouble while
        // tidying up does not become a failure of the test itself.
        std::error_code ec;
        fs::permissions(m_root, fs::perms::owner_all, ec);
        for (const auto& e : fs::recursive_directory_iterator(m_root, ec))
            fs::permissions(e.path(), fs::perms::owner_all, ec);
        // Removal comes last, since a folder left with no permissions cannot be emptied until its
        // owner's rights are back.
        fs::remove_all(m_root, ec);
    }

    void Write(const File& f) {
        const fs::path p = m_root / f.path;
        // Parents are made from the path alone, so "sounds/folder.json/inside.json" yields a
        // folder that is named like a JSON file, which the folder reference case relies on.
        fs::create_directories(p.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the text is on disk before Run looks for it.
        std::ofstream(p, std::ios::binary) << f.text;
    }

    // Runs the scene through RunScene in this process and returns its status, with everything
    // written to the error stream in err. Nothing is judged here, so the same helper serves
    // content that must fail and content that must run.
    int Run(std::string& err) {
        platform::RunOptions options;
        options.headless = true;
        // A fixed number of frames makes a run that accepts its content end by itself, after the
        // systems have had a few steps with the values.
        options.frames = 5;
        options.logDest = "/dev/null";
        options.scenePath = (m_root / "scenes/main.scene.json").string();
        platform::RunHooks hooks;
        hooks.registerTypes = &Tolvane::RegisterGameTypes;
        hooks.addServices = &platform::AddStandardServices;
        std::ostringstream out, errors;
        const int status = platform::RunScene(options, hooks, out, errors);
        err = errors.str();
        return status;
    }

    void ExpectOneCleanLine(const std::string& expected) {
        std::string err;
        EXPECT_EQ(Run(err), 65) << err;
        EXPECT_NE(err.find(expected), std::string::npos) << err;
        // Needed before the next check: on empty text size() - 1 wraps round to npos, which is
        // also what find returns when there is no newline, so silence would pass as one line.
        ASSERT_FALSE(err.empty());
        // The first newline has to be the last character. "a\n" finds it at 1 of size 2 and
        // passes; "a\nb\n" finds 1 where 3 is wanted and fails, as does text with no newline at
        // the end.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        // This is how the JSON library begins its own exception texts; the message must be
        // reworded and not passed on raw.
        EXPECT_EQ(err.find("[json.exception"), std::string::npos) << err;
    }

    // The process id keeps test programs running side by side out of each other's files. Tests
    // within one process share the folder and depend on SetUp to empty it.
    fs::path m_root = fs::temp_directory_path() / ("ardo-bad-content-" + std::to_string(::getpid()));
};

TEST_F(BadContent, EveryKindOfBadFileEndsInOneLineAnd65) {
    // The size of a number decides who refuses it. 1e309 is past the largest double, about
    // 1.8e308, so parsing fails and no pointer is given; 1e20 parses well and is refused by the
    // field's range, with a pointer. 99999999999 is past a 32-bit int and 1e300 past a float,
    // about 3.4e38. In the last rows the JSON escapes decode to real control characters, which the
    // message must show as escapes again.
    const Case cases[] = {
        // Numbers that overflow a double, in every kind of file.
        {"scene overflow", {{"scenes/main.scene.json", R"({"objects": [{"position": [1e309, 0]}]})"}},
         "main.scene.json: not valid JSON: number overflow parsing '1e309'"},
        {"template overflow",
         {{"scenes/main.scene.json", R"({"objects": [{"components": [{"type": "CameraController", "m_Followee": "templates/t.json"}]}]})"},
          {"templates/t.json", R"({"rotation": -1e400})"}},
         "t.json: not valid JSON: number overflow"},
        {"sound overflow",
         {{"scenes/main.scene.json", SceneWith(R"({"type": "AudioSource", "m_Clip": "sounds/s.json"})")},
          {"sounds/s.json", R"({"voices": [{"wave": "sine", "freq": 1e309, "length": 0.1}]})"}},
         "s.json: not valid JSON: number overflow"},
        {"animation overflow",
         {{"scenes/main.scene.json", SceneWith(R"({"type": "Animator", "m_Controller": "animations/a.json"})")},
          {"animations/a.json", Controller("1e309")}},
         "a.json: not valid JSON: number overflow"},
        // Numbers JSON holds but the engine cannot.
        {"state speed", {{"scenes/main.scene.json", SceneWith(R"({"type": "Animator", "m_Controller": "animations/a.json"})")},
                         {"animations/a.json", Controller("1e30")}},
         "/states/Run/speed: expected a number from 0 to 1000"},
        {"circle radius", {{"scenes/main.scene.json", SceneWith(R"({"type": "CircleCollider2D", "m_Radius": 1e20})")}},
         "/objects/0/components/1/m_Radius: expected a number from 0 to 10000"},
        {"circle offset", {{"scenes/main.scene.json", SceneWith(R"({"type": "CircleCollider2D", "m_Offset": [0, 1e20]})")}},
         "/m_Offset/1: expected a number from -10000 to 10000"},
        {"density", {{"scenes/main.scene.json", SceneWith(R"({"type": "BoxCollider2D", "m_Density": 1e38})")}},
         "/m_Density: expected a number from 0 to 100000"},
        {"ground width", {{"scenes/main.scene.json", SceneWith(R"({"type": "BoxCollider2D", "m_Size": [1e20, 1]})")}},
         "/m_Size/0: expected a number from 0 to 10000"},
        {"scale", {{"scenes/main.scene.json", SceneWith(R"({"type": "CircleCollider2D"})", R"(, "scale": [1e20, 1])")}},
         "/objects/0/scale/0: expected a number from -1000 to 1000"},
        {"integer past int", {{"scenes/main.scene.json", SceneWith(R"({"type": "ParticleSystem", "m_MaxParticles": 99999999999})")}},
         "/m_MaxParticles: expected a whole number from"},
        {"float past float", {{"scenes/main.scene.json", SceneWith(R"({"type": "Rigidbody2D", "m_Mass": 1e300})")}},
         "/m_Mass: expected a number from 0 to"},
        // Nesting at any depth.
        {"deep children", {{"scenes/main.scene.json", Nested(100000)}}, "objects nest deeper than 64 levels"},
        // References that leave the asset root or name no regular file.
        {"absolute reference",
         {{"scenes/main.scene.json", SceneWith(R"({"type": "AudioSource", "m_Clip": "/etc/passwd"})")}},
         "not an absolute path"},
        {"climbing reference",
         {{"scenes/main.scene.json", SceneWith(R"({"type": "AudioSource", "m_Clip": "sounds/../../x.json"})")}},
         "may not climb out with \"..\""},
        {"folder reference",
         {{"scenes/main.scene.json", SceneWith(R"({"type": "AudioSource", "m_Clip": "sounds/folder.json"})")},
          {"sounds/folder.json/inside.json", "{}"}},
         "is not a regular file"},
        // Control characters never break the line.
        {"newline in a key", {{"scenes/main.scene.json", "{\"objects\": [{\"na\\nme\\u001b\": 1}]}"}},
         "/objects/0/na\\nme\\x1b: unknown key 'na\\nme\\x1b' of an object"},
        {"newline in a layer",
         {{"scenes/main.scene.json", "{\"objects\": [{\"layer\": \"a\\nb\"}]}"}}, "unknown layer 'a\\nb'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (const File& f : c.files) Write(f);
        // An ASSERT inside the helper returns from the helper only, so one failing row does not
        // stop the rows after it.
        ExpectOneCleanLine(c.expected);
    }
}

TEST_F(BadContent, DevicesFifosAndLinksOutOfTheRootAreRefusedWithoutReadingThem) {
    Write({"scenes/main.scene.json", SceneWith(R"({"type": "AudioSource", "m_Clip": "sounds/s.json"})")});
    fs::create_directories(m_root / "sounds");
    // Opening a FIFO to read blocks until someone opens it to write, and nobody does here. The
    // test can only finish if the kind of file is looked at before it is opened.
    ASSERT_EQ(::mkfifo((m_root / "sounds/s.json").c_str(), 0600), 0);
    ExpectOneCleanLine("sounds/s.json' is not a regular file");  // and does not hang

    // The name must be free first, because creating a link over an existing file is an error.
    fs::remove(m_root / "sounds/s.json");
    fs::create_symlink("/dev/zero", m_root / "sounds/s.json");
    ExpectOneCleanLine("refers outside the asset root");  // and does not read until memory runs out

    fs::remove(m_root / "sounds/s.json");
    fs::create_symlink("/etc/passwd", m_root / "sounds/s.json");
    std::string err;
    EXPECT_EQ(Run(err), 65);
    // A parser that quotes the text it stumbled over would print the start of the file, where the
    // root entry usually stands.
    EXPECT_EQ(err.find("root:"), std::string::npos) << "nothing of the file is shown: " << err;
}

TEST_F(BadContent, ALoadByPathKeepsToTheAssetRootToo) {
    // No run loop stands in between here, so a refusal arrives as a LoadError exception and not as
    // a line and a status. Both ways of loading by path are tried with each path; the last goes
    // down one folder and up two.
    platform::Engine engine{platform::Clock::Fixed(1.0 / 60)};
    platform::ContentLoader loader(engine.GetScene(), m_root.string());
    for (const char* path : {"../outside.json", "/etc/passwd", "sprites/../../x.json"}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(loader.LoadAsset(path), platform::LoadError);
        EXPECT_THROW(loader.LoadTemplate(path), platform::LoadError);
    }
}

TEST_F(BadContent, AFolderWithoutSearchPermissionSaysWhatCannotBeRead) {
    // The superuser passes over permission bits, so the locked folder would open and the expected
    // message would not come.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
    Write({"scenes/main.scene.json", SceneWith(R"({"type": "AudioSource", "m_Clip": "sounds/locked/s.json"})")});
    Write({"sounds/locked/s.json", "{}"});
    // Locked only after the file is written, since nothing could be created in the folder
    // afterwards. TearDown gives the rights back.
    fs::permissions(m_root / "sounds/locked", fs::perms::none);
    ExpectOneCleanLine("sounds/locked/s.json' cannot be read (Permission denied)");
}

TEST_F(BadContent, ScalesThatMultiplyPastWhatBox2DHoldsLeaveTheShapeOutInsteadOfAborting) {
    // Each value is within its own range; only their product, down the tree, is too large.
    Write({"scenes/main.scene.json", R"({"objects": [{"scale": [1000, 1000], "children": [{"scale": [1000, 1000],
        "components": [{"type": "Rigidbody2D"}, {"type": "CircleCollider2D", "m_Radius": 10000, "m_Density": 100000},
                       {"type": "BoxCollider2D", "m_Size": [10000, 10000], "m_Density": 100000}]}]}]})"});
    // The two scales multiply to 1000 * 1000 = 1000000 on each axis, so the radius of 10000 grows
    // to 1e10 and the box to 1e10 on each side. The loader has no single value to refuse, so the
    // run is expected to reach its end with status 0, not 65.
    std::string err;
    EXPECT_EQ(Run(err), 0) << err;
}

// What the content fuzzer found, each kept as the files it broke (laid over the shipped content).
TEST_F(BadContent, TheFuzzersFindingsStayFixed) {
    const fs::path findings = fs::path(ARDO_SOURCE_DIR) / "tests/fixtures/bad";
    int seen = 0;
    for (const auto& finding : fs::directory_iterator(findings)) {
        if (!finding.is_directory()) continue;
        SCOPED_TRACE(finding.path().filename().string());
        SetUp();
        // The shipped content goes down first and the finding over it. The other way round, the
        // good files would replace the broken ones. Overwriting has to be allowed, because a
        // finding reuses shipped file names and a plain copy would fail on them.
        fs::copy(fs::path(ARDO_SOURCE_DIR) / "assets", m_root,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy(finding.path(), m_root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        std::string err;
        const int status = Run(err);
        EXPECT_EQ(status, 65) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        ++seen;
    }
    // If the folder held no findings, the loop would check nothing and the test would still pass,
    // so at least one must have run.
    EXPECT_GT(seen, 0) << "the findings are in " << findings;
}

}  // namespace
