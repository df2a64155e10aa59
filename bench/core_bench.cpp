// Costs of the engine core: component dispatch, events, routines, copies, and allocations per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "allocation_counter.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/event.hpp"
#include "platform/core/random.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/reflect/instantiate.hpp"
#include "platform/reflect/registry.hpp"

namespace {

// Component shared by most benchmarks here. Its Update is a single increment, so a timed pass over
// many of them is nearly all dispatch cost.
struct Ticker : platform::Component {
    int ticks = 0;
    float speed = 1;
    platform::Ref<Ticker> next;
    void Update() override { ++ticks; }
    // Only speed and next are described; ticks is run-time state and stays out of the field list.
    void Describe(platform::Fields& f) override {
        f.Field("speed", speed);
        f.Field("next", next);
    }
};

// Second component type for the copy benchmark: a plain value plus a reference to an object, where
// Ticker refers to a component.
struct Holder : platform::Component {
    platform::Vector3 offset;
    platform::Ref<platform::GameObject> target;
    void Describe(platform::Fields& f) override {
        f.Field("offset", offset);
        f.Field("target", target);
    }
};

// Each benchmark that creates these components calls this first. The library may enter a benchmark
// function several times while it settles the iteration count, so the same two names are
// registered repeatedly in one process.
void Register() {
    platform::TypeRegistry::Global().Register<Ticker>("Ticker");
    platform::TypeRegistry::Global().Register<Holder>("Holder");
}

void BM_UpdateDispatch(benchmark::State& state) {
    Register();
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) engine.GetScene().CreateObject("o")->AddComponent<Ticker>();
    // One whole frame runs before the loop, so work done only on a component's first frame stays
    // out of the figure.
    engine.RunFrame();
    // Just the update pass is timed, not RunFrame with its other stages.
    for (auto _ : state) engine.GetScene().RunUpdates();
    // An inverted rate is elapsed time divided by the count, here iterations times n. It is held
    // in seconds: 1000 passes over 1000 components in 2 ms give 2e-9, which the console prints
    // with an SI suffix as 2n.
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateDispatch)->Arg(1000);

void BM_RaiseEightSubscribers(benchmark::State& state) {
    struct Sink {
        int calls = 0;
        void On(float) { ++calls; }
    } sinks[8];
    platform::Event<float> e;
    // Each subscription binds the address of one sink, so the array must stay in place for as long
    // as the event is raised.
    for (auto& s : sinks) e.Subscribe({&s, &Sink::On});
    for (auto _ : state) e.Raise(1.5f);
    benchmark::DoNotOptimize(sinks[7].calls);
}
BENCHMARK(BM_RaiseEightSubscribers);

// Never finishes: each resume adds one and suspends again, so the number of live routines stays
// constant during the timing. It holds count by reference, so count must outlive the last resume.
platform::Routine Forever(int& count) {
    for (;;) {
        ++count;
        co_await platform::NextFrame();
    }
}

void BM_ResumeRoutine(benchmark::State& state) {
    Register();
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    auto* owner = engine.GetScene().CreateObject("o")->AddComponent<Ticker>();
    const int n = 1000;
    int count = 0;
    for (int i = 0; i < n; ++i) owner->StartRoutine(Forever(count));
    auto& clock = engine.GetClock();
    for (auto _ : state) {
        // The routines wait for the next frame and RunFrame is not used here, so the clock is
        // moved on by hand before each resume pass.
        clock.BeginFrame();
        engine.GetScene().ResumeRoutines();
    }
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResumeRoutine);

