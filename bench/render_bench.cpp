// The cost of drawing a frame: 500 vector sprites at 960 x 540 off-screen through the render service,
// against a bare SDL loop that hands the very same triangles to SDL_RenderGeometry on the same kind of
// software renderer. The goal is at most 1.5 times the bare loop; the report ends with the ratio.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/frame_batch.hpp"
#include "platform/render/render_service.hpp"
#include "platform/render/sprite.hpp"

// Counts the C++ heap allocations the frame makes, to show that a steady frame makes none. (SDL's own
// C allocations are not ours and not counted.)
namespace {
std::atomic<long long> g_allocations{0};
}
// Kept out of line: inlined, g++ pairs the malloc and free inside them and warns of a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace platform;

constexpr int kWidth = 960;
constexpr int kHeight = 540;
constexpr int kSprites = 500;

// A few drawings of the kinds the game has: round things with rims, crates, spikes, clouds, gems.
const char* const kDrawings[] = {
    R"({"shapes": [
        {"type": "circle", "radius": 0.5, "fill": "#f5c518", "outline": {"color": "#8a6d00", "width": 0.08}},
        {"type": "circle", "center": [-0.1, 0.1], "radius": 0.22, "fill": "#fff2a8"}]})",
    R"({"shapes": [
        {"type": "roundrect", "size": [1, 1], "radius": 0.12, "fill": "#9c6b30",
         "outline": {"color": "#4a2f10", "width": 0.07}},
        {"type": "polygon", "points": [[-0.4, -0.3], [0.3, 0.4], [0.4, 0.3], [-0.3, -0.4]],
         "fill": "#6e4a20"}]})",
    R"({"shapes": [
        {"type": "polygon", "points": [[-0.5, -0.4], [0, 0.6], [0.5, -0.4]], "fill": "#c0c6cc",
         "outline": {"color": "#50565c", "width": 0.06}}]})",
    R"({"shapes": [
        {"type": "circle", "center": [-0.35, 0], "radius": 0.3, "fill": "#ffffff"},
        {"type": "circle", "center": [0.05, 0.15], "radius": 0.4, "fill": "#ffffff"},
        {"type": "ellipse", "center": [0.2, -0.05], "radii": [0.55, 0.28], "fill": "#f0f4ff"}]})",
    R"({"shapes": [
        {"type": "polygon", "points": [[0, 0.55], [0.45, 0.15], [0.3, -0.45], [-0.3, -0.45], [-0.45, 0.15]],
         "fill": "#3dd6c6", "outline": {"color": "#0e6e66", "width": 0.05}}]})",
};

/// The scene of the benchmark: a camera and 500 sprites scattered over the view, some turned, tinted
/// or flipped, all on one engine with the render service off-screen.
struct Bench {
    Bench() {
        RegisterRenderTypes();
        SortingLayers::Define({"Default"});
        DisplaySettings::Set({});
        RenderService::Options options;
        options.headless = true;
        options.width = kWidth;
        options.height = kHeight;
        std::string error;
        auto service = RenderService::Create(options, error);
        if (!service) {
            std::fprintf(stderr, "render_bench: %s\n", error.c_str());
            std::exit(1);
        }
        render = &engine.AddService(std::move(service));

        Scene& scene = engine.GetScene();
        GameObject* cameraObject = scene.CreateObject("Camera");
        cameraObject->transform().SetPosition({0, 0, -10});
        camera = cameraObject->AddComponent<Camera>();

        for (const char* drawing : kDrawings) {
            std::optional<VectorArt> art = VectorArt::Parse(Json::parse(drawing), error);
            if (!art) {
                std::fprintf(stderr, "render_bench: %s\n", error.c_str());
                std::exit(1);
            }
            sprites.push_back(
                static_cast<Sprite*>(scene.Adopt(std::make_unique<Sprite>("bench", std::move(*art)))));
        }
        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(-8.5f, 8.5f), y(-4.6f, 4.6f), turn(-30, 30), size(0.6f, 1.6f),
            unit(0, 1);
        for (int i = 0; i < kSprites; ++i) {
            GameObject* o = scene.CreateObject("Sprite" + std::to_string(i));
            const float s = size(random);
            o->transform().SetPosition({x(random), y(random), 0});
            o->transform().SetRotation(turn(random));
            o->transform().SetLocalScale({i % 7 == 0 ? -s : s, s, 1});
            auto* r = o->AddComponent<SpriteRenderer>();
            r->SetSprite(sprites[static_cast<std::size_t>(i) % sprites.size()]);
            if (i % 5 == 0)
                r->SetColor({unit(random), unit(random), unit(random), 0.6f + 0.4f * unit(random)});
            renderers.push_back(r);
        }
        engine.RunFrame();  // tessellates every sprite once, as the first frame of a game does
    }

