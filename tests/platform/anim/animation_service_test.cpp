#include "platform/anim/animation_service.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/layers.hpp"
#include "platform/physics/physics_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render_service.hpp"

namespace platform {
namespace {

const std::string kRoot = ARDO_SOURCE_DIR "/tests/fixtures";

/// How a run draws: with no renderer every frame counts as drawn and every pose is written at once; a
/// headless renderer that draws nothing lets poses wait and sleepers rest.
enum class Drawing { Eager, Unseen };

/// An engine with physics and animation, drawing as asked.
struct Rig {
    explicit Rig(Drawing drawing) {
        RegisterPhysicsTypes();
        RegisterAnimationTypes();
        Physics2D::ResetSettings();
        Layers::Define({"Default"});
        engine.AddService(std::make_unique<Physics2DService>());
        engine.AddService(std::make_unique<AnimationService>());
        if (drawing == Drawing::Unseen) {
            RenderService::Options options;
            options.headless = true;
            options.width = 64;
            options.height = 36;
            options.drawEveryFrame = false;
            std::string error;
            auto render = RenderService::Create(options, error);
            EXPECT_TRUE(render) << error;
            if (render) engine.AddService(std::move(render));
        }
    }
    ~Rig() { Physics2D::ResetSettings(); }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    Scene& scene() { return engine.GetScene(); }

    Engine engine{Clock::Fixed(1.0 / 60)};
    ContentLoader loader{engine.GetScene(), kRoot};
};

// ---- Poses put off ----

/// Game code looking at an animated arm with a collider of its own: at chosen frames it reads the arm's
/// local and world pose and a hand under it; it starts two cross-fades; and at one frame the ragdoll
/// takes over from the living pose (the arm's body switches on, the animator off), after which it
/// reads where the physics takes the arm every frame.
class LimbReader final : public Component {
public:
    struct Plan {
        std::set<int> reads;
        int wave = 0;
        int rest = 0;
        int death = 0;
    };

    void Update() override {
        const int frame = m_frame++;
        Transform& arm = *transform().Find("Arm");
        owedFrames += arm.PoseOwed();  // before any look, which would write it
        auto* animator = gameObject().GetComponent<Animator>();
        if (frame == plan.wave) animator->SetTrigger("Wave");
        if (frame == plan.rest) animator->SetTrigger("Rest");
        if (frame == plan.death) {
            arm.gameObject().GetComponent<Rigidbody2D>()->SetSimulated(true);
            animator->SetEnabled(false);
        }
        if (frame >= plan.death || plan.reads.count(frame)) {
            const Vector3 hand = arm.Find("Hand")->Position();
            const Vector3 local = arm.LocalPosition();
            readings.insert(readings.end(), {hand.x, hand.y, arm.Rotation(), local.x, local.y});
        }
    }

