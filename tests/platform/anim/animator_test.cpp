/*
 * Steps animators through an Engine with a fixed clock and checks state, clock, pose and events
 * after chosen frames. A test builds a small hierarchy, gives its animator a controller loaded
 * from a file, sets parameters or plays a state, and then runs frames; the changes take effect in
 * the next step. Frames last 0.125 s unless a test changes the clock, so expected values can be
 * worked out by hand. Probe components record event calls and tints, and a log capture counts
 * reports. The later tests compare an animator posed all the time with a culled twin, which must
 * agree exactly once it is seen again.
 */
#include "platform/anim/animator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/anim/animation_service.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render_service.hpp"
#include "platform/render/sprite.hpp"
#include "platform/render/tintable.hpp"
#include "support/temp_dir.hpp"

namespace platform {
namespace {

const std::string kRoot = ARDO_SOURCE_DIR "/tests/fixtures";
constexpr double kFrame = 0.125;  // exact in binary: clip times land exactly on keys and events

/// Records the operations animation events call on it, each with the frame it came in.
class EventProbe : public Component {
public:
    void Say(std::string text) { Record("Say " + text); }
    void Count(int n) { Record("Count " + std::to_string(n)); }
    void Flag(bool on) { Record(on ? "Flag true" : "Flag false"); }
    void Ping() { Record("Ping"); }
    // Hide and Rest change the object or its animator from inside an event call, which is to say
    // in the middle of the animator's own step.
    void Hide() { gameObject().SetActive(false); }
    void Rest() { gameObject().GetComponent<Animator>()->SetEnabled(false); }

    // Animation events name their operation as text; an operation not listed here would find no
    // taker on this component. The base class describes its own fields first.
    void Describe(Fields& f) override {
        Component::Describe(f);
        f.Operation("Say", &EventProbe::Say);
        f.Operation("Count", &EventProbe::Count);
        f.Operation("Flag", &EventProbe::Flag);
        f.Operation("Ping", &EventProbe::Ping);
        f.Operation("Hide", &EventProbe::Hide);
        f.Operation("Rest", &EventProbe::Rest);
    }

