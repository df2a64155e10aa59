// Cost of one frame of a busy emitter: simulating and drawing a full pool.
#include <benchmark/benchmark.h>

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

BENCHMARK(BM_SimulateOnly)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_SimulateAndDrawSquares)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_SimulateAndDrawCircles)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
