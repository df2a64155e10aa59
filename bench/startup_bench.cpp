// Start-up: the game started headless on the main scene for one frame, as a new process each time,
// against the floor, a program linked to the same always-needed libraries (SDL2, Box2D) that starts
// SDL's video headless and exits. Both are spawned and waited for the same way in the same run, and
// timed by the wall clock (the parent only waits). Beside them, the text of every shipped content file
// parsed in this process by our quick reader, against the library's own parser on the same text.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/reflect/plain_json.hpp"

extern char** environ;

namespace {

// Runs `argv` to its end with its output thrown away; false when it could not start or failed.
bool Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Spawn(benchmark::State& state, const std::vector<std::string>& args) {
    for (auto _ : state) {
        if (!Run(args)) {
            state.SkipWithError(("cannot run " + args[0]).c_str());
            return;
        }
    }
}

void BM_FloorStart(benchmark::State& state) {
    Spawn(state, {ARDO_STARTUP_FLOOR});
}

void BM_GameHeadlessOneFrame(benchmark::State& state) {
    Spawn(state, {ARDO_RUN_EXE, "--headless", "--frames", "1", "--log", "/dev/null"});
}

void BM_GameVersion(benchmark::State& state) {
    Spawn(state, {ARDO_RUN_EXE, "--version"});
}

// The text of every shipped JSON file, read once.
const std::vector<std::string>& ShippedTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(ARDO_SOURCE_DIR "/assets")) {
            if (entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            out.push_back(text.str());
        }
        return out;
    }();
    return texts;
}

template <class Parse>
void ParseAll(benchmark::State& state, Parse parse) {
    std::size_t bytes = 0;
    for (const std::string& text : ShippedTexts()) bytes += text.size();
    for (auto _ : state) {
        for (const std::string& text : ShippedTexts()) {
            auto document = parse(text);
            benchmark::DoNotOptimize(document);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}

// The floor: nlohmann's own parser, the document built and freed.
void BM_ParseContentLibrary(benchmark::State& state) {
    ParseAll(state, [](const std::string& text) { return nlohmann::json::parse(text); });
}

void BM_ParseContentPlain(benchmark::State& state) {
    ParseAll(state, [](const std::string& text) {
        auto document = platform::ParsePlainJson(text);
        if (!document) std::abort();  // a shipped file given up would make this figure a lie
        return document;
    });
}

}  // namespace

BENCHMARK(BM_ParseContentLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseContentPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorStart)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_GameHeadlessOneFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_GameVersion)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK_MAIN();
