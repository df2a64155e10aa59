// The endless world's costs: one placement step, one removal pass and one small object destroyed with
// 30 pieces placed, copying the largest piece, the whole game's headless frame while the bot plays on
// generated terrain set against a bare Box2D world of the same bodies in the same run, live objects
// and memory over a long autoplay with new runs, and the heap allocations of frames that place and
// remove nothing.
#include <benchmark/benchmark.h>

#include "bench/main_scene.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "allocation_counter.hpp"
#include "bare_world.hpp"

#include "characters/character.hpp"
#include "game/auto_player.hpp"
#include "game/game_manager.hpp"
#include "game/game_types.hpp"
#include "game/run_stats.hpp"
#include "platform/app/platform_types.hpp"
#include "platform/app/services.hpp"
#include "platform/core/scene.hpp"
#include "platform/physics/detail/world.hpp"
#include "platform/physics/physics_2d.hpp"
#include "platform/reflect/instantiate.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"
#include "terrain/terrain_generator.hpp"

namespace {

using Tolvane::TerrainGeneration::Block;
using Tolvane::TerrainGeneration::TerrainGenerator;

using bench::kAssets;

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void SetField(platform::Component& component, const char* name, const platform::Json& value) {
    const platform::TypeInfo* info = platform::TypeRegistry::Global().FindFor(component);
    const platform::FieldInfo* field = info ? info->FindField(name) : nullptr;
    struct None final : platform::ReferenceResolver {
        platform::Object* Resolve(const std::string&) override { return nullptr; }
    } none;
    if (field) field->ops->read(static_cast<char*>(dynamic_cast<void*>(&component)) + field->offset, value, none);
}

/// The main scene headless, the run under way with the second character gone, the bot playing when asked.
struct Game {
    explicit Game(bool autoplay) : engine(platform::Clock::Fixed(1.0 / 60)) {
        bench::AddHeadlessServices(engine);
        game = bench::LoadMainScene(engine);
        generator = TerrainGenerator::Singleton();
        if (autoplay) engine.GetScene().CreateObject("AutoPlayer")->AddComponent<Tolvane::AutoPlayer>();
        bench::StartRun(engine, *game);
        TerrainGenerator::OnBlockCreated.Subscribe(platform::Handler<const std::string&, float>(&Counted));
        TerrainGenerator::OnBlockRemoved.Subscribe(platform::Handler<const std::string&, float>(&Counted));
        TerrainGenerator::OnBackgroundBlockCreated.Subscribe(platform::Handler<const std::string&, float>(&Counted));
        TerrainGenerator::OnBackgroundBlockRemoved.Subscribe(platform::Handler<const std::string&, float>(&Counted));
    }
    /// A new run, as the end-of-run page's button starts one.
    void NewRun() {
        game->Reset();
        game->setZibboIsMoving(false);
        game->StartGame();
        for (int i = 0; i < 10; ++i) engine.RunFrame();
    }
    Tolvane::Characters::Character* Runner() const { return game->MainCharacter(); }
    static void Counted(const std::string&, float) { ++s_changes; }

