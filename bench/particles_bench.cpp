// Cost of one frame of a busy emitter: simulating and drawing a full pool; and what idle emitters (a
// coin's sparkles, waiting all its life) add to a frame: nothing, against the same frame without them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/particles/particle_system.hpp"
#include "platform/render/camera.hpp"

namespace {

using platform::ParticleSystem;

class DiscardingContext final : public platform::RenderContext {
public:
    explicit DiscardingContext(const platform::Camera& camera) : m_camera(&camera) {}
    void DrawTriangles(std::span<const platform::VectorVertex> vertices, std::span<const int> indices,
                       const platform::Affine2D&, platform::Color) override {
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
    const platform::Camera& ViewCamera() const override { return *m_camera; }
    float WorldUnitsPerPixel() const override { return 10.0f / 720.0f; }

private:
    const platform::Camera* m_camera;
};

// A pool kept full: the rate refills what the lifetime takes away.
void Busy(benchmark::State& state, platform::ParticleShape shape, bool draw) {
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    auto& scene = engine.GetScene();
    const auto* camera = scene.CreateObject("Camera")->AddComponent<platform::Camera>();
    auto* ps = scene.CreateObject("Emitter")->AddComponent<ParticleSystem>();
    const auto count = static_cast<int>(state.range(0));
    ps->m_MaxParticles = count;
    ps->m_StartLifetime = {1.0f, 1.0f};
    ps->m_RateOverTime = static_cast<float>(count);
    ps->m_GravityModifier = 0.3f;
    ps->m_Spread = 120;
    ps->m_Shape = shape;
    ps->Play();
    for (int i = 0; i < 90; ++i) ps->Simulate(1.0f / 60);
    DiscardingContext context(*camera);
    for (auto _ : state) {
        ps->Simulate(1.0f / 60);
        if (draw) ps->Draw(context);
    }
    state.SetItemsProcessed(state.iterations() * ps->ParticleCount());
}

void BM_SimulateOnly(benchmark::State& state) { Busy(state, platform::ParticleShape::Circle, false); }
void BM_SimulateAndDrawSquares(benchmark::State& state) { Busy(state, platform::ParticleShape::Square, true); }
void BM_SimulateAndDrawCircles(benchmark::State& state) { Busy(state, platform::ParticleShape::Circle, true); }

// Two scenes alike but for `range(0)` idle systems in one (not playing, no particles), each with a
// hundred components that do a little every frame; their frames interleaved, so both see the machine alike.
void BM_IdleSystemsInAFrame(benchmark::State& state) {
    struct Busy : platform::Component {
        void Update() override { benchmark::DoNotOptimize(++count); }
        int count = 0;
    };
    auto make = [](int idle) {
        auto engine = std::make_unique<platform::Engine>(platform::Clock::Fixed(1.0 / 60));
        auto& scene = engine->GetScene();
        for (int i = 0; i < 100; ++i) scene.CreateObject("Busy")->AddComponent<Busy>();
        for (int i = 0; i < idle; ++i) {
            platform::GameObject* sparkles = scene.CreateObject("Sparkles");
            sparkles->SetActive(false);  // set up before it wakes, as a copy of a template is
            sparkles->AddComponent<ParticleSystem>()->m_PlayOnAwake = false;
            sparkles->SetActive(true);
        }
        engine->RunFrame();
        return engine;
    };
    auto without = make(0);
    auto with = make(static_cast<int>(state.range(0)));
    std::vector<double> plain, idle;
    for (auto _ : state) {
        const auto a = std::chrono::steady_clock::now();
        without->RunFrame();
        const auto b = std::chrono::steady_clock::now();
        with->RunFrame();
        const auto c = std::chrono::steady_clock::now();
        plain.push_back(std::chrono::duration<double>(b - a).count());
        idle.push_back(std::chrono::duration<double>(c - b).count());
    }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    state.counters["frame_us"] = median(plain) * 1e6;
    state.counters["frame_with_idle_us"] = median(idle) * 1e6;
    state.counters["added_ns_per_idle_system"] = (median(idle) - median(plain)) * 1e9 / static_cast<double>(state.range(0));
}

BENCHMARK(BM_SimulateOnly)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_IdleSystemsInAFrame)->Arg(1000)->Iterations(20000);
BENCHMARK(BM_SimulateAndDrawSquares)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_SimulateAndDrawCircles)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
