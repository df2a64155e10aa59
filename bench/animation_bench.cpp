// Cost of one runner's animator for one frame: the seven parameters the runner sets by name each
// LateUpdate, then the animation service's step, on the real runner controller. Also a piece's worth
// of spinning coins with and without culling out of view, and what a freshly placed copy's first
// animation step allocates. Arg "unseen" 1: the frames are a headless run's, which a renderer does not
// draw, so poses wait until something looks and sleepers rest; 0: every frame is drawn.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <string_view>

#include "platform/anim/animation_service.hpp"
#include "allocation_counter.hpp"
#include "platform/core/engine.hpp"
#include "platform/reflect/instantiate.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render_service.hpp"

namespace {

const std::string kAssets = std::string(ARDO_SOURCE_DIR) + "/assets";

/// A headless renderer that draws no frame (there is no screenshot to take): what a headless run has.
void AddUnseenRenderer(platform::Engine& engine) {
    platform::RenderService::Options options;
    options.headless = true;
    options.width = 64;
    options.height = 36;
    options.drawEveryFrame = false;
    std::string error;
    auto render = platform::RenderService::Create(options, error);
    if (!render) throw std::runtime_error("no headless renderer: " + error);
    engine.AddService(std::move(render));
}

/// Stands in for the runner's components that answer the run clip's events; the calls are kept cheap
/// so that the animator's own work dominates.
class EventSink final : public platform::Component {
public:
    void EmitRunParticle() { ++calls; }
    void PlayFootstepSound() { ++calls; }
    void Describe(platform::Fields& f) override {
        platform::Component::Describe(f);
        f.Operation("EmitRunParticle", &EventSink::EmitRunParticle);
        f.Operation("PlayFootstepSound", &EventSink::PlayFootstepSound);
    }
    long calls = 0;
};

/// What the runner feeds its animator in one frame.
struct Inputs {
    float speed = 0;
    float vx = 0;
    float vy = 0;
    bool grounded = true;
    bool guard = false;
};

struct Rig {
    explicit Rig(bool unseen) : engine(platform::Clock::Fixed(1.0 / 60)), loader(engine.GetScene(), kAssets) {
        platform::RegisterAnimationTypes();
        platform::TypeRegistry::Global().Register<EventSink>("AnimBenchEventSink");
        service = &engine.AddService(std::make_unique<platform::AnimationService>());
        if (unseen) AddUnseenRenderer(engine);
        auto* controller =
            dynamic_cast<platform::AnimatorController*>(loader.LoadAsset("animations/ardo.json"));
        if (!controller) throw std::runtime_error("animations/ardo.json did not load");
        platform::Scene& scene = engine.GetScene();
        platform::GameObject* root = scene.CreateObject("Ardo");
        // The parts are the objects the controller's curves name, made as deep as their paths go.
        for (const auto& binding : controller->Bindings()) {
            platform::Transform* at = &root->transform();
            std::string_view rest = binding.path;
            while (!rest.empty()) {
                const auto slash = rest.find('/');
                const std::string name(rest.substr(0, slash));
                platform::Transform* next = at->Find(name);
                if (!next) next = &scene.CreateObject(name, at)->transform();
                at = next;
                rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
            }
        }
        sink = root->AddComponent<EventSink>();
        animator = root->AddComponent<platform::Animator>();
        animator->SetController(controller);
        engine.RunFrame();  // starts the objects and sets the frame's delta time
    }

    void Feed(const Inputs& in) {
        animator->SetFloat("Speed", in.speed);
        animator->SetFloat("VelocityX", in.vx);
        animator->SetFloat("VelocityY", in.vy);
        animator->SetBool("IsGrounded", in.grounded);
        animator->SetBool("IsDead", false);
        animator->SetBool("Block", false);
        animator->SetBool("Guard", in.guard);
    }

    void Frame(const Inputs& in) {
        Feed(in);
        service->AfterLateUpdate();
    }

