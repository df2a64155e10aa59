// The debug log: plain lines, its sinks and where the game keeps its file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/log.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace {

// Logs through the platform's shared sink and checks what reaches a memory sink or a file, and
// where the default file goes. Tests that capture lines install their own sink with SetLogSink,
// keep the one it returns, and put that back when done, because the sink in use outlives a single
// test. The same swap also closes a pending repeat count, so file contents are compared only after
// it. The remaining tests ask the sink makers for files in temporary folders or under changed
// environment variables, and read the error text when no sink comes back.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LogTest, LinesGoToTheCurrentSinkAsTheyAre) {
    auto memory = std::make_shared<platform::MemoryLogSink>();
    auto previous = platform::SetLogSink(memory);
    platform::Log("Zibbo active");
    platform::Log("Touch begins.");
    platform::SetLogSink(previous);
    EXPECT_EQ(memory->Lines(), (std::vector<std::string>{"Zibbo active", "Touch begins."}));
}

TEST(LogTest, ALineRepeatedAtOnceIsWrittenOnceWithItsCount) {
    auto memory = std::make_shared<platform::MemoryLogSink>();
    auto previous = platform::SetLogSink(memory);
    // The first call is written and the other 999 are only counted; the count line comes out when
    // a different line, "Jump", arrives.
    for (int i = 0; i < 1000; ++i) platform::Log("Ground check: no ground");
    platform::Log("Jump");
    platform::Log("Jump");
    platform::Log("Ground check: no ground");
    platform::Log("Land");
    // Only neighbours are folded: "Ground check: no ground" after the two jumps is written afresh,
    // with no count. A single repeat reads "time", more read "times".
    EXPECT_EQ(memory->Lines(), (std::vector<std::string>{"Ground check: no ground",
                                                         "Ground check: no ground (repeated 999 more times)", "Jump",
                                                         "Jump (repeated 1 more time)", "Ground check: no ground",
                                                         "Land"}));
    // This empties the sink's lines but not the log's memory of the last line, so the next "Land"
    // still counts as a repeat of the one before the clear.
    memory->Clear();
    // A count still open is written at a flush, and when the sink is replaced, to the old sink.
    platform::Log("Land");
    platform::FlushLog();
    EXPECT_EQ(memory->Lines(), (std::vector<std::string>{"Land (repeated 1 more time)"}));
    // The flush wrote the count and began a new one, yet "Land" is still the last line known:
    // these two calls give "repeated 2 more times", not 3.
    platform::Log("Land");
    platform::Log("Land");
    platform::SetLogSink(previous);
    EXPECT_EQ(memory->Lines(), (std::vector<std::string>{"Land (repeated 1 more time)", "Land (repeated 2 more times)"}));
}

TEST(LogTest, AFileSinkStartsAfreshAndAPerFrameLineDoesNotGrowIt) {
    const test::TempDir dir("log-test");
    const std::string path = dir / "game.log";
    // Both passes open the same path, so the second comparison would also find the first launch's
    // lines if the file were appended to.
    for (const char* line : {"first launch", "second launch"}) {
        std::string error;
        auto sink = platform::MakeFileLogSink(path, error);
        ASSERT_TRUE(sink) << error;
        auto previous = platform::SetLogSink(sink);
        for (int frame = 0; frame < 100000; ++frame) platform::Log(line);
        platform::SetLogSink(previous);
        // The test lets go of its own handle before reading, after the log has already gone back
        // to the previous sink.
        sink.reset();
        // 100000 calls leave two lines: the text itself and a count of 99999.
        EXPECT_EQ(ReadAll(path), std::string(line) + "\n" + line + " (repeated 99999 more times)\n");
    }
}

TEST(LogTest, AFileThatCannotBeOpenedSaysWhyAndMakesNoFolder) {
    const test::TempDir dir("log-test-missing");
    std::string error;
    EXPECT_FALSE(platform::MakeFileLogSink(dir / "typo/game.log", error));
    EXPECT_EQ(error, "cannot open the log file " + dir / "typo/game.log" + ": the folder " + dir / "typo" +
                         " does not exist");
    EXPECT_FALSE(std::filesystem::exists(dir / "typo"));
    // An existing folder given as the file fails too, with its own reason.
    EXPECT_FALSE(platform::MakeFileLogSink(dir.Path().string(), error));
    EXPECT_NE(error.find("it is a folder"), std::string::npos) << error;
}

TEST(LogTest, TheDefaultFileLivesInTheUsersStateFolder) {
    {
        test::ScopedEnv state("XDG_STATE_HOME", "/tmp/state-here");
        EXPECT_EQ(platform::DefaultLogPath(), "/tmp/state-here/ardo-run/ardo-run.log");
    }
    // This override lasts to the end of the test, so the cases below fall through to HOME and then
    // to the temporary folder.
    test::ScopedEnv state("XDG_STATE_HOME", nullptr);
    {
        test::ScopedEnv home("HOME", "/home/someone");
        EXPECT_EQ(platform::DefaultLogPath(), "/home/someone/.local/state/ardo-run/ardo-run.log");
    }
    test::ScopedEnv home("HOME", nullptr);
    const test::TempDir dir("log-test-home");
    {
        test::ScopedEnv tmp("TMPDIR", dir.Path().c_str());
        EXPECT_EQ(platform::DefaultLogPath(), dir / "ardo-run/ardo-run.log");
        std::string error;
        // Unlike MakeFileLogSink, which refuses a missing folder, this one creates the ardo-run
        // folder under the temporary one.
        EXPECT_TRUE(platform::MakeDefaultLogSink(error)) << "its folder is made: " << error;
    }
    // A temporary folder that is gone: nowhere to put the file, said without throwing.
    test::ScopedEnv tmp("TMPDIR", (dir / "gone").c_str());
    // An empty path means that no place was found; MakeDefaultLogSink turns it into a null sink
    // and an error.
    EXPECT_EQ(platform::DefaultLogPath(), "");
    std::string error;
    EXPECT_FALSE(platform::MakeDefaultLogSink(error));
    EXPECT_NE(error.find("no folder for the log file"), std::string::npos) << error;
}

}  // namespace
