// The animator: plays an animator controller on its object and the objects under it, steered by named
// parameters that game code and scene wiring set.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animator_controller.hpp"
#include "platform/core/component.hpp"
#include "platform/core/transform.hpp"
#include "platform/reflect/fields.hpp"

namespace platform {

class Sprite;
class SpriteRenderer;
class TypeRegistry;
class Tintable;

/// Where a curve is at one time: between keys a and b, f of the way from a.
struct AnimatorKeySpot {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    float f = 0;
};

/// A parameter named once (at Awake) and then set every frame by its index; it finds its index again
/// by name only when the animator plays another controller.
class AnimatorParameterId {
public:
    AnimatorParameterId() = default;
    explicit AnimatorParameterId(std::string name) : m_name(std::move(name)) {}
    const std::string& Name() const { return m_name; }

private:
    friend class Animator;
    std::string m_name;
    Ref<const AnimatorController> m_for;  // the controller m_index belongs to
    int m_index = -1;
};

/// When an animator writes its pose. Time, transitions and events run either way, so an animator that
/// comes back into view shows the pose of its own time and gameplay hears every event.
enum class AnimatorCulling : std::uint8_t {
    AlwaysAnimate,  // "always": every frame (the default)
    PoseInView,     // "inView": only while its object, grown by the cull radius, overlaps the main camera's view
};

/// Scene data names the culling "always" or "inView".
template <>
struct FieldTraits<AnimatorCulling> {
    static std::string Kind() { return "\"always\" or \"inView\""; }
    static void Read(AnimatorCulling& field, const Json& value, ReferenceResolver&);
    static void Copy(AnimatorCulling& dst, const AnimatorCulling& src, const CloneMap&) { dst = src; }
    static Json Write(const AnimatorCulling& field);
    static bool IsSet(const AnimatorCulling&) { return true; }
};

/// What the main camera shows this frame, as a box about its centre that holds it at any camera turn.
struct AnimatorView {
    Vector2 centre;  // the camera's position
    Vector2 half;  // half the width and height
    bool shows = true;  // false: nothing is drawn this frame
    /// The view of a frame that is not drawn.
    static AnimatorView Nothing() { return {{0, 0}, {0, 0}, false}; }
    bool Overlaps(Vector3 at, float radius) const {
        return std::fabs(at.x - centre.x) <= half.x + radius && std::fabs(at.y - centre.y) <= half.y + radius;
    }
};

/// Storage for a controller is made when the animator wakes with it, and targets are found when it is
/// first played; every frame after that works on indices and allocates nothing. A disabled animator (or
/// one on an inactive object) keeps its state and parameters and carries on where it stopped when it is
/// enabled again. A state whose clip holds one pose is written once each time it is entered (and again
/// after Rebind or re-enabling), so a still page or face costs nothing while it rests.
/// An animator whose frame could change nothing but its clock (no cross-fade, no event left to fire,
/// no exit time to reach, and a pose either not shown or still) sleeps: its frames only move its
/// clock, as stepping would, until a parameter changes, a call or its controller wakes it, or its
/// object comes into or leaves the view.
class Animator final : public Component {
public:
    Animator();
    ~Animator() override;

    AnimatorController* Controller() const { return m_Controller.Get(); }
    /// Another controller starts afresh: its parameter defaults, its default state.
    void SetController(AnimatorController* controller) {
        if (m_owing) SettleOwedPoses();
        m_Controller = controller;
        Wake();
    }

