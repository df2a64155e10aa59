// Start-up: the game started headless on the main scene for one frame, as a new process each time,
// against the floor, a program linked to the same always-needed libraries (SDL2, Box2D) that starts
// SDL's video headless and exits. Both are spawned and waited for the same way in the same run, and
// timed by the wall clock (the parent only waits). Beside them, the text of every shipped content file
// parsed in this process by our quick reader, against the library's own parser on the same text, and
// every shipped sprite read straight from its text, against the library's parser making its documents,
// and the first mesh of every sprite, where the reading's ear clipping went.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/reflect/plain_json.hpp"
#include "platform/render/vector_art.hpp"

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

// The text of every shipped JSON file under `folder`, read once.
const std::vector<std::string>& ShippedTexts(const char* folder = ARDO_SOURCE_DIR "/assets") {
    static std::map<std::string, std::vector<std::string>> cache;
    std::vector<std::string>& texts = cache[folder];
    if (texts.empty()) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            texts.push_back(text.str());
        }
    }
    return texts;
}

template <class Parse>
void ParseAll(benchmark::State& state, Parse parse, const std::vector<std::string>& texts = ShippedTexts()) {
    std::size_t bytes = 0;
    for (const std::string& text : texts) bytes += text.size();
    for (auto _ : state) {
        for (const std::string& text : texts) {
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

const std::vector<std::string>& SpriteTexts() { return ShippedTexts(ARDO_SOURCE_DIR "/assets/sprites"); }

// The floor for sprites: the library's parser alone, the document built and freed and nothing checked.
void BM_SpritesParseLibrary(benchmark::State& state) {
    ParseAll(state, [](const std::string& text) { return nlohmann::json::parse(text); }, SpriteTexts());
}

// The way a sprite was read before its text was read straight: a quick document, then the drawing.
void BM_SpritesByDocument(benchmark::State& state) {
    ParseAll(
        state,
        [](const std::string& text) {
            std::string error;
            auto document = platform::ParsePlainJson(text);
            auto art = document ? platform::VectorArt::Parse(*document, error) : std::nullopt;
            if (!art) std::abort();
            return art;
        },
        SpriteTexts());
}

void BM_SpritesPlain(benchmark::State& state) {
    ParseAll(
        state,
        [](const std::string& text) {
            auto art = platform::VectorArt::ReadPlain(text);
            if (!art) std::abort();  // a shipped sprite given up would make this figure a lie
            return art;
        },
        SpriteTexts());
}

// What reading no longer does and a sprite's first drawing does instead (its polygons ear-clipped),
// with the rest of that first mesh: every shipped sprite tessellated once, with a pixel's fringe.
void BM_SpritesFirstMesh(benchmark::State& state) {
    std::vector<platform::VectorArt> arts;
    for (const std::string& text : SpriteTexts()) {
        auto art = platform::VectorArt::ReadPlain(text);
        if (!art) std::abort();
        arts.push_back(std::move(*art));
    }
    for (auto _ : state) {
        for (const platform::VectorArt& art : arts) {
            // A copy as read, whose polygons no mesh has clipped yet (the clipping is kept).
            const platform::VectorArt fresh = art;
            auto mesh = fresh.Tessellate(0.02f);
            benchmark::DoNotOptimize(mesh);
        }
    }
}

}  // namespace

BENCHMARK(BM_ParseContentLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseContentPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpritesParseLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpritesByDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpritesPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpritesFirstMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorStart)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_GameHeadlessOneFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_GameVersion)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK_MAIN();