    platform::Engine engine;
    platform::ContentLoader loader;
    platform::AnimationService* service = nullptr;
    platform::Animator* animator = nullptr;
    EventSink* sink = nullptr;
};

/// The steady run: the run state's clip loops, its footstep events fire twice a pass.
void BM_RunnerAnimatorFrame_Running(benchmark::State& state) {
    Rig rig(state.range(0) != 0);
    Inputs in{7.5f, 7.5f, 0.0f, true, false};
    for (int i = 0; i < 120; ++i) rig.Frame(in);
    if (rig.animator->CurrentState() != "run") state.SkipWithError("the runner is not in its run state");
    long frame = 0;
    for (auto _ : state) {
        // Small changes of speed, as on the real ground, so that nothing is constant frame to frame.
        in.speed = 7.5f + 0.25f * static_cast<float>(frame & 7);
        in.vx = in.speed;
        in.vy = 0.01f * static_cast<float>(frame & 3);
        rig.Frame(in);
        ++frame;
    }
    benchmark::DoNotOptimize(rig.sink->calls);
    state.SetItemsProcessed(state.iterations());
    state.counters["ns/animator-frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/// Standing: the idle clip loops without events.
void BM_RunnerAnimatorFrame_Idle(benchmark::State& state) {
    Rig rig(state.range(0) != 0);
    const Inputs in{0.0f, 0.0f, 0.0f, true, false};
    for (int i = 0; i < 60; ++i) rig.Frame(in);
    for (auto _ : state) rig.Frame(in);
    state.SetItemsProcessed(state.iterations());
    state.counters["ns/animator-frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/// A run broken by jumps: run, jump, fall, land, with their cross-fades, over and over.
void BM_RunnerAnimatorFrame_JumpCycle(benchmark::State& state) {
    Rig rig(state.range(0) != 0);
    Inputs in{7.5f, 7.5f, 0.0f, true, false};
    for (int i = 0; i < 60; ++i) rig.Frame(in);
    long frame = 0;
    for (auto _ : state) {
        const long phase = frame % 90;
        if (phase == 0) rig.animator->SetTrigger("Jump");
        in.grounded = phase >= 50 || phase == 0;
        in.vy = phase < 25 ? 6.0f : (phase < 50 ? -6.0f : 0.0f);
        rig.Frame(in);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["ns/animator-frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/// Coins as the pieces place them: a template of a root with the animator and the picture it spins,
/// copied along x every 4 units, and the main camera at x 0 showing about 18 units of them.
struct CoinField {
    explicit CoinField(bool culled, bool unseen = false)
        : engine(platform::Clock::Fixed(1.0 / 60)), loader(engine.GetScene(), kAssets) {
        platform::RegisterAnimationTypes();
        service = &engine.AddService(std::make_unique<platform::AnimationService>());
        if (unseen) AddUnseenRenderer(engine);
        auto* coin = dynamic_cast<platform::AnimatorController*>(loader.LoadAsset("animations/coin.json"));
        if (!coin) throw std::runtime_error("animations/coin.json did not load");
        platform::Scene& scene = engine.GetScene();
        original = scene.CreateObject("Coin", nullptr, true);
        scene.CreateObject("Picture", &original->transform(), true);
        auto* animator = original->AddComponent<platform::Animator>();
        animator->SetController(coin);
        if (culled) animator->SetCullingMode(platform::AnimatorCulling::PoseInView);
        platform::GameObject* camera = scene.CreateObject("Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<platform::Camera>();
        camera->transform().SetPosition({0, 0, -10});
    }
    void Place(int count) {
        for (int i = 0; i < count; ++i) platform::Instantiate(*original, {4.0f * static_cast<float>(i), 1, 0}, 0);
        engine.RunFrame();
    }

    platform::Engine engine;
    platform::ContentLoader loader;
    platform::AnimationService* service = nullptr;
    platform::GameObject* original = nullptr;
};

/// 45 coins, as many as a run keeps placed ahead and behind, of which 5 are in view; Arg: culled or not.
void BM_CoinFieldFrame(benchmark::State& state) {
    CoinField field(state.range(0) != 0, state.range(1) != 0);
    field.Place(45);
    for (int i = 0; i < 60; ++i) field.service->AfterLateUpdate();
    for (auto _ : state) field.service->AfterLateUpdate();
    state.counters["ns/coin-frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 45, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/// A coin copied in the middle of a run: its first animation step must not allocate (its storage is
/// made as the copy wakes).
void BM_FreshCopyFirstStep(benchmark::State& state) {
    CoinField field(true);
    long long allocations = 0;
    for (auto _ : state) {
        platform::GameObject* copy = platform::Instantiate(*field.original, {0, 1, 0}, 0);
        const long long before = g_allocations.load(std::memory_order_relaxed);
        field.service->AfterLateUpdate();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        state.PauseTiming();
        platform::Destroy(copy);
        field.engine.RunFrame();
        state.ResumeTiming();
    }
    state.counters["allocations_per_first_step"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_RunnerAnimatorFrame_Running)->ArgName("unseen")->Arg(0)->Arg(1);
BENCHMARK(BM_RunnerAnimatorFrame_Idle)->ArgName("unseen")->Arg(0)->Arg(1);
BENCHMARK(BM_RunnerAnimatorFrame_JumpCycle)->ArgName("unseen")->Arg(0)->Arg(1);
BENCHMARK(BM_CoinFieldFrame)->ArgNames({"culled", "unseen"})->ArgsProduct({{0, 1}, {0, 1}});
BENCHMARK(BM_FreshCopyFirstStep)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