    // Parameters by name. A name the controller does not declare, or of another kind, is reported
    // once and otherwise ignored; getters then return 0 / false.
    void SetFloat(const std::string& name, float value);
    void SetInteger(const std::string& name, int value);
    void SetBool(const std::string& name, bool value);
    /// Stays set until a transition that tests it is taken, or ResetTrigger clears it.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    /// The same by a parameter named once: what game code calls every frame.
    void SetFloat(AnimatorParameterId& parameter, float value);
    void SetBool(AnimatorParameterId& parameter, bool value);
    void SetTrigger(AnimatorParameterId& parameter);
    void ResetTrigger(AnimatorParameterId& parameter);
    float GetFloat(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    bool GetBool(const std::string& name) const;
    bool GetTrigger(const std::string& name) const;

    /// Switches to a state at once, without a cross-fade, as if it had just been entered (its events
    /// at time 0 fire now). The pose follows at the next animation step.
    void Play(const std::string& state);
    /// The playing state; empty before the first step.
    const std::string& CurrentState() const;
    /// Passes of the playing state's clip so far (1.5: half-way through the second); 1 for a state
    /// without a clip or with a clip of length 0.
    float NormalizedTime() const;
    bool InTransition() const { return m_fading; }
    /// Finds the animated objects and components again, after children were added or renamed.
    void Rebind();

    AnimatorCulling CullingMode() const { return m_CullingMode; }
    void SetCullingMode(AnimatorCulling mode) {
        if (mode != m_CullingMode) Wake();
        m_CullingMode = mode;
    }
    /// How far from its object, in world units, the pictures this animator moves may reach.
    float CullRadius() const { return m_CullRadius; }
    void SetCullRadius(float radius) { m_CullRadius = std::max(0.0f, radius); }
    /// Whether this frame's pose would be written with the camera showing `view` (none: no camera). The
    /// object counts where it is drawn, scenery trailing the camera included.
    bool Poses(const AnimatorView* view) const {
        return m_CullingMode == AnimatorCulling::AlwaysAnimate || !view ||
               (view->shows && view->Overlaps(gameObject().transform().DrawnPosition(view->centre.x), m_CullRadius));
    }

    void Describe(Fields& fields) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Writes every pose put off in frames nobody sees, as of the end of each one's last step, in creation
    /// order: what eager writing would have left. Marked transforms ask for it themselves when looked at.
    static void SettleOwedPoses();

    /// An animator as listed, with its order beside it so that a frame's pass copies the list without
    /// reading every animator.
    struct Listed {
        Animator* animator;
        std::uint64_t order;
    };
    /// The enabled animators on active objects, in creation order: what the animation service steps.
    static const std::vector<Listed>& Live();
    /// Counts animators leaving Live(): while it stands still, every animator once listed still is,
    /// and is still alive.
    static std::uint64_t Departures();
    /// Unique for the program's run, so that an animator made where a destroyed one was is told apart.
    std::uint64_t Order() const { return m_order; }
    /// Brings every resting animator's clock up to date and has each looked at again next frame: for
    /// fields written behind the setters' back (a script's set line), which a look notices.
    static void RouseAll();
    /// How many animators rest now.
    static std::size_t Resting();

private:
    friend class AnimationService;

    /// The frame's pass over the animators that are not resting, in creation order. An animator woken
    /// while the pass runs joins it if the pass has yet to reach it.
    struct Pass {
        std::vector<Listed> entries;
        std::size_t next = 0;
        std::uint64_t at = 0;  // order of the animator being stepped
        bool running = false;
    };
    static Pass& CurrentPass();
    /// Starts a frame's pass. A frame nobody sees records its steps for the resting; a drawn one first
    /// brings them up to date, since it looks at each (coming into view wakes one).
    static void BeginPass(bool drawn, double scaledStep, double unscaledStep);
    static void EndPass() { CurrentPass().running = false; }
    /// A sleeper that dozed through a frame nobody saw rests: its frames are no longer visited while
    /// frames go undrawn, and its clock is moved on when anything wakes it or a drawn frame comes, by
    /// the very sums its dozes would have made. Nothing else can wake it in such frames: the view is
    /// empty, and whatever changes its controller or parameters goes through a setter that wakes it.
    void Rest();
    /// Ends resting: with `replay`, moves the clock on by the frames it rested through; with `join`, a
    /// pass that has yet to reach it steps it.
    void Unrest(bool replay, bool join);
    void Wake() {
        if (m_resting) Unrest(true, true);
        m_asleep = false;
    }
    /// Whether the pass under way has this frame's step of it still to come.
    bool PassToCome() const;
    /// The clock as dozing every frame would have it.
    double ClockNow() const;

    struct Playback {
        int state = -1;
        double time = 0;  // seconds of clip time since the state was entered, not wrapped
        double pass = 0;  // the looping clip's pass `time` was last found in
    };
    /// The resolved target of one binding of the controller, and this frame's values for it.
    struct Target {
        // What every frame's write reads comes first.
        AnimatedBinding::Property property = AnimatedBinding::Property::Position;  // its binding's
        Ref<Transform> transform;
        Ref<GameObject> object;
        Ref<Component> tintOwner;
        Tintable* tint = nullptr;  // tintOwner seen as a Tintable
        Ref<SpriteRenderer> renderer;
        Ref<Sprite> heldSprite;
        std::array<float, 4> held{};  // the value when the running cross-fade began
        std::array<float, 4> from{};
        std::array<float, 4> to{};
        std::uint8_t fromChannels = 0;
        std::uint8_t toChannels = 0;
    };
    /// One curve of the bound controller: the key it was last found after, so that a frame usually
    /// finds its key by looking at the one it found last, and this sample's spot on it.
    struct CurveState {
        std::uint32_t hint = 0;
        AnimatorKeySpot spot;
    };
    using HeldLife = std::shared_ptr<Object::Life>;

    /// What a step does with its pose: writes it, puts it off until someone looks (a frame nobody sees),
    /// or skips it (culled out of view).
    enum class PoseMode : std::uint8_t { Write, Defer, Skip };
    /// One frame: advance, fire events, take a transition, and deal with the pose as `mode` says.
    void Step(float deltaTime, PoseMode mode = PoseMode::Write);
    /// Whether its pose may be put off: it writes only transforms (what the marks guard), none of them
    /// kept watched by the interface (which counts their changes as they happen).
    bool CanDefer() const { return m_transformsOnly; }
    /// Puts this step's pose off: marks its targets, joins the owing animators.
    void Defer(const AnimatorController& c);
    /// Writes the owed pose of the time it was owed at.
    void SettleOwn();
    /// A sleeping animator's frame, given the frame's times (never negative) and the view: true when
    /// it stayed asleep and only its clock moved, with the very sum a step makes; false when it must
    /// be stepped.
    bool Doze(double scaledDt, double unscaledDt, const AnimatorView* view) {
        if (!m_asleep) return false;
        const AnimatorController* c = m_Controller.Get();
        if (c != m_sleepFor || Poses(view) != m_sleepShown) {
            Wake();
            return false;
        }
        m_current.time += (m_sleepUnscaled ? unscaledDt : scaledDt) * m_sleepSpeed;
        return true;
    }
    /// After a step that ended in `state` without leaving it: sleeps if the next frames could change
    /// nothing but the clock.
    void MaySleep(const AnimatorController& c, const AnimatorState& state, bool posed);

    /// Makes room for what playing `c` needs, so that binding to it later allocates nothing.
    void Prepare(const AnimatorController& c);
    void Bind(const AnimatorController& c);
    void BindTargets(const AnimatorController& c);
    void EnsureValues(const AnimatorController& c);
    int FindParameter(const std::string& name, AnimatorParameterKind kind) const;
    /// The value of a parameter to set, made ready; none (and reported) if the name is wrong.
    AnimatorValue* Writable(const std::string& name, AnimatorParameterKind kind);
    AnimatorValue* Writable(AnimatorParameterId& parameter, AnimatorParameterKind kind);
    const AnimatorValue& ValueAt(int index) const;
    bool AlreadyReported(const std::string& name) const;
    /// Sets a parameter's value; one that changes (nothing reads the sign of a zero) wakes the animator.
    template <class T>
    void Store(T& value, T to) {
        const bool same = value == to;
        value = to;
        if (same) return;
        Wake();
        m_exitsClosed = false;
    }

    // `life` is taken only when an event is about to be called, sparing the frames without events a
    // reference count round trip; empty afterwards means no event ran.
    void Enter(const AnimatorController& c, int state, HeldLife& life);
    void FireEvents(const AnimatorController& c, const AnimationClip& clip, bool loop, double t0, double t1,
                    bool fromStart, HeldLife& life);
    void Invoke(const AnimatorController& c, const AnimationEvent& event,
                const std::shared_ptr<Object::Life>& life);
    void ReportEvent(const AnimatorController& c, const AnimationEvent& event, const std::string& problem);
    /// The operation by which a component of this kind takes the event, or none; found once per kind.
    static const OperationInfo* TakerOf(const TypeRegistry& registry, const AnimatorController& c,
                                        const AnimationEvent& event, const Component& component, int arity);
    double Speed(const AnimatorController& c, int state) const;
    double Normalized(const AnimatorController& c, int state, double time) const;
    int FindTransition(const AnimatorController& c, double t0, double t1) const;
    bool Allows(const AnimatorController& c, const AnimatorTransition& t, double n0, double n1) const;
    bool Holds(const AnimatorController& c, const AnimatorCondition& condition) const;
    void Take(const AnimatorController& c, int transition, HeldLife& life);
    void Hold(const AnimatorController& c);
    void Sample(const AnimatorController& c, Playback& playback, bool toSide);
    /// Writes the pose unless it is a still one already written; `Apply` writes it in any case.
    void Pose(const AnimatorController& c);
    /// Writes a pose skipped out of view as it was at `time` of the playing state, before a state change
    /// builds on it: what is left unanimated, and a cross-fade's start, are then as if it had been shown.
    void CatchUp(const AnimatorController& c, double time);
    void Apply(const AnimatorController& c);
    void ApplyDirect(const AnimatorController& c, const AnimationClip& clip, float time);
    void Write(const AnimatorController& c, Target& target, std::uint8_t channels,
               const std::array<float, 4>& value);

    // What a sleeping frame reads comes first, after the component's own flags: two cache lines.
    Ref<AnimatorController> m_Controller;
    AnimatorCulling m_CullingMode = AnimatorCulling::AlwaysAnimate;
    float m_CullRadius = 1;
    bool m_asleep = false;
    bool m_resting = false;        // see Rest
    bool m_sleepShown = false;     // it fell asleep with its pose shown (a still one) rather than culled
    bool m_sleepUnscaled = false;  // its controller runs on unscaled time
    double m_sleepSpeed = 0;       // its state's speed when it fell asleep: parameters wake it
    const AnimatorController* m_sleepFor = nullptr;  // the controller it fell asleep with
    Playback m_current;
    Ref<const AnimatorController> m_boundFor;   // the controller m_targets were made for

    Ref<const AnimatorController> m_valuesFor;  // the controller m_values were made for
    // Made as each copy wakes: recycled, as the copies of pick-ups come and go.
    template <class T>
    using List = std::vector<T, detail::PoolAllocator<T>>;
    List<AnimatorValue> m_values;
    List<Target> m_targets;
    List<bool> m_eventReported;
    List<CurveState> m_curves;  // clip after clip, from each clip's firstCurve
    mutable std::vector<std::string> m_reportedNames;
    Playback m_previous;  // the state being faded out
    bool m_fading = false;
    bool m_listed = false;
    bool m_stillPosed = false;  // the playing state's still pose is written
    bool m_poseOwed = false;    // a frame's pose was skipped out of view, or put off
    bool m_owing = false;       // its pose is put off, its targets marked, and it is among the owing
    bool m_transformsOnly = false;  // the bound controller animates transforms only
    double m_owedAt = 0;        // the state time of the pose put off
    // The pose put off is the last mix of a cross-fade that ended since: what mixed it.
    struct OwedFade {
        Playback previous;
        double fadeTime = 0;
    };
    OwedFade m_owedFade;
    bool m_owedFading = false;
    std::uint64_t m_restingSince = 0;  // the frame of the recorded steps its clock is up to
    // The last look for a way out of the playing state found none, and only a parameter can open one.
    bool m_exitsClosed = false;
    double m_fadeTime = 0;
    double m_fadeDuration = 0;
    std::uint32_t m_generation = 0;  // counts state entries, so that an event's jump is noticed
    // The state time of the playing clip's next event, for the entry m_nextEventGeneration counts.
    std::uint32_t m_nextEventGeneration = 0;
    bool m_nextEventValid = false;
    double m_nextEventAt = 0;
    std::uint64_t m_order;
};

}  // namespace platform