void BM_Instantiate20Objects40Components(benchmark::State& state) {
    Register();
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    auto& scene = engine.GetScene();
    platform::GameObject* root = scene.CreateObject("Piece", nullptr, true);
    platform::GameObject* previous = root;
    Ticker* last = nullptr;
    for (int i = 0; i < 20; ++i) {
        platform::GameObject* o = i == 0 ? root : scene.CreateObject("Part", &previous->transform(), true);
        auto* t = o->AddComponent<Ticker>();
        // Chains each Ticker to the one made before it, the first to null. With every Holder
        // pointing at the root, the template is full of references between its own parts.
        t->next = last;
        last = t;
        o->AddComponent<Holder>()->target = root;
        // After every fourth object the parent goes back to the root. Objects 1 to 3 form a chain
        // below it, then 4 to 7, 8 to 11, 12 to 15 and 16 to 19 form four more.
        previous = i % 4 == 3 ? root : o;
    }
    std::vector<platform::GameObject*> copies;
    for (auto _ : state) {
        copies.push_back(platform::Instantiate(*root, {1, 2, 0}, 0));
        // Copies are cleared away in groups of 64 with the timer stopped, so the scene stays
        // bounded and destruction is not charged to copying. ProcessDestroys must follow the
        // Destroy calls so that the objects are gone before timing resumes.
        if (copies.size() == 64) {
            state.PauseTiming();
            for (auto* c : copies) platform::Destroy(c);
            scene.ProcessDestroys();
            copies.clear();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_Instantiate20Objects40Components)->Unit(benchmark::kMicrosecond);

void BM_SteadyFrameAllocations(benchmark::State& state) {
    Register();
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    for (int i = 0; i < 1000; ++i) engine.GetScene().CreateObject("o")->AddComponent<Ticker>();
    // Warm-up frames let buffers that grow on first use reach their size before the counter is
    // read, leaving the steady state to be measured.
    for (int i = 0; i < 10; ++i) engine.RunFrame();
    const long long before = g_allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        engine.RunFrame();
        ++frames;
    }
    state.counters["allocations_per_frame"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_SteadyFrameAllocations);


// Shutting down a level-sized scene: every object and component told and freed once, at any size.
void BuildLargeScene(platform::Scene& scene, int n) {
    // Null only until the first pass: i = 0 takes the root branch and sets it, so the children at
    // 1, 2 and 3 have a parent. At i = 4 a new tree starts.
    platform::GameObject* root = nullptr;
    for (int i = 0; i < n; ++i) {
        // A root with three children, as pieces of a level are.
        platform::GameObject* o = scene.CreateObject("o", i % 4 == 0 ? nullptr : &root->transform());
        if (i % 4 == 0) root = o;
        o->AddComponent<Ticker>();
    }
}

void BM_ShutDownScene(benchmark::State& state) {
    Register();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that the reset below, the only timed step, is exactly the moment of
        // destruction.
        auto scene = std::make_unique<platform::Scene>();
        BuildLargeScene(*scene, n);
        state.ResumeTiming();
        scene.reset();
    }
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShutDownScene)->Arg(200000)->Unit(benchmark::kMillisecond);

// The floor: the same number of named objects, each owning one component, freed by a plain vector.
// The component is a plain heap object of a component's shape (a table of virtual functions, a shared
// life flag, the fields): the engine's own objects recycle their memory, which the floor must not.
void BM_ShutDownSceneFloor(benchmark::State& state) {
    struct PlainComponent {
        virtual ~PlainComponent() = default;
        std::shared_ptr<bool> life = std::make_shared<bool>(true);
        void* owner = nullptr;
        int ticks = 0;
        float speed = 1;
    };
    struct PlainObject {
        std::string name;
        std::vector<std::unique_ptr<PlainComponent>> components;
        // Non-owning links: the flat vector in the loop owns every object, so each is freed once.
        std::vector<PlainObject*> children;
    };
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<PlainObject>> objects;
        for (int i = 0; i < n; ++i) {
            auto o = std::make_unique<PlainObject>();
            o->name = "o";
            o->components.push_back(std::make_unique<PlainComponent>());
            // Rounds i down to its root's index: for i = 6, 6 - 2 = 4. That root is already in the
            // vector, since roots come before their children.
            if (i % 4 != 0) objects[static_cast<std::size_t>(i - i % 4)]->children.push_back(o.get());
            objects.push_back(std::move(o));
        }
        state.ResumeTiming();
        objects.clear();
    }
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShutDownSceneFloor)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

/// The terrain's draws in a frame: a pick, then a coin toss and a pick for each of four background
/// layers. Against the floor below: the standard engine and distribution making the same draws.
void BM_RandomTerrainFrameDraws(benchmark::State& state) {
    // The generator is static state shared by the whole process, so it is reset here; the fixed
    // seed makes each run repeat the same draws.
    platform::Random::ClearScript();
    platform::Random::Seed(1);
    for (auto _ : state) {
        // An iteration makes between five and nine draws: this one, four tosses, and one more for
        // each toss that comes up 1.
        float sum = platform::Random::Value();
        for (int layer = 0; layer < 4; ++layer)
            if (platform::Random::Range(0, 2) == 1) sum += platform::Random::Value();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RandomTerrainFrameDraws);

void BM_RandomTerrainFrameDrawsFloor(benchmark::State& state) {
    std::mt19937_64 engine(1);
    const auto value = [&engine] {
        // Keeps the top 24 bits, which a float holds exactly, and divides by 2^24 - 1, so both
        // ends are reachable: 0 gives 0 and 16777215 gives 1.
        return static_cast<float>(static_cast<std::uint32_t>(engine() >> 40)) / static_cast<float>((1u << 24) - 1);
    };
    for (auto _ : state) {
        float sum = value();
        for (int layer = 0; layer < 4; ++layer)
            if (std::uniform_int_distribution<long long>(0, 1)(engine) == 1) sum += value();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RandomTerrainFrameDrawsFloor);

BENCHMARK_MAIN();
