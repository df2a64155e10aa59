// The debug log: plain lines, its sinks and where the game keeps its file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/log.hpp"

namespace {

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

TEST(LogTest, AFileSinkStartsAfresh) {
    const auto dir = std::filesystem::temp_directory_path() / "ardo-log-test";
    const std::string path = (dir / "nested" / "game.log").string();
    std::filesystem::remove_all(dir);
    for (const char* line : {"first launch", "second launch"}) {
        std::string error;
        auto sink = platform::MakeFileLogSink(path, error);
        ASSERT_TRUE(sink) << error;
        auto previous = platform::SetLogSink(sink);
        platform::Log(line);
        platform::SetLogSink(previous);
        sink.reset();
        EXPECT_EQ(ReadAll(path), std::string(line) + "\n");
    }
    std::string error;
    EXPECT_FALSE(platform::MakeFileLogSink("/proc/no/such/place.log", error));
    EXPECT_NE(error.find("/proc/no/such/place.log"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(LogTest, TheDefaultFileLivesInTheUsersStateFolder) {
    const char* oldState = std::getenv("XDG_STATE_HOME");
    const std::string saved = oldState ? oldState : "";
    setenv("XDG_STATE_HOME", "/tmp/state-here", 1);
    EXPECT_EQ(platform::DefaultLogPath(), "/tmp/state-here/ardo-run/ardo-run.log");
    unsetenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (home) {
        EXPECT_EQ(platform::DefaultLogPath(), std::string(home) + "/.local/state/ardo-run/ardo-run.log");
    }
    if (oldState) setenv("XDG_STATE_HOME", saved.c_str(), 1);
}

}  // namespace
