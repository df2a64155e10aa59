// One watching eye's frame (its circle query for characters and the pupil's step) in the main scene,
// set against the same circle overlap done on the bare Box2D world in the same run; and the heap
// allocations of the eye's frames beside those of the engine's circle query alone.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <vector>

#include "allocation_counter.hpp"
#include "characters/character.hpp"
#include "game/game_manager.hpp"
#include "game/game_types.hpp"
#include "platform/app/platform_types.hpp"
#include "platform/app/services.hpp"
#include "platform/physics/detail/world.hpp"
#include "platform/physics/physics_2d.hpp"
#include "platform/reflect/instantiate.hpp"
#include "platform/reflect/loader.hpp"
#include "world/enemies/eye.hpp"

namespace {

const std::string kAssets = std::string(ARDO_SOURCE_DIR) + "/assets";
const std::string kFixtures = std::string(ARDO_SOURCE_DIR) + "/tests/fixtures";

/// The bare way to list what overlaps a circle: the broad phase, then an exact test per candidate.
class BareOverlap final : public b2QueryCallback {
public:
    BareOverlap(b2World& world, b2Vec2 centre, float radius) : m_world(world) {
        m_circle.m_radius = radius;
        m_at.Set(centre, 0);
        m_box.lowerBound = centre - b2Vec2(radius, radius);
        m_box.upperBound = centre + b2Vec2(radius, radius);
        m_found.reserve(64);
    }
    std::size_t Run() {
        m_found.clear();
        m_world.QueryAABB(this, m_box);
        return m_found.size();
    }
    bool ReportFixture(b2Fixture* fixture) override {
        const b2Shape* shape = fixture->GetShape();
        for (int child = 0; child < shape->GetChildCount(); ++child) {
            if (b2TestOverlap(&m_circle, 0, shape, child, m_at, fixture->GetBody()->GetTransform())) {
                m_found.push_back(fixture);
                break;
            }
        }
        return true;
    }

private:
    b2World& m_world;
    b2CircleShape m_circle;
    b2Transform m_at;
    b2AABB m_box;
    std::vector<b2Fixture*> m_found;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_EyeFrameAgainstBareOverlap(benchmark::State& state) {
    platform::RegisterPlatformTypes();
    Tolvane::RegisterGameTypes();
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    platform::RunOptions options;
    options.headless = true;
    std::ostringstream err;
    platform::AddStandardServices(engine, options, err);
    platform::ContentLoader scene(engine.GetScene(), kAssets);
    scene.LoadScene(kAssets + "/scenes/main.scene.json");
    for (int i = 0; i < 10; ++i) engine.RunFrame();  // frozen until a run starts: the runner stands

    // An eye 3 units ahead of the runner, watching it.
    const platform::Vector3 runner = Tolvane::GameManager::Singleton()->MainCharacter()->transform().Position();
    platform::ContentLoader fixtures(engine.GetScene(), kFixtures);
    platform::GameObject* body =
        platform::Instantiate(*fixtures.LoadTemplate("templates/eye.json"), runner + platform::Vector3{3, 0, 0}, 0);
    auto* eye = body->GetComponentInChildren<Tolvane::Enemies::Eye>();
    eye->Update();
    const platform::Vector3 centre = body->transform().Position();
    BareOverlap bare(platform::Physics2DService::Current()->GetWorld()->Box2DWorld(), b2Vec2(centre.x, centre.y), 5);

    using Clock = std::chrono::steady_clock;
    constexpr int kBatch = 2000;
    std::vector<double> eyeTimes, bareTimes;
    long long allocations = 0, queryAllocations = 0;
    std::size_t found = 0;
    std::vector<platform::Ref<platform::Collider2D>> results;
    results.reserve(64);
    for (auto _ : state) {
        const long long before = g_allocations.load();
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) eye->Update();
        const auto t1 = Clock::now();
        allocations += g_allocations.load() - before;
        for (int i = 0; i < kBatch; ++i) found += bare.Run();
        const auto t2 = Clock::now();
        // The engine's own query, alone: what of the eye's allocations are the query's.
        const long long beforeQuery = g_allocations.load();
        for (int i = 0; i < kBatch; ++i) {
            platform::Physics2D::OverlapCircle({centre.x, centre.y}, 5, results);
            found += results.size();
        }
        queryAllocations += g_allocations.load() - beforeQuery;
        eyeTimes.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / kBatch);
        bareTimes.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count() / kBatch);
    }
    benchmark::DoNotOptimize(found);
    std::vector<double> ratios;
    for (std::size_t i = 0; i < eyeTimes.size(); ++i) ratios.push_back(eyeTimes[i] / bareTimes[i]);
    state.counters["eye_ns"] = Median(eyeTimes);
    state.counters["bare_overlap_ns"] = Median(bareTimes);
    // Each batch of eye frames is set against the bare queries right after it.
    state.counters["eye_over_bare"] = Median(ratios);
    const double calls = static_cast<double>(eyeTimes.size()) * kBatch;
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / calls;
    state.counters["query_allocations_per_call"] = static_cast<double>(queryAllocations) / calls;
    state.counters["eye_found_runner"] = eye->LatestCharacter() ? 1 : 0;
}
BENCHMARK(BM_EyeFrameAgainstBareOverlap)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