    std::vector<std::string> calls;

private:
    // Puts the frame count in front, as in "3 Flag true", so that a comparison of the list checks
    // the order and the frame of the calls together.
    void Record(const std::string& call) { calls.push_back(std::to_string(Time::FrameCount()) + " " + call); }
};

// Takes tints without needing a renderer. It starts as opaque red, so a test can tell which
// channels a curve has left alone.
class TintProbe : public Component, public Tintable {
public:
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    Color color{1, 0, 0, 1};
};

// Collects log lines for as long as it lives and then puts the previous sink back. Create it
// before the action whose reports are to be counted.
class LogCapture {
public:
    LogCapture() : m_previous(SetLogSink(m_sink)) {}
    ~LogCapture() { SetLogSink(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Counts lines, not occurrences: a line holding the text twice adds one.
    long Count(const std::string& part) const {
        const auto lines = m_sink->Lines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

private:
    // Must stay declared before m_previous, whose initialiser already passes this sink to
    // SetLogSink.
    std::shared_ptr<MemoryLogSink> m_sink = std::make_shared<MemoryLogSink>();
    std::shared_ptr<LogSink> m_previous;
};

// Each test gets its own engine, scene and loader, with the animation service added as the part
// that steps animators. The types are registered in the constructor, before a test can load a
// controller or an event can look for EventProbe's operations.
class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        RegisterAnimationTypes();
        TypeRegistry::Global().Register<EventProbe>("AnimEventProbe");
        engine.AddService(std::make_unique<AnimationService>());
    }

    Scene& scene() { return engine.GetScene(); }

    AnimatorController* Controller(const std::string& file) {
        auto* c = dynamic_cast<AnimatorController*>(loader.LoadAsset("animations/" + file));
        // Not fatal, since a function returning a value cannot use the ASSERT macros; on a failed
        // load the caller goes on with null.
        EXPECT_NE(c, nullptr) << file;
        return c;
    }

    /// A small runner: `name` > Body (tinted) > LeftArm (tinted) and Shadow, the animator on the root.
    Animator* Rig(const std::string& file, const std::string& name = "Runner") {
        // The names matter: curves find their targets by paths such as Body/LeftArm below the
        // animator's object.
        GameObject* root = scene().CreateObject(name);
        GameObject* body = scene().CreateObject("Body", &root->transform());
        body->AddComponent<TintProbe>();
        scene().CreateObject("LeftArm", &body->transform())->AddComponent<TintProbe>();
        scene().CreateObject("Shadow", &body->transform());
        auto* animator = root->AddComponent<Animator>();
        animator->SetController(Controller(file));
        return animator;
    }

    // Dereferences without a check, so the path must exist in the rig.
    static Transform& Part(Animator* a, const char* path) { return *a->transform().Find(path); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame();
    }

    /// Twins at x 100 turned 33 degrees with an event probe each: one posed always, one culled.
    std::pair<Animator*, Animator*> ShownAndCulled(const std::string& file) {
        Animator* shown = Rig(file, "Shown");
        Animator* culled = Rig(file, "Culled");
        // The two differ in this setting only. The start rotation of 33 serves as a mark: while an
        // animator has not written its pose, its object still shows 33.
        culled->SetCullingMode(AnimatorCulling::PoseInView);
        for (Animator* a : {shown, culled}) {
            a->transform().SetPosition({100, 0, 0});
            a->transform().SetLocalRotation(33);
            a->gameObject().AddComponent<EventProbe>();
        }
        return {shown, culled};
    }

    // The engine comes first because the loader is built on its scene.
    Engine engine{Clock::Fixed(kFrame)};
    ContentLoader loader{engine.GetScene(), kRoot};
};

// ---- Parameters and transitions ----

TEST_F(AnimatorTest, EachConditionKindDecidesATransition) {
    struct Case {
        const char* state;
        void (*set)(Animator&);
        bool taken;
    };
    // Most kinds are tried on both sides of their limit, which shows that the comparisons are
    // strict: a Speed of 0.5 does not pass FloatGreater but 0.51 does, and a Lane of 0 does not
    // pass IntLess but -1 does. The lambdas capture nothing, so they convert to the plain function
    // pointer in Case.
    const Case cases[] = {
        {"FloatGreater", [](Animator& a) { a.SetFloat("Speed", 0.5f); }, false},
        {"FloatGreater", [](Animator& a) { a.SetFloat("Speed", 0.51f); }, true},
        {"FloatLess", [](Animator& a) { a.SetFloat("Speed", -0.5f); }, false},
        {"FloatLess", [](Animator& a) { a.SetFloat("Speed", -0.6f); }, true},
        {"IntEquals", [](Animator& a) { a.SetInteger("Lane", 1); }, false},
        {"IntEquals", [](Animator& a) { a.SetInteger("Lane", 2); }, true},
        {"IntNotEquals", [](Animator& a) { a.SetInteger("Lane", 0); }, false},
        {"IntNotEquals", [](Animator& a) { a.SetInteger("Lane", -3); }, true},
        {"IntGreater", [](Animator& a) { a.SetInteger("Lane", 1); }, false},
        {"IntGreater", [](Animator& a) { a.SetInteger("Lane", 2); }, true},
        {"IntLess", [](Animator& a) { a.SetInteger("Lane", 0); }, false},
        {"IntLess", [](Animator& a) { a.SetInteger("Lane", -1); }, true},
        {"BoolTrue", [](Animator& a) { a.SetBool("Grounded", false); }, false},
        {"BoolTrue", [](Animator& a) { a.SetBool("Grounded", true); }, true},
        {"BoolFalse", [](Animator& a) { a.SetBool("Grounded", true); }, false},
        {"BoolFalse", [](Animator& a) { a.SetBool("Grounded", false); }, true},
        {"Trigger", [](Animator&) {}, false},
        {"Trigger", [](Animator& a) { a.SetTrigger("Jump"); }, true},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(row));
        // Every row gets an animator of its own, so no parameter carries over from the row before.
        auto* animator = scene().CreateObject("Case" + std::to_string(row++))->AddComponent<Animator>();
        animator->SetController(Controller("conditions.json"));
        // Enters the state whose transition is under test before the parameter is set; the single
        // frame below then has to make the decision.
        animator->Play(c.state);
        c.set(*animator);
        Frames(1);
        EXPECT_EQ(animator->CurrentState(), c.taken ? "Done" : c.state);
    }
}

TEST_F(AnimatorTest, ATriggerStaysSetUntilATransitionThatTestsItIsTaken) {
    Animator* a = Rig("triggers.json");
    a->SetTrigger("Attack");  // its transition also wants Armed, which is false
    Frames(3);
    EXPECT_EQ(a->CurrentState(), "Idle");
    // A transition that fails on another condition leaves the trigger set; nothing is used up by
    // merely testing it.
    EXPECT_TRUE(a->GetTrigger("Attack"));

    a->SetTrigger("Jump");
    Frames(1);
    EXPECT_EQ(a->CurrentState(), "Jump");
    EXPECT_FALSE(a->GetTrigger("Jump"));
    EXPECT_TRUE(a->GetTrigger("Attack")) << "only the taken transition uses its triggers up";

    // Jump has no transition on the trigger: it waits until Idle, which has.
    a->SetTrigger("Jump");
    // Coming back to Idle and leaving it again take separate frames. After two frames the trigger
    // is still waiting in Idle, and the third frame uses it.
    Frames(2);
    EXPECT_EQ(a->CurrentState(), "Idle");
    EXPECT_TRUE(a->GetTrigger("Jump"));
    Frames(1);
    EXPECT_EQ(a->CurrentState(), "Jump");
    EXPECT_FALSE(a->GetTrigger("Jump"));
}

TEST_F(AnimatorTest, ResetTriggerClearsATriggerBeforeItIsUsed) {
    Animator* a = Rig("triggers.json");
    a->SetTrigger("Jump");
    a->ResetTrigger("Jump");
    // Two frames give the transition to Jump time to happen if the trigger were still set.
    Frames(2);
    EXPECT_EQ(a->CurrentState(), "Idle");
    EXPECT_FALSE(a->GetTrigger("Jump"));
}

TEST_F(AnimatorTest, UnknownOrMistypedParametersAreReportedOnceAndIgnored) {
    LogCapture log;
    Animator* a = Rig("triggers.json");
    a->SetFloat("Armed", 1);  // a bool
    a->SetFloat("Armed", 2);
    a->SetTrigger("Jupm");
    a->SetTrigger("Jupm");
    // Setting a bool as a float converts nothing: Armed keeps its value of false, although 1 and
    // then 2 were offered.
    EXPECT_FALSE(a->GetBool("Armed"));
    EXPECT_EQ(log.Count("'Armed'"), 1);
    EXPECT_EQ(log.Count("'Jupm'"), 1);
    Frames(1);
    EXPECT_EQ(a->CurrentState(), "Idle");
}

TEST_F(AnimatorTest, AParameterNamedOnceIsFoundAgainInAnotherControllerAndAWrongOneReportedOnce) {
    LogCapture log;
    Animator* a = Rig("conditions.json");
    // An id is made from a name alone, before it has met a controller. The same three ids serve
    // two controllers whose parameters stand in a different order, so a position learnt from one
    // must not be used on the other.
    AnimatorParameterId jump("Jump"), grounded("Grounded"), typo("Jupm");
    a->SetBool(grounded, false);
    a->SetTrigger(jump);
    EXPECT_FALSE(a->GetBool("Grounded"));
    EXPECT_TRUE(a->GetTrigger("Jump"));
    a->ResetTrigger(jump);
    EXPECT_FALSE(a->GetTrigger("Jump"));

    a->SetController(Controller("triggers.json"));  // Jump is the third parameter here, not the fourth
    a->SetTrigger(jump);
    EXPECT_TRUE(a->GetTrigger("Jump"));
    // Shows that the trigger landed on the parameter with the right name and not on a neighbour.
    EXPECT_FALSE(a->GetTrigger("Attack"));
    a->SetBool(grounded, true);  // not declared here
    a->SetTrigger(typo);
    a->SetTrigger(typo);
    EXPECT_EQ(log.Count("'Grounded'"), 1);
    EXPECT_EQ(log.Count("'Jupm'"), 1);
    Frames(1);
    EXPECT_EQ(a->CurrentState(), "Jump");
}

TEST_F(AnimatorTest, ExitTimeOfAStateThatDoesNotLoopIsReachedAtTheClipsEnd) {
    Animator* a = Rig("exit_time.json");
    Frames(3);  // 0.375 of 0.5 s
    EXPECT_EQ(a->CurrentState(), "Once");
    // The fourth frame brings the clock to 0.5 s, the end of the clip, and the transition is taken
    // in that same frame.
    Frames(1);
    EXPECT_EQ(a->CurrentState(), "After");
}

TEST_F(AnimatorTest, ExitTimeOfALoopingStateOpensOnlyAsAPassCrossesIt) {
    // Loop makes a pass in 0.5 s, so a frame is a quarter of a pass. The exit point at half a pass
    // is crossed at 0.5 and again at 1.5; Go becomes true just after the first crossing, so the
    // state has to wait for the second.
    Animator* a = Rig("exit_time.json");
    a->Play("Loop");
    Frames(2);  // 0.5 passes: the exit point goes by while Go is false
    EXPECT_EQ(a->CurrentState(), "Loop");
    a->SetBool("Go", true);
    Frames(3);  // 1.25 passes: no exit point since
    EXPECT_EQ(a->CurrentState(), "Loop");
    Frames(1);  // 1.5
    EXPECT_EQ(a->CurrentState(), "Left");
}

TEST_F(AnimatorTest, AnAnyStateTransitionLeavesEveryStateComesFirstAndDoesNotReenter) {
    Animator* a = Rig("any_state.json");
    Frames(1);
    a->SetTrigger("Jump");
    a->SetBool("Guard", true);  // both hold in Run
    Frames(1);
    EXPECT_EQ(a->CurrentState(), "Guard");
    // Guard wins over Run's own transition, and the trigger that lost is not used up. It is this
    // waiting trigger that later leads from Run to Jump.
    EXPECT_TRUE(a->GetTrigger("Jump"));

    Frames(3);  // Guard still true: the state runs on rather than starting over
    // The entering frame leaves the clock at 0, so three more frames give 3 x 0.125 = 0.375. Had
    // the transition entered Guard again, the clock would have gone back to 0.
    EXPECT_FLOAT_EQ(a->NormalizedTime(), 0.375f);

    a->SetBool("Guard", false);
    Frames(1);
    EXPECT_EQ(a->CurrentState(), "Run");
    Frames(1);
    EXPECT_EQ(a->CurrentState(), "Jump");
    // Asked again from Jump, to show that the transition does not depend on the state being left.
    a->SetBool("Guard", true);
    Frames(1);
    EXPECT_EQ(a->CurrentState(), "Guard");
}

TEST_F(AnimatorTest, TheSpeedParameterScalesTheStateAndMissingPartsAreReportedOnce) {
    LogCapture log;
    Animator* a = Rig("run_cycle.json");  // the rig has no feet, right arm or eyes
    a->SetFloat("RunRate", 2);
    Frames(1);
    // The parameter multiplies the step: at rate 2 the frame covers half a pass, where at rate 1
    // it would cover a quarter. The parts that are missing from the rig do not stop the others
    // from being posed.
    EXPECT_FLOAT_EQ(a->NormalizedTime(), 0.5f);
    EXPECT_FLOAT_EQ(Part(a, "Body/LeftArm").LocalRotation(), -30.0f);
    EXPECT_EQ(log.Count("'LeftFoot'"), 1);
    EXPECT_EQ(log.Count("'Body/Eyes'"), 1);
    Frames(3);
    EXPECT_EQ(log.Count("'LeftFoot'"), 1);
}

// ---- Key frames ----

TEST_F(AnimatorTest, KeysMoveScaleTurnTintAndHideChildrenByPath) {
    Animator* a = Rig("pose.json");
    Transform& body = Part(a, "Body");
    Transform& arm = Part(a, "Body/LeftArm");
    GameObject& shadow = Part(a, "Body/Shadow").gameObject();
    body.SetLocalRotation(33);  // none of these is animated: they must stay
    arm.SetLocalPosition({5, 6});
    arm.SetLocalScale({1, 2, 1});

    Frames(2);  // 0.25 s
    EXPECT_EQ(body.LocalPosition(), Vector3(0.5f, -1.0f));
    // Only x is animated, so the y of 2 set above must survive the write.
    EXPECT_FLOAT_EQ(arm.LocalScale().x, 1.5f);
    EXPECT_FLOAT_EQ(arm.LocalScale().y, 2.0f);
    // Values between keys run in a straight line: 45 degrees at 0.25 s and 90 at 0.5 s.
    EXPECT_FLOAT_EQ(arm.LocalRotation(), 45.0f);
    const Color bodyColour = body.gameObject().GetComponent<TintProbe>()->color;
    EXPECT_FLOAT_EQ(bodyColour.r, 0.25f);
    EXPECT_FLOAT_EQ(bodyColour.b, 0.25f);
    EXPECT_FLOAT_EQ(bodyColour.a, 1.0f);
    const Color armColour = arm.gameObject().GetComponent<TintProbe>()->color;
    EXPECT_EQ(armColour, Color(1, 0, 0, 0.75f)) << "alpha alone changes";
    EXPECT_TRUE(shadow.ActiveSelf());

    Frames(1);  // 0.375: active steps, it does not blend
    EXPECT_TRUE(shadow.ActiveSelf());
    Frames(1);  // 0.5
    EXPECT_FALSE(shadow.ActiveSelf());
    EXPECT_FLOAT_EQ(arm.LocalRotation(), 90.0f);

    Frames(8);  // 1.5 s: the clip does not loop and holds its end
    EXPECT_EQ(body.LocalPosition(), Vector3(2, -4));
    EXPECT_FLOAT_EQ(arm.LocalScale().x, 3.0f);
    EXPECT_FLOAT_EQ(arm.gameObject().GetComponent<TintProbe>()->color.a, 0.0f);
    EXPECT_FLOAT_EQ(body.LocalRotation(), 33.0f);
    EXPECT_EQ(arm.LocalPosition(), Vector3(5, 6));
    EXPECT_FLOAT_EQ(arm.LocalScale().y, 2.0f);
}

TEST_F(AnimatorTest, ALoopingStateWrapsAndOneThatDoesNotHoldsTheLastFrame) {
    Animator* once = Rig("loop.json", "Once");
    Animator* looping = Rig("loop.json", "Looping");
    looping->Play("Loop");
    // The clip turns 100 degrees in 1 s. Landing exactly on the end shows the difference: the
    // state that holds shows 100, the one that loops is at 0 again, and two frames later it has
    // turned 0.25 x 100 = 25.
    Frames(8);  // exactly one pass of the 1 s clip: the loop is back at its start
    EXPECT_FLOAT_EQ(once->transform().LocalRotation(), 100.0f);
    EXPECT_FLOAT_EQ(looping->transform().LocalRotation(), 0.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(once->transform().LocalRotation(), 100.0f);
    EXPECT_FLOAT_EQ(looping->transform().LocalRotation(), 25.0f);
}

TEST_F(AnimatorTest, AClipOfLengthZeroHoldsItsPoseAndFiresItsEventOnce) {
    Animator* a = Rig("still.json");
    auto* probe = a->gameObject().AddComponent<EventProbe>();
    Frames(4);
    EXPECT_FLOAT_EQ(a->transform().LocalRotation(), 40.0f);
    // With no length to divide by, the state counts as finished at 1, and its event is not
    // repeated in the later frames.
    EXPECT_FLOAT_EQ(a->NormalizedTime(), 1.0f);
    EXPECT_EQ(probe->calls, std::vector<std::string>{"0 Ping"});
}

TEST_F(AnimatorTest, ACrossFadeMixesBothClipsAndThenLeavesWhatTheNewStateDoesNotAnimate) {
    Animator* a = Rig("fade.json");
    Transform& t = a->transform();
    Frames(1);
    EXPECT_FLOAT_EQ(t.LocalRotation(), 90.0f);
    a->SetTrigger("Go");
    Frames(1);  // taken: the mix starts from the old clip, at 0.25 s
    EXPECT_TRUE(a->InTransition());
    EXPECT_EQ(a->CurrentState(), "B");
    EXPECT_FLOAT_EQ(t.LocalPosition().x, 1.0f);
    Frames(1);  // a quarter of 0.5 s, with the old clip playing on beneath: 1.5 + (10 - 1.5) / 4
    EXPECT_FLOAT_EQ(t.LocalPosition().x, 3.625f);
    // A quarter of the way from 1 to 3 gives 1 + (3 - 1) / 4 = 1.5.
    EXPECT_FLOAT_EQ(t.LocalScale().y, 1.5f) << "from the value it had when the mix began";
    EXPECT_FLOAT_EQ(t.LocalRotation(), 90.0f);
    // With the quarter already done, three more frames complete the 0.5 s of the mix.
    Frames(3);
    EXPECT_FALSE(a->InTransition());
    EXPECT_FLOAT_EQ(t.LocalPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(t.LocalScale().y, 3.0f);
    // The new state has no curve for the rotation, so it keeps the value from the old one instead
    // of going back to where it began.
    EXPECT_FLOAT_EQ(t.LocalRotation(), 90.0f);
}

TEST_F(AnimatorTest, SpriteKeysStepThroughSpritesLoadedOnceForTheScene) {
    // Sprites of this kind are all the same circle; the tests below tell them apart by name and by
    // address. Parsing from a fixed string means no art has to be read from a file.
    RegisterAssetKind(
        "anim-test-sprites", [](const std::string& path, std::string& error) -> std::unique_ptr<Object> {
            auto art = VectorArt::Parse(
                Json::parse(R"({"shapes": [{"type": "circle", "radius": 1, "fill": "#ffffff"}]})"), error);
            if (!art) return nullptr;
            return std::make_unique<Sprite>(path, std::move(*art));
        });
    LogCapture log;
    GameObject* face = scene().CreateObject("Face");
    auto* eyes = scene().CreateObject("Eyes", &face->transform())->AddComponent<SpriteRenderer>();
    auto* mouth = scene().CreateObject("Mouth", &face->transform())->AddComponent<SpriteRenderer>();
    auto* a = face->AddComponent<Animator>();
    a->SetController(Controller("sprites.json"));

    Frames(1);
    Sprite* open = eyes->GetSprite();
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->DisplayName().ends_with("anim-test-sprites/open.json")) << open->DisplayName();
    Frames(3);  // 0.5 s
    ASSERT_NE(eyes->GetSprite(), nullptr);
    EXPECT_TRUE(eyes->GetSprite()->DisplayName().ends_with("anim-test-sprites/shut.json"));
    Frames(4);  // 1 s: round to the start, with the same sprite as before
    // The same address after a full loop shows that the sprite was kept and not loaded again.
    EXPECT_EQ(eyes->GetSprite(), open);

    // A sprite that cannot be loaded leaves the renderer without one, and the animator goes on.
    // The report comes once, although the key is in force for the whole loop, and it names the
    // controller file with the JSON path of the key.
    EXPECT_EQ(mouth->GetSprite(), nullptr);
    EXPECT_EQ(log.Count("anim-test-missing/smile.json"), 1);
    EXPECT_EQ(log.Count("animations/sprites.json: /clips/blink/curves/1/keys/0/1"), 1);
}

// ---- Events ----

TEST_F(AnimatorTest, EventsFireOncePerPassAtTheirTimeWithTheirArgumentOnEveryComponentThatHasThem) {
    Animator* a = Rig("events.json");
    auto* first = a->gameObject().AddComponent<EventProbe>();
    a->gameObject().AddComponent<TintProbe>();  // has none of the operations
    auto* second = a->gameObject().AddComponent<EventProbe>();
    Frames(8);  // two passes of 0.5 s
    // A frame fires the events between its old and new clip time, the new time included and the
    // old one not. Frame 3 goes from 0.375 to 0.5 s: it fires the event at the end of the pass and
    // then the one at time 0 of the next. Entering the state is the exception, as it fires time 0
    // at once. This keeps an event on a frame boundary from being called twice or lost.
    const std::vector<std::string> expected = {
        "0 Say start",  // entering the state
        "1 Count 7",   "2 Ping",
        "3 Flag true", "3 Say start",  // the end of a pass, then the start of the next
        "5 Count 7",   "6 Ping",
        "7 Flag true", "7 Say start",
    };
    // Both probes see the full list: the first taker does not use an event up for the second.
    EXPECT_EQ(first->calls, expected);
    EXPECT_EQ(second->calls, expected);
}

// Who takes an event is learnt per kind of component and shared through the controller: what one
// animator's object lacks, or gains later, is its own.
TEST_F(AnimatorTest, AnimatorsSharingAControllerCallWhatTheirOwnObjectHasNow) {
    LogCapture log;
    Animator* a = Rig("events.json", "A");
    auto* probe = a->gameObject().AddComponent<EventProbe>();
    Animator* b = Rig("events.json", "B");
    b->gameObject().AddComponent<TintProbe>();
    Frames(4);
    // B's object holds no taker, while A's has one under the same controller. What was learnt from
    // A must not hide that B lacks the operation.
    EXPECT_EQ(log.Count("no component of 'B' has the operation Say"), 1);
    auto* late = b->gameObject().AddComponent<EventProbe>();
    Frames(4);
    // The probe arrives after the first pass, whose calls are not made up for; its first event is
    // the one in frame 5.
    const std::vector<std::string> later = {"5 Count 7", "6 Ping", "7 Flag true", "7 Say start"};
    EXPECT_EQ(late->calls, later) << "a component added later takes the events from then on";
    // One call on entry and four in each of the two passes.
    EXPECT_EQ(probe->calls.size(), 9u);
}

TEST_F(AnimatorTest, AFrameSpanningSeveralPassesFiresEachPassOfEachEvent) {
    Animator* a = Rig("events.json");
    auto* probe = a->gameObject().AddComponent<EventProbe>();
    Frames(1);
    // Drops the call made on entry, so that the list below holds the long frame alone.
    probe->calls.clear();
    engine.GetClock().frameSeconds = 1.25;
    Frames(1);  // clip time 0.125 to 1.375: into the third pass
    // The frame covers the rest of the first pass, all of the second, and the third as far as
    // 0.375 s. The calls come pass by pass, with the end of one before the start of the next, and
    // carry the same frame number.
    const std::vector<std::string> expected = {
        "1 Count 7", "1 Ping",      "1 Flag true", "1 Say start", "1 Count 7",
        "1 Ping",    "1 Flag true", "1 Say start", "1 Count 7",   "1 Ping",
    };
    EXPECT_EQ(probe->calls, expected);
}

TEST_F(AnimatorTest, EnteringAStateFiresItsTimeZeroEventsAndAClipThatDoesNotLoopFiresOnce) {
    Animator* chest = Rig("chest.json", "Chest");
    // Made after the controller was set, yet its curve has to find it.
    Transform* lid = &scene().CreateObject("Lid", &chest->transform())->transform();
    auto* probe = chest->gameObject().AddComponent<EventProbe>();
    Frames(2);
    EXPECT_TRUE(probe->calls.empty());
    chest->SetTrigger("Open");
    // The trigger is taken in frame 2, which fires the event at time 0; the second event follows
    // four frames later. The frames after that show that a finished clip does not fire again.
    Frames(7);
    const std::vector<std::string> expected = {"2 Say opening", "6 Say opened"};
    EXPECT_EQ(probe->calls, expected);
    EXPECT_FLOAT_EQ(lid->LocalRotation(), -110.0f);
}

TEST_F(AnimatorTest, AnEventWithoutATakerOrWithAWrongArgumentIsReportedOnce) {
    LogCapture log;
    Animator* a = Rig("events_faulty.json");
    auto* probe = a->gameObject().AddComponent<EventProbe>();
    a->gameObject().AddComponent<EventProbe>();
    Frames(8);  // four passes
    EXPECT_EQ(log.Count("animations/events_faulty.json: the event NoSuchOperation at 0.1 s"), 1);
    EXPECT_EQ(log.Count("the event Count at 0.2 s"), 1);
    // An argument of the wrong type is not converted, so Count is not called at all. Two probes
    // and four passes could give eight reports, but each faulty event is reported once.
    EXPECT_TRUE(probe->calls.empty());
}

TEST_F(AnimatorTest, AnEventThatDeactivatesItsObjectEndsThatStepAndTheOthersStillRun) {
    Animator* folding = Rig("hide.json", "Folding");
    folding->gameObject().AddComponent<EventProbe>();
    Animator* other = Rig("loop.json", "Other");
    Frames(1);  // the event fires at 0.125, at the end of this first step
    EXPECT_FALSE(folding->gameObject().ActiveSelf());
    // The event fires after the clock has moved but before the pose is written, so an object
    // switched off here keeps its old rotation.
    EXPECT_FLOAT_EQ(folding->transform().LocalRotation(), 0.0f);
    // The next animator is still stepped in the same frame: 0.125 of 100 degrees is 12.5.
    EXPECT_FLOAT_EQ(other->transform().LocalRotation(), 12.5f);
    Frames(2);
    EXPECT_FLOAT_EQ(folding->transform().LocalRotation(), 0.0f);
    EXPECT_FLOAT_EQ(other->transform().LocalRotation(), 37.5f);
}

TEST_F(AnimatorTest, AnEventThatSwitchesItsAnimatorOffLeavesThePoseOfItsOwnTime) {
    // A page's opening ends with an event that rests the animator: the pose must be the opening's end,
    // not the frame before it (which would leave the page a few percent short for good).
    Animator* opening = Rig("settle.json", "Page");
    opening->gameObject().AddComponent<EventProbe>();
    Frames(18);  // 0.3 s at 60 frames a second: the event's frame
    EXPECT_FALSE(opening->Enabled());
    // Switching off the animator differs from switching off the object: here the pose of the
    // event's time is still written. The two frames after it must not change the pose either.
    EXPECT_NEAR(opening->transform().LocalRotation(), 90.0f, 1e-3f);
    Frames(2);
    EXPECT_NEAR(opening->transform().LocalRotation(), 90.0f, 1e-3f);
}

/// Answers "Hide" by deactivating another object.
class HidesAnother : public Component {
public:
    void Hide() {
        // The target may be unset or gone, so it is looked up at the time of the call.
        if (GameObject* o = target.Get()) o->SetActive(false);
    }
    void Describe(Fields& f) override {
        Component::Describe(f);
        f.Operation("Hide", &HidesAnother::Hide);
    }
    Ref<GameObject> target;
};

TEST_F(AnimatorTest, AnEventThatDeactivatesALaterAnimatorSkipsItAndTheRestStillRun) {
    TypeRegistry::Global().Register<HidesAnother>("AnimHidesAnother");
    // The order of creation matters, as the folding animator must be stepped before the one it
    // hides. The hidden one then loses its turn while the pass is already running, and the pass
    // must still reach the third.
    Animator* folding = Rig("hide.json", "Folding");
    Animator* hidden = Rig("loop.json", "Hidden");
    Animator* other = Rig("loop.json", "Other");
    folding->gameObject().AddComponent<HidesAnother>()->target = &hidden->gameObject();
    Frames(1);  // the event fires at 0.125, at the end of the first animator's step
    EXPECT_FALSE(hidden->gameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(hidden->transform().LocalRotation(), 0.0f);
    EXPECT_FLOAT_EQ(other->transform().LocalRotation(), 12.5f);
    hidden->gameObject().SetActive(true);
    Frames(1);
    // It missed the first frame completely, clock included, so it is one frame behind the other:
    // 12.5 against 25.
    EXPECT_FLOAT_EQ(hidden->transform().LocalRotation(), 12.5f) << "it carries on where it stopped";
    EXPECT_FLOAT_EQ(other->transform().LocalRotation(), 25.0f);
}

// ---- Enabled flag and time ----

TEST_F(AnimatorTest, ADisabledAnimatorNeitherAdvancesNorAppliesAndKeepsItsParameters) {
    Animator* a = Rig("any_state.json");
    Frames(2);  // Run at 0.25 of a turn
    EXPECT_FLOAT_EQ(a->transform().LocalRotation(), 90.0f);
    a->SetEnabled(false);
    a->SetBool("Guard", true);
    // A value that the clip would overwrite at once if the animator still wrote its pose.
    a->transform().SetLocalRotation(5);
    Frames(4);
    EXPECT_FLOAT_EQ(a->transform().LocalRotation(), 5.0f);
    EXPECT_EQ(a->CurrentState(), "Run");
    EXPECT_FLOAT_EQ(a->NormalizedTime(), 0.25f);
    // Parameters can be set while the animator is off. They are kept, and the first frame after it
    // is switched on acts on them.
    EXPECT_TRUE(a->GetBool("Guard"));

    a->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(a->CurrentState(), "Guard");
}

TEST_F(AnimatorTest, AnUnscaledControllerRunsAtTimeScaleZeroAndAScaledOneWaits) {
    Animator* page = Rig("ui_page.json", "Page");
    Animator* runner = Rig("loop.json", "World");
    // A looping state, so that the clock standing at 0 below can only come from the time scale.
    runner->Play("Loop");
    Time::SetTimeScale(0);
    // Through the reflection, as a button's wired event does it.
    const Variant args[] = {std::string("Open"), true};
    std::string error;
    ASSERT_TRUE(TypeRegistry::Global().Invoke(*page, "SetBool", args, error)) << error;
    Frames(3);  // Opening is entered in the first, then runs 0.25 s
    EXPECT_FLOAT_EQ(page->transform().LocalPosition().x, -5.0f);
    EXPECT_FLOAT_EQ(runner->NormalizedTime(), 0.0f);

    Time::SetTimeScale(1);
    // One frame at normal speed moves the clock by a single frame's worth; the time spent at scale
    // zero is not made up.
    Frames(1);
    EXPECT_FLOAT_EQ(runner->NormalizedTime(), 0.125f);
}

TEST_F(AnimatorTest, ASceneFileGivesTheAnimatorItsController) {
    loader.LoadScene(kRoot + "/animations/page.scene.json");
    GameObject* page = scene().Find("PausePage");
    ASSERT_NE(page, nullptr);
    auto* a = page->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->Controller(), nullptr);
    EXPECT_EQ(a->Controller()->DisplayName(), "animations/ui_page.json");
    a->SetBool("Open", true);
    // The first frame enters Opening and four more run it for 0.5 s. The page stood at -5 after
    // half of that in the test above and is at 0 now.
    Frames(5);
    EXPECT_FLOAT_EQ(page->transform().LocalPosition().x, 0.0f);
}

// ---- The pose against the clip, frame by frame ----

/// Answers the runner clip's events, so that they fire without complaint.
class StepSink : public Component {
public:
    // Empty on purpose: the events need a taker, or each would be reported as having none.
    void EmitRunParticle() {}
    void PlayFootstepSound() {}
    void Describe(Fields& f) override {
        Component::Describe(f);
        f.Operation("EmitRunParticle", &StepSink::EmitRunParticle);
        f.Operation("PlayFootstepSound", &StepSink::PlayFootstepSound);
    }
};

/// A curve's value at `time` found the plain way: a search from the first key.
std::array<float, 4> KeyedValue(const AnimationCurve& curve, float time) {
    // The curve must have at least one key, since the first and the last are read without a check.
    const auto& keys = curve.keys;
    const AnimationKey* a = &keys.front();
    const AnimationKey* b = a;
    float f = 0;
    // At or past the last key its value holds. Handling this first also means that the search
    // below cannot end past the last key.
    if (time >= keys.back().time) {
        a = b = &keys.back();
    } else if (time > keys.front().time) {
        // Finds the first key later than the time, so a time exactly on a key starts from that
        // key. With keys at 0 and 0.5 and a time of 0.125, the pair is these two and the fraction
        // is 0.25.
        const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                           [](float t, const AnimationKey& k) { return t < k.time; });
        b = &*next;
        a = &*(next - 1);
        // A step curve keeps the earlier key's value until the next key is reached.
        f = curve.step ? 0.0f : (time - a->time) / (b->time - a->time);
    }
    std::array<float, 4> out{};
    // The results are compared for exact equality, so the form of this sum matters: another way of
    // writing the same mix could round differently.
    for (std::size_t ch = 0; ch < 4; ++ch) out[ch] = a->value[ch] + (b->value[ch] - a->value[ch]) * f;
    return out;
}

// Slow and fast rates, many passes in one frame, and a restart: whatever the steps, each frame's pose
// is the clip's value at that time, to the bit.
TEST_F(AnimatorTest, TheRunnerPoseMatchesItsClipAtEveryFrameWhateverTheSteps) {
    TypeRegistry::Global().Register<StepSink>("AnimStepSink");
    ContentLoader assets{scene(), ARDO_SOURCE_DIR "/assets"};
    auto* c = dynamic_cast<AnimatorController*>(assets.LoadAsset("animations/ardo.json"));
    ASSERT_NE(c, nullptr);
    GameObject* root = scene().CreateObject("Ardo");
    // Builds the hierarchy from the controller's own bindings, so that there is an object for each
    // animated path and the test does not have to list the body's parts.
    for (const auto& binding : c->Bindings()) {
        Transform* at = &root->transform();
        std::string_view rest = binding.path;
        while (!rest.empty()) {
            const auto slash = rest.find('/');
            const std::string name(rest.substr(0, slash));
            // Parents shared by several paths must be found again and not made twice. Body/LeftArm
            // and Body/Shadow, for example, would need one Body.
            Transform* next = at->Find(name);
            if (!next) next = &scene().CreateObject(name, at)->transform();
            at = next;
            // The last name has no slash after it. Without the check, npos + 1 would wrap round to
            // 0 and the loop would go on with the same name for ever.
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        }
    }
    root->AddComponent<StepSink>();
    auto* animator = root->AddComponent<Animator>();
    animator->SetController(c);
    const AnimatorState& run = c->States()[static_cast<std::size_t>(c->FindState("run"))];
    const AnimationClip& clip = c->Clips()[static_cast<std::size_t>(run.clip)];
    ASSERT_FALSE(clip.curves.empty());

    // Rates up to 1000 skip whole passes in a frame, and the small ones that follow land close to
    // or before the last key used, so a remembered key position is tested both going forward and
    // coming back.
    const float rates[] = {0.5f, 0.5f, 1, 3, 7.5f, 7.5f, 40, 0.6f, 100, 2, 2, 0.5f, 13, 7.5f, 1000, 1, 0.55f};
    animator->Play("run");
    // Added up in double and not reduced to one pass, so that rounding builds up in the same way
    // as in the animator.
    double time = 0;
    int frame = 0;
    for (int round = 0; round < 3; ++round) {
        for (float rate : rates) {
            animator->SetFloat("Speed", rate);
            Frames(1);
            ++frame;
            // The animator's own arithmetic: frame time, times the state's speed and its parameter.
            const double dt = std::max(0.0f, Time::DeltaTime());
            double speed = run.speed;
            // Multiplied in two steps, starting from the state's speed, to keep the rounding
            // equal. A negative rate would count as 0.
            speed *= std::max(0.0f, rate);
            time += dt * speed;
            ASSERT_EQ(animator->CurrentState(), "run") << "frame " << frame;
            // The remainder is taken in double and only then cut to float; the other order would
            // lose digits as the total time grows.
            const auto at = static_cast<float>(std::fmod(time, static_cast<double>(clip.length)));
            for (const AnimationCurve& curve : clip.curves) {
                const AnimatedBinding& b = c->Bindings()[static_cast<std::size_t>(curve.binding)];
                const Transform& part = *root->transform().Find(b.path);
                const auto want = KeyedValue(curve, at);
                const std::string where = b.path + " at frame " + std::to_string(frame);
                switch (b.property) {
                    case AnimatedBinding::Property::Position:
                        // EXPECT_EQ and not EXPECT_FLOAT_EQ, because a difference in the last bit
                        // already counts as a failure.
                        EXPECT_EQ(part.LocalPosition().x, want[0]) << where;
                        EXPECT_EQ(part.LocalPosition().y, want[1]) << where;
                        break;
                    case AnimatedBinding::Property::Scale:
                        EXPECT_EQ(part.LocalScale().x, want[0]) << where;
                        EXPECT_EQ(part.LocalScale().y, want[1]) << where;
                        break;
                    case AnimatedBinding::Property::Rotation:
                        EXPECT_EQ(part.LocalRotation(), want[0]) << where;
                        break;
                    default:
                        ADD_FAILURE() << "the run clip animates only transforms: " << where;
                }
            }
        }
        animator->Play("run");  // back to the start: time goes back under the animator's feet
        // Has to go back together with Play, or the expected time would run on from the old round.
        time = 0;
    }
}

// ---- Culling and still poses ----

/// The main camera at (x, y), showing x ± 8.9 and y ± 5 about it (size 5, aspect 16:9) unturned.
GameObject* MainCamera(Scene& scene, float x, float y) {
    GameObject* camera = scene.CreateObject("Camera");
    // The culling tests depend on this tag, because the camera is looked up as the main one.
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    camera->transform().SetPosition({x, y, -10});
    return camera;
}

TEST_F(AnimatorTest, ACulledAnimatorOutOfViewSkipsOnlyItsPoseAndComesBackAsIfShownAllAlong) {
    GameObject* camera = MainCamera(scene(), 0, 0);
    auto [shown, culled] = ShownAndCulled("cull.json");
    auto calls = [](Animator* a) { return a->gameObject().GetComponent<EventProbe>()->calls.size(); };
    // Compares exactly: coming back into view must give the very pose, not one close to it.
    auto sameAsShown = [&] {
        EXPECT_EQ(culled->CurrentState(), shown->CurrentState());
        EXPECT_EQ(culled->NormalizedTime(), shown->NormalizedTime());
        EXPECT_EQ(culled->transform().LocalRotation(), shown->transform().LocalRotation());
        EXPECT_EQ(culled->transform().LocalPosition(), shown->transform().LocalPosition());
    };

    Frames(13);  // 1.625 s: two passes' events
    EXPECT_FLOAT_EQ(culled->transform().LocalRotation(), 33) << "never posed out of view";
    EXPECT_NE(shown->transform().LocalRotation(), 33);
    EXPECT_EQ(calls(culled), 2u) << "its events fire out of view";
    EXPECT_EQ(calls(culled), calls(shown));

    // The view now runs from about 86.1 to 103.9 in x, which takes in the twins at 100. One frame
    // must be enough to bring the pose up to date.
    camera->transform().SetPosition({95, 0, -10});
    Frames(1);
    sameAsShown();

    // A state left out of view leaves what the next state does not animate as it was when it left.
    camera->transform().SetPosition({0, 0, -10});
    // Lets the pose of the culled twin fall behind before the state changes, so the values left by
    // the old state have to be worked out and cannot simply be those last written.
    Frames(2);
    for (Animator* a : {shown, culled}) a->SetTrigger("Leave");
    Frames(3);
    EXPECT_EQ(culled->CurrentState(), "Slide");
    camera->transform().SetPosition({95, 0, -10});
    Frames(1);
    sameAsShown();
}

TEST_F(AnimatorTest, ACulledAnimatorPosesWhileItsObjectGrownByItsRadiusOverlapsTheView) {
    struct Case {
        float x, y;
        float cameraTurn;  // degrees
        float radius;
        bool posed;
    };
    // The object counts as a circle's extent about its position. At x 9.8 with radius 1 it reaches
    // back to 8.8, inside the edge at 8.89; at 10 it reaches 9 and is out, until a radius of 1.2
    // brings it to 8.8 again. Turned by 45 degrees, the view's box reaches (8.89 + 5) x 0.707 =
    // 9.8 both ways, so (9.5, 8) lies within it.
    const Case cases[] = {
        {9.8f, 0, 0, 1, true},     // the view's right edge is at 8.89
        {-9.8f, 0, 0, 1, true},
        {10.0f, 0, 0, 1, false},
        {0, 5.9f, 0, 1, true},     // the top is at 5
        {0, -6.1f, 0, 1, false},
        {10.0f, 0, 0, 1.2f, true},
        {0, 8, 90, 1, true},       // turned a quarter, the view stands upright
        {9.5f, 0, 90, 1, false},
        {9.5f, 8, 45, 1, true},    // turned an eighth, its box holds both corners
    };
    GameObject* camera = MainCamera(scene(), 0, 0);
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(row));
        camera->transform().SetRotation(c.cameraTurn);
        Animator* a = Rig("cull.json", "Case" + std::to_string(row++));
        a->SetCullingMode(AnimatorCulling::PoseInView);
        a->SetCullRadius(c.radius);
        a->transform().SetPosition({c.x, c.y, 0});
        a->transform().SetLocalRotation(33);
        Frames(2);
        // The start rotation of 33 is gone as soon as a pose has been written.
        EXPECT_EQ(a->transform().LocalRotation() != 33, c.posed);
        // Takes the finished row out of the following frames.
        a->gameObject().SetActive(false);
    }
    // With the only camera switched off there is no view to compare with, so even an object at x
    // 1000 has to be posed.
    camera->SetActive(false);
    Animator* a = Rig("cull.json", "NoCamera");
    a->SetCullingMode(AnimatorCulling::PoseInView);
    a->transform().SetPosition({1000, 0, 0});
    a->transform().SetLocalRotation(33);
    Frames(2);
    EXPECT_NE(a->transform().LocalRotation(), 33) << "without a camera nothing is culled";
}

// A frame the renderer does not draw shows nothing: a culled animator in view poses only in the drawn
// frames, and there exactly as one posed in every frame.
TEST_F(AnimatorTest, ACulledAnimatorPosesOnlyInTheFramesTheRendererDraws) {
    const test::TempDir dir("culled-drawn");
    RenderService::Options options;
    options.headless = true;
    options.width = 320;
    options.height = 180;
    // Leaves the frame of the screenshot as the one that is drawn, which gives the test frames
    // without a picture on both sides of it.
    options.drawEveryFrame = false;
    options.screenshotPath = dir / "shot.png";
    options.screenshotFrame = Time::FrameCount() + 3;  // the count moves as a frame begins: the fourth below
    std::string error;
    auto render = RenderService::Create(options, error);
    ASSERT_TRUE(render) << error;
    // Added only now, so the error text above can still be reported if the renderer could not be
    // made.
    engine.AddService(std::move(render));
    MainCamera(scene(), 0, 0);
    auto [shown, culled] = ShownAndCulled("cull.json");
    // Both stand in view, which leaves the undrawn frames as the one reason for not posing.
    for (Animator* a : {shown, culled}) a->transform().SetPosition({1, 0, 0});

    Frames(3);
    EXPECT_FLOAT_EQ(culled->transform().LocalRotation(), 33) << "in view, but nothing was drawn";
    EXPECT_NE(shown->transform().LocalRotation(), 33);
    EXPECT_EQ(culled->NormalizedTime(), shown->NormalizedTime()) << "its clock runs all the same";
    Frames(1);
    EXPECT_EQ(culled->transform().LocalRotation(), shown->transform().LocalRotation()) << "the drawn frame";
    const float drawnPose = culled->transform().LocalRotation();
    Frames(1);
    // The culled twin keeps the pose of the drawn frame while the other one moves on.
    EXPECT_EQ(culled->transform().LocalRotation(), drawnPose) << "not drawn again";
    EXPECT_NE(shown->transform().LocalRotation(), drawnPose);
}

// Out of view with nothing left to do but keep time, an animator sleeps: whatever could change its
// frame must wake it, and its clock must stay the very one of an animator stepped all along.
TEST_F(AnimatorTest, AnAnimatorAsleepOutOfViewWakesForEveryChangeAndKeepsTheClockOfOneShownAllAlong) {
    GameObject* camera = MainCamera(scene(), 0, 0);
    auto [shown, culled] = ShownAndCulled("doze.json");
    auto both = [&](auto&& act) {
        for (Animator* a : {shown, culled}) act(*a);
    };
    // Checks both twins against a fixed state and number of event calls, and their clocks against
    // each other for exact equality. Comparing only the twins would miss a mistake they share.
    auto same = [&](const char* state, std::size_t pings) {
        EXPECT_EQ(culled->CurrentState(), state);
        EXPECT_EQ(shown->CurrentState(), state);
        EXPECT_EQ(culled->NormalizedTime(), shown->NormalizedTime());
        EXPECT_EQ(culled->gameObject().GetComponent<EventProbe>()->calls.size(), pings);
        EXPECT_EQ(shown->gameObject().GetComponent<EventProbe>()->calls.size(), pings);
    };

    Frames(9);  // past the first pass of the loop, whose length is not a binary fraction
    same("Spin", 0);
    EXPECT_FLOAT_EQ(culled->transform().LocalRotation(), 33) << "never posed out of view";
    // The rate changes in the middle of a sleep: the time slept so far has to count at the old
    // rate and the time after it at 2.5. Charging the whole sleep at one rate would put the clocks
    // apart.
    both([](Animator& a) { a.SetFloat("Rate", 2.5f); });
    Frames(5);
    same("Spin", 0);
    // A trigger has to wake the sleeper for the very next frame, since the transition is expected
    // there.
    both([](Animator& a) { a.SetTrigger("Halt"); });
    Frames(1);
    same("Stop", 0);
    Frames(6);  // its event, then its end: nothing left to fire
    same("Stop", 1);
    both([](Animator& a) { a.SetTrigger("Go"); });
    Frames(1);
    same("Spin", 1);
    Frames(4);
    // Play enters the state directly, without a transition. Its event is due once more, which
    // makes the second call.
    both([](Animator& a) { a.Play("Stop"); });
    Frames(3);
    same("Stop", 2);
    both([](Animator& a) { a.Play("Spin"); });
    Frames(7);
    // The last wake-up comes from the camera and not from the animator's own methods; the pose
    // must be right in the first frame in view.
    camera->transform().SetPosition({95, 0, -10});
    Frames(1);
    same("Spin", 2);
    EXPECT_EQ(culled->transform().LocalRotation(), shown->transform().LocalRotation());
    EXPECT_EQ(culled->transform().LocalPosition(), shown->transform().LocalPosition());
}

TEST_F(AnimatorTest, AStillPoseIsWrittenOnceEachTimeItsStateIsEnteredAndAgainAfterReenabling) {
    Animator* a = Rig("rest.json");
    Transform& t = a->transform();
    Frames(2);
    a->SetTrigger("Rest");
    Frames(3);  // the 0.25 s cross-fade ends in the third
    EXPECT_EQ(a->CurrentState(), "Rest");
    EXPECT_FLOAT_EQ(t.LocalRotation(), 40) << "the cross-fade ends on the still pose";
    // Writes a value by hand, so that a later write by the animator shows itself.
    t.SetLocalRotation(7);
    Frames(3);
    EXPECT_FLOAT_EQ(t.LocalRotation(), 7) << "a still pose is not written again every frame";
    // Something else may have moved the object while the animator was off, so switching it on has
    // to forget that the pose was already written.
    a->SetEnabled(false);
    Frames(1);
    a->SetEnabled(true);
    Frames(1);
    EXPECT_FLOAT_EQ(t.LocalRotation(), 40) << "re-enabled, it writes its pose again";
    t.SetLocalRotation(7);
    // Plays the state it is already in. That counts as entering it anew, and the still pose is due
    // again.
    a->Play("Rest");
    Frames(1);
    EXPECT_FLOAT_EQ(t.LocalRotation(), 40) << "entered again, it writes it again";
}

TEST(AnimatorControllerKeyTimes, CurvesKeyedAtTheSameTimesAreGroupedOnLoad) {
    RegisterAnimationTypes();
    Scene scene;
    ContentLoader assets{scene, ARDO_SOURCE_DIR "/assets"};
    auto* c = dynamic_cast<AnimatorController*>(assets.LoadAsset("animations/ardo.json"));
    ASSERT_NE(c, nullptr);
    for (const AnimationClip& clip : c->Clips()) {
        for (std::size_t i = 0; i < clip.curves.size(); ++i) {
            const AnimationCurve& curve = clip.curves[i];
            // A negative value marks a curve that refers to no other; it may be the first of a
            // group.
            if (curve.sameTimesAs < 0) continue;
            const auto& other = clip.curves[static_cast<std::size_t>(curve.sameTimesAs)];
            EXPECT_LT(static_cast<std::size_t>(curve.sameTimesAs), i);
            // A reference leads straight to the first curve in one step, with no chain to follow,
            // and always points backwards. The times of the first curve can therefore stand for
            // those of the whole group.
            EXPECT_LT(other.sameTimesAs, 0) << "a group is named by its first curve";
            // Fatal, because the loop below reads both lists with one index.
            ASSERT_EQ(other.keys.size(), curve.keys.size());
            for (std::size_t k = 0; k < curve.keys.size(); ++k)
                EXPECT_EQ(other.keys[k].time, curve.keys[k].time);
        }
    }
    const AnimationClip& run =
        c->Clips()[static_cast<std::size_t>(c->States()[static_cast<std::size_t>(c->FindState("run"))].clip)];
    const auto grouped = std::count_if(run.curves.begin(), run.curves.end(),
                                       [](const AnimationCurve& curve) { return curve.sameTimesAs >= 0; });
    // A lower bound on the real asset: losing the grouping would not change a pose, so no other
    // check here would notice it.
    EXPECT_GE(grouped, 17) << "the run clip's parts are keyed together";
}

TEST(AnimatorControllerNames, EveryParameterIsFoundByItsNameAndNoOtherNameFindsOne) {
    RegisterAnimationTypes();
    Scene scene;
    ContentLoader assets{scene, ARDO_SOURCE_DIR "/assets"};
    auto* c = dynamic_cast<AnimatorController*>(assets.LoadAsset("animations/ardo.json"));
    ASSERT_NE(c, nullptr);
    for (std::size_t i = 0; i < c->Parameters().size(); ++i) {
        const std::string& name = c->Parameters()[i].name;
        EXPECT_EQ(c->FindParameter(name), static_cast<int>(i)) << name;
        // These are near misses: one letter more, one less, and below one letter changed with the
        // length kept. A lookup that compared only a part of the name or its length would accept
        // one of them.
        EXPECT_EQ(c->FindParameter(name + "x"), -1) << name;
        // Relies on names that are not empty and on no parameter being another's name without its
        // last letter.
        EXPECT_EQ(c->FindParameter(name.substr(0, name.size() - 1)), -1) << name;
        std::string changed = name;
        changed[changed.size() / 2] = '#';
        EXPECT_EQ(c->FindParameter(changed), -1) << changed;
    }
    EXPECT_EQ(c->FindParameter(""), -1);
}

}  // namespace
}  // namespace platform