    Plan plan;
    std::vector<float> readings;
    int owedFrames = 0;

private:
    int m_frame = 0;
};

struct LimbRun {
    std::vector<float> readings;
    int owedFrames = 0;
};

LimbRun PlayLimb(Drawing drawing, const LimbReader::Plan& plan) {
    Rig rig(drawing);
    rig.loader.LoadScene(kRoot + "/scenes/limb.scene.json");
    auto* reader = rig.scene().Find("Rig")->AddComponent<LimbReader>();
    reader->plan = plan;
    for (int i = 0; i < plan.death + 40; ++i) rig.engine.RunFrame();
    return {reader->readings, reader->owedFrames};
}

struct LimbCase {
    const char* name;
    LimbReader::Plan plan;
};

class PutOffPoseTest : public ::testing::TestWithParam<LimbCase> {};

// Frames 20-35 cross-fade swing into wave (the same channels), 50-61 wave into lift (which leaves the
// arm's position alone): deaths and reads fall in and between them, so the poses waiting when someone
// looks are those of clips, of mixes, and of a mix that ended unseen.
TEST_P(PutOffPoseTest, GameCodeAndTheRagdollSeeThePoseOfEagerPosing) {
    const LimbReader::Plan& plan = GetParam().plan;
    const LimbRun eager = PlayLimb(Drawing::Eager, plan);
    const LimbRun unseen = PlayLimb(Drawing::Unseen, plan);
    EXPECT_EQ(eager.owedFrames, 0);
    EXPECT_GT(unseen.owedFrames, 0) << "nothing was put off";
    ASSERT_EQ(unseen.readings.size(), eager.readings.size());
    for (std::size_t i = 0; i < eager.readings.size(); ++i)
        EXPECT_EQ(unseen.readings[i], eager.readings[i]) << "reading " << i % 5 << " of look " << i / 5;
}

INSTANTIATE_TEST_SUITE_P(
    Deaths, PutOffPoseTest,
    ::testing::Values(LimbCase{"MidClip", {{3, 9}, 20, 50, 13}},
                      LimbCase{"MidCrossFade", {{7, 21, 22}, 20, 50, 27}},
                      LimbCase{"AfterAMixEndedUnseen", {{24, 41}, 20, 50, 44}},
                      LimbCase{"AfterAFadeLeavingAChannel", {{30, 55}, 20, 50, 66}},
                      LimbCase{"LeavingAsAMixEnds", {{38}, 20, 25, 41}},
                      LimbCase{"NeverLookedAtBeforeDeath", {{}, 20, 50, 58}}),
    [](const ::testing::TestParamInfo<LimbCase>& info) { return std::string(info.param.name); });

// ---- Resting sleepers ----

/// Calls `Nudge` from its own animation events: speeds the sleeper up, and halts it at the fourth.
class Nudger final : public Component {
public:
    void Nudge() {
        ++nudges;
        sleeper->SetFloat("Rate", 1.0f + 0.5f * static_cast<float>(nudges));
        if (nudges == 4) sleeper->SetTrigger("Halt");
    }
    void Describe(Fields& f) override {
        Component::Describe(f);
        f.Operation("Nudge", &Nudger::Nudge);
    }
    Animator* sleeper = nullptr;
    int nudges = 0;
};

/// Counts the sleeper's own events.
class PingCounter final : public Component {
public:
    void Ping() { ++pings; }
    void Describe(Fields& f) override {
        Component::Describe(f);
        f.Operation("Ping", &PingCounter::Ping);
    }
    int pings = 0;
};

/// Writes down the sleeper's clock, state and events every frame, as a reader in Update sees them.
class ClockReader final : public Component {
public:
    void Update() override {
        char clock[64];
        std::snprintf(clock, sizeof clock, "%a ", static_cast<double>(sleeper->NormalizedTime()));
        readings.push_back(clock + sleeper->CurrentState() + " " +
                           std::to_string(sleeper->gameObject().GetComponent<PingCounter>()->pings));
        if (++m_frame == 70) sleeper->SetTrigger("Go");
        if (m_frame == 100) sleeper->Play("Stop");
    }
    Animator* sleeper = nullptr;
    std::vector<std::string> readings;

private:
    int m_frame = 0;
};

struct RestRun {
    std::vector<std::string> readings;
    std::size_t mostResting = 0;
};

// A culled sleeper between two animators whose events wake it: one made before it (the pass has yet to
// reach it) and one after (the pass has dozed it already), with game code waking it too.
RestRun PlayRest(Drawing drawing) {
    TypeRegistry::Global().Register<Nudger>("AnimNudger");
    TypeRegistry::Global().Register<PingCounter>("AnimPingCounter");
    Rig rig(drawing);
    Scene& scene = rig.scene();
    GameObject* camera = scene.CreateObject("Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    camera->transform().SetPosition({0, 0, -10});
    auto controller = [&](const char* file) {
        return dynamic_cast<AnimatorController*>(rig.loader.LoadAsset(std::string("animations/") + file));
    };
    auto make = [&](const char* name, const char* file) {
        auto* a = scene.CreateObject(name)->AddComponent<Animator>();
        a->SetController(controller(file));
        return a;
    };
    Animator* before = make("Before", "nudge.json");
    Animator* sleeper = make("Sleeper", "doze.json");
    Animator* after = make("After", "nudge.json");
    sleeper->SetCullingMode(AnimatorCulling::PoseInView);
    sleeper->gameObject().AddComponent<PingCounter>();
    sleeper->transform().SetPosition({500, 0, 0});  // out of view when drawn
    for (Animator* a : {before, after}) a->gameObject().AddComponent<Nudger>()->sleeper = sleeper;
    after->Play("Late");
    auto* reader = scene.CreateObject("Reader")->AddComponent<ClockReader>();
    reader->sleeper = sleeper;
    RestRun run;
    for (int i = 0; i < 160; ++i) {
        rig.engine.RunFrame();
        run.mostResting = std::max(run.mostResting, Animator::Resting());
    }
    run.readings = reader->readings;
    return run;
}

TEST(RestingAnimatorTest, ASleeperWokenMidPassOrByGameCodeKeepsTheClockOfOneDozedEveryFrame) {
    const RestRun eager = PlayRest(Drawing::Eager);
    const RestRun unseen = PlayRest(Drawing::Unseen);
    EXPECT_EQ(eager.mostResting, 0u);
    EXPECT_GT(unseen.mostResting, 0u) << "the sleeper never rested";
    EXPECT_EQ(unseen.readings, eager.readings);
}

}  // namespace
}  // namespace platform