    static inline long long s_changes = 0;  // pieces placed or removed
    platform::Engine engine;
    Tolvane::GameManager* game = nullptr;
    TerrainGenerator* generator = nullptr;
};

/// Places terrain until `count` pieces stand (the generate range stretched for it).
void PlacePieces(Game& g, std::size_t count) {
    SetField(*g.generator, "m_GenerateRange", 1e5);
    while (g.generator->Blocks().size() < count) g.generator->Generate();
    SetField(*g.generator, "m_GenerateRange", 0.0);
}

void BM_GenerateStepWith30Pieces(benchmark::State& state) {
    Game g(false);
    if (!g.generator) return state.SkipWithError("the main scene has no terrain generator");
    PlacePieces(g, 30);
    for (auto _ : state) g.generator->Generate();
    state.counters["pieces"] = static_cast<double>(g.generator->Blocks().size());
}
BENCHMARK(BM_GenerateStepWith30Pieces)->Unit(benchmark::kMicrosecond);

void BM_RemovalPassWith30Pieces(benchmark::State& state) {
    Game g(false);
    if (!g.generator) return state.SkipWithError("the main scene has no terrain generator");
    PlacePieces(g, 30);
    for (auto _ : state) g.generator->Remove();  // the runner is at the start: everything stays
    state.counters["pieces"] = static_cast<double>(g.generator->Blocks().size());
}
BENCHMARK(BM_RemovalPassWith30Pieces)->Unit(benchmark::kMicrosecond);

/// One small object destroyed (a coin taken, a puff of dust gone) while 30 pieces stand: what letting
/// go of it from the scene's lists costs, beside the scene's size.
void BM_DestroyOneObjectWith30Pieces(benchmark::State& state) {
    Game g(false);
    if (!g.generator) return state.SkipWithError("the main scene has no terrain generator");
    PlacePieces(g, 30);
    g.engine.RunFrame();  // the pieces start, as they would in play
    platform::Scene& scene = g.engine.GetScene();
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        platform::GameObject* puff = scene.CreateObject("Puff");
        const auto t0 = std::chrono::steady_clock::now();
        platform::Destroy(puff);
        scene.ProcessDestroys();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["objects"] = static_cast<double>(scene.AllObjects().size());
    state.counters["median_us"] = Median(times) * 1e6;  // the destroy alone, without making the object
}
BENCHMARK(BM_DestroyOneObjectWith30Pieces)->Iterations(20000)->Unit(benchmark::kMicrosecond);

/// The middle piece with the most objects, copied, and the heap allocations of one copy; the copies go
/// at the end of a frame, untimed.
void BM_InstantiateLargestPiece(benchmark::State& state) {
    Game g(false);
    if (!g.generator) return state.SkipWithError("the main scene has no terrain generator");
    const Block* largest = nullptr;
    std::size_t most = 0;
    for (const auto& ref : g.generator->Settings()->MiddleBlocks()) {
        std::size_t objects = 0;
        std::vector<const platform::Transform*> stack{&ref->transform()};
        while (!stack.empty()) {
            const platform::Transform* t = stack.back();
            stack.pop_back();
            ++objects;
            for (const platform::Transform* child : t->Children()) stack.push_back(child);
        }
        if (objects > most) most = objects, largest = ref.Get();
    }
    std::vector<double> times, allocations;
    times.reserve(state.max_iterations);
    allocations.reserve(state.max_iterations);
    float x = 1e4f;
    for (auto _ : state) {
        const long long before = g_allocations.load();
        const auto t0 = std::chrono::steady_clock::now();
        Block* copy = platform::Instantiate(*largest, {x, 0, 0}, 0);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        allocations.push_back(static_cast<double>(g_allocations.load() - before));
        state.PauseTiming();
        platform::Destroy(&copy->gameObject());
        g.engine.RunFrame();
        x += 100;
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(most);
    state.counters["median_us"] = Median(times) * 1e6;
    state.counters["allocations"] = Median(allocations);
}
BENCHMARK(BM_InstantiateLargestPiece)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_AutoplayFrameAgainstBareStep(benchmark::State& state) {
    Game g(true);
    if (!g.generator) return state.SkipWithError("the main scene has no terrain generator");
    std::vector<double> frames, steps, ratios, moves, box2d, gameBodies, bareBodies;
    bool timeBox2d = true;
    for (auto _ : state) {
        constexpr int kBatch = 100;
        // Every other batch times the library's own step; the frames are timed in the others.
        timeBox2d = !timeBox2d;
        if (g.Runner()->IsDead()) g.NewRun();
        const platform::Vector3 at = g.Runner()->transform().Position();
        // The copy is made again before every batch: the generator adds and removes pieces.
        const bench::Batch batch = bench::TimeBatch(*platform::Physics2DService::Current()->GetWorld(), {at.x, at.y}, timeBox2d,
                                                    [&] { for (int i = 0; i < kBatch; ++i) g.engine.RunFrame(); });
        if (!batch.runnerFound) return state.SkipWithError("the runner's body was not found in the game's world");
        if (g.Runner()->IsDead() || batch.steps == 0) continue;  // a death steps a ragdoll the copy does not have
        if (timeBox2d) {
            box2d.push_back(batch.gameBox2dSeconds / static_cast<double>(batch.steps));
            continue;
        }
        frames.push_back(batch.gameSeconds / kBatch);
        steps.push_back(batch.bareSeconds / static_cast<double>(batch.steps));
        ratios.push_back(frames.back() / steps.back());
        moves.push_back(static_cast<double>(batch.moves) / static_cast<double>(batch.steps));
        gameBodies.push_back(batch.game.bodies);
        bareBodies.push_back(batch.bare.bodies);
    }
    state.counters["game_frame_us"] = Median(frames) * 1e6;
    state.counters["frames_per_s"] = frames.empty() ? 0 : 1 / Median(frames);
    state.counters["bare_step_us"] = Median(steps) * 1e6;
    state.counters["frame_over_step"] = Median(ratios);
    state.counters["batches_alive"] = static_cast<double>(frames.size());
    // The runner's velocity and the bodies the game moved, replayed on the copy before each step.
    state.counters["moves_per_step"] = Median(moves);
    // The game's own b2World::Step, set against the copy's: what our layer adds inside the library's step.
    state.counters["game_box2d_step_us"] = Median(box2d) * 1e6;
    // Box2D's list of bodies as each batch ends: the game's holds the pieces placed during the batch,
    // which the copy has not (switched-off bodies, the ragdoll's, are in neither).
    state.counters["game_bodies"] = Median(gameBodies);
    state.counters["bare_bodies"] = Median(bareBodies);
}
BENCHMARK(BM_AutoplayFrameAgainstBareStep)->Iterations(300)->Unit(benchmark::kMillisecond);

/// 600,000 frames of autoplay, a new run every 150,000 (and after each death): live objects and
/// resident memory at each quarter, the most objects ever live, and the growth from the first quarter.
void BM_LongAutoplayObjectsAndMemory(benchmark::State& state) {
    for (auto _ : state) {
        Game g(true);
        constexpr long long kFrames = 600000, kRun = 150000;
        long long most = 0, firstQuarterKib = 0, deaths = 0;
        for (long long f = 1; f <= kFrames; ++f) {
            g.engine.RunFrame();
            if (f % kRun == 0 || g.game->gameStarted() == false || g.Runner()->IsDead()) {
                if (g.Runner()->IsDead()) ++deaths;
                g.NewRun();
            }
            if (f % 1000 == 0) most = std::max(most, Tolvane::MeasureRun().objects);
            if (f == kFrames / 4) firstQuarterKib = Tolvane::ResidentKib();
        }
        const Tolvane::RunStatsLine end = Tolvane::MeasureRun();
        state.counters["most_objects"] = static_cast<double>(most);
        state.counters["objects_at_end"] = static_cast<double>(end.objects);
        state.counters["rss_first_quarter_kib"] = static_cast<double>(firstQuarterKib);
        state.counters["rss_growth_kib"] = static_cast<double>(end.rssKib - firstQuarterKib);
        state.counters["runs"] = static_cast<double>(deaths + 4);
    }
}
BENCHMARK(BM_LongAutoplayObjectsAndMemory)->Iterations(1)->Unit(benchmark::kSecond);

/// Frames of autoplay in which no piece was placed or removed, and the heap allocations they made.
/// Every other frame the bot sits out (a frame's pause moves its press by one frame at most), so its
/// own share shows as the difference between the two counts.
void BM_AutoplayQuietFrameAllocations(benchmark::State& state) {
    Game g(true);
    auto* bot = g.engine.GetScene().FindObjectOfType<Tolvane::AutoPlayer>();
    long long allocations[2] = {0, 0}, quiet[2] = {0, 0}, busy = 0;
    // Quiet frames in which nothing at all was made (no chest's coins, no mace's dust): what is left
    // when every copy is set aside.
    long long barrenAllocations = 0, barren = 0;
    for (auto _ : state) {
        constexpr int kBatch = 600;
        if (g.Runner()->IsDead()) g.NewRun();
        for (int i = 0; i < kBatch && !g.Runner()->IsDead(); ++i) {
            const int looking = i % 2;
            bot->SetEnabled(looking != 0);
            const long long changes = Game::s_changes;
            const long long before = g_allocations.load();
            const std::uint64_t made = g.engine.GetScene().MadeCount();
            g.engine.RunFrame();
            if (g.Runner()->IsDead()) break;
            if (Game::s_changes != changes) {
                ++busy;
                continue;
            }
            allocations[looking] += g_allocations.load() - before;
            ++quiet[looking];
            if (g.engine.GetScene().MadeCount() == made) {
                barrenAllocations += g_allocations.load() - before;
                ++barren;
            }
        }
    }
    bot->SetEnabled(true);
    auto per = [&](int i) { return quiet[i] ? static_cast<double>(allocations[i]) / static_cast<double>(quiet[i]) : 0.0; };
    state.counters["quiet_frames"] = static_cast<double>(quiet[0] + quiet[1]);
    state.counters["placing_frames"] = static_cast<double>(busy);
    state.counters["allocations_per_quiet_frame"] = per(1);
    state.counters["without_the_bot"] = per(0);
    state.counters["frames_making_nothing"] = static_cast<double>(barren);
    state.counters["allocations_per_frame_making_nothing"] =
        barren ? static_cast<double>(barrenAllocations) / static_cast<double>(barren) : 0.0;
}
BENCHMARK(BM_AutoplayQuietFrameAllocations)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