    Engine engine{Clock::Fixed(1.0 / 60)};
    RenderService* render = nullptr;
    Camera* camera = nullptr;
    std::vector<Sprite*> sprites;
    std::vector<SpriteRenderer*> renderers;
};

Bench& Shared() {
    static Bench bench;
    return bench;
}

/// Records each frame's time so that the median of single frames can be reported besides the mean.
class FrameTimes {
public:
    explicit FrameTimes(std::size_t capacity) { m_seconds.reserve(capacity); }
    void Add(double seconds) {
        if (m_seconds.size() < m_seconds.capacity()) m_seconds.push_back(seconds);
    }
    double MedianMilliseconds() {
        if (m_seconds.empty()) return 0;
        auto middle = m_seconds.begin() + static_cast<long>(m_seconds.size() / 2);
        std::nth_element(m_seconds.begin(), middle, m_seconds.end());
        return *middle * 1000.0;
    }

private:
    std::vector<double> m_seconds;
};

void BM_RenderServiceFrame(benchmark::State& state) {
    Bench& bench = Shared();
    FrameTimes times(1 << 16);
    bench.engine.RunFrame();  // buffers at their steady size
    long long frames = 0, allocations = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const long long allocationsBefore = g_allocations.load(std::memory_order_relaxed);
        bench.engine.RunFrame();
        allocations += g_allocations.load(std::memory_order_relaxed) - allocationsBefore;
        times.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ++frames;
    }
    state.counters["median_frame_ms"] = times.MedianMilliseconds();
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max(frames, 1LL));
    state.counters["triangles"] = static_cast<double>(bench.render->Triangles());
    state.counters["sdl_calls"] = static_cast<double>(bench.render->DrawCalls());
}
BENCHMARK(BM_RenderServiceFrame)->Unit(benchmark::kMillisecond);

void BM_BareSdlFrame(benchmark::State& state) {
    Bench& bench = Shared();
    // The same triangles, in the same order, carried into pixels once up front: all that is left per frame
    // is what SDL itself does.
    FrameBatch batch;
    batch.Begin(*bench.camera, kWidth, kHeight);
    for (SpriteRenderer* r : bench.renderers) r->Draw(batch);
    std::vector<SDL_Vertex> vertices;
    for (const BatchVertex& v : batch.Vertices())
        vertices.push_back({{v.x, v.y}, {v.color.r, v.color.g, v.color.b, v.color.a}, {0, 0}});
    const std::vector<int> indices(batch.Indices().begin(), batch.Indices().end());
    batch.End();

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        state.SkipWithError(SDL_GetError());
        SDL_FreeSurface(surface);
        return;
    }
    const Color sky = bench.camera->BackgroundColor();
    FrameTimes times(1 << 16);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(sky.r * 255), static_cast<Uint8>(sky.g * 255),
                               static_cast<Uint8>(sky.b * 255), 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), static_cast<int>(indices.size()));
        SDL_RenderPresent(renderer);
        times.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["median_frame_ms"] = times.MedianMilliseconds();
    state.counters["triangles"] = static_cast<double>(indices.size() / 3);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_BareSdlFrame)->Unit(benchmark::kMillisecond);

/// The console report, plus the ratio of the two loops once both have run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string family = run.run_name.function_name;
            // With repetitions the median stands for the benchmark; alone, its only run does.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && !m_medians.count(family))) {
                m_times[family] = run.GetAdjustedRealTime();
                m_frames[family] =
                    run.counters.count("median_frame_ms") ? double(run.counters.at("median_frame_ms")) : 0;
                if (median) m_medians[family] = true;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto ours = m_times.find("BM_RenderServiceFrame");
        const auto bare = m_times.find("BM_BareSdlFrame");
        if (ours == m_times.end() || bare == m_times.end() || bare->second <= 0) return;
        std::printf(
            "\nrender service %.3f ms a frame (median single frame %.3f ms), bare SDL loop %.3f ms "
            "(median single frame %.3f ms): ratio %.2f, goal at most 1.50\n",
            ours->second, m_frames["BM_RenderServiceFrame"], bare->second, m_frames["BM_BareSdlFrame"],
            ours->second / bare->second);
    }

private:
    std::map<std::string, double> m_times;
    std::map<std::string, double> m_frames;
    std::map<std::string, bool> m_medians;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
