#include "platform/anim/animator.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <sstream>

#include "platform/anim/frame_steps.hpp"
#include "platform/core/log.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/sprite.hpp"
#include "platform/render/tintable.hpp"

namespace platform {
namespace {

std::vector<Animator::Listed>& LiveList() {
    static std::vector<Animator::Listed> live;
    return live;
}

/// The animators whose poses are put off, in creation order.
std::vector<Animator*>& OwingList() {
    static std::vector<Animator*> owing;
    return owing;
}
bool g_settling = false;

FrameSteps& RestSteps() {
    static FrameSteps steps;
    return steps;
}
std::size_t g_resting = 0;
/// Frames recorded before the resting are all brought up to date, so the record stays short whatever
/// the clock does.
constexpr std::size_t kMaxStepRuns = 1024;

std::uint64_t g_nextOrder = 0;
std::uint64_t g_departures = 0;

/// The listed animators that are not resting, in creation order: what a frame's pass starts from.
std::vector<Animator::Listed>& AwakeList() {
    static std::vector<Animator::Listed> awake;
    return awake;
}

void InsertByOrder(std::vector<Animator::Listed>& list, Animator::Listed entry) {
    list.insert(std::upper_bound(list.begin(), list.end(), entry.order,
                                 [](std::uint64_t order, const Animator::Listed& l) { return order < l.order; }),
                entry);
}

void Unlist(const Animator* animator) {
    std::erase_if(LiveList(), [animator](const Animator::Listed& l) { return l.animator == animator; });
    std::erase_if(AwakeList(), [animator](const Animator::Listed& l) { return l.animator == animator; });
    ++g_departures;
}

/// A frame longer than this many passes of a looping clip fires its events only for the last ones:
/// a stall must not turn into a burst of footsteps.
constexpr long long kMaxPassesPerStep = 16;

const char* KindName(AnimatorParameterKind kind) {
    switch (kind) {
        case AnimatorParameterKind::Float:
            return "float";
        case AnimatorParameterKind::Int:
            return "int";
        case AnimatorParameterKind::Bool:
            return "bool";
        case AnimatorParameterKind::Trigger:
            return "trigger";
    }
    return "?";
}

std::string Seconds(float t) {
    std::ostringstream out;
    out << t << " s";
    return out.str();
}

/// The clip's own time at `time` of its state. `pass` is the looping clip's pass last found (any value
/// is safe): a frame is nearly always in that pass or the next, which spares Remainder's division.
float ClipTime(const AnimationClip& clip, bool loop, double time, double& pass) {
    const double length = clip.length;
    if (length <= 0) return 0;
    if (!loop) return static_cast<float>(std::min(time, length));
    // Most frames of a long loop are in its first pass: Remainder would answer the same.
    if (time >= 0 && time < length) return static_cast<float>(time);
    // A float length times a whole pass below 2^29 is exact, so time minus it is exact too whenever it
    // lies in [0, length): the very remainder Remainder finds. Outside, rounding keeps it outside.
    if (pass > 0 && pass < 0x1p29) {
        double r = time - pass * length;
        if (r >= length) {
            pass += 1;
            r = time - pass * length;
        }
        if (r >= 0 && r < length) return static_cast<float>(r);
    }
    const double r = Mathf::Remainder(time, length);
    pass = (time - r) / length;
    return static_cast<float>(r);
}

/// Where a curve is at `time`: between keys a and b (the same key before the first and after the
/// last), `f` of the way. `hint` is the key it was last found after; any value is safe, a good one
/// saves the search.
// Inlined into the per-curve loops: it runs for every curve of every animator, every frame.
[[gnu::always_inline]] inline AnimatorKeySpot Locate(const AnimationCurve& curve, float time, std::uint32_t& hint) {
    const auto& keys = curve.keys;
    const std::size_t last = keys.size() - 1;
    if (time >= keys[last].time)
        return {static_cast<std::uint32_t>(last), static_cast<std::uint32_t>(last), 0};
    if (!(time > keys.front().time)) return {0, 0, 0};
    // From here keys[0].time < time < keys[last].time. The key wanted is the last one at or before
    // `time` (ties go to the later key), as a search from the start would find.
    std::size_t i = hint < last ? hint : 0;
    if (keys[i].time > time) i = 0;  // time went back: a loop's wrap, or another state
    if (keys[i + 1].time <= time) {
        ++i;
        // i + 1 < last here, so one more key can be looked at before searching.
        if (keys[i + 1].time <= time) {
            const auto next =
                std::upper_bound(keys.begin() + static_cast<std::ptrdiff_t>(i) + 2, keys.end(), time,
                                 [](float t, const AnimationKey& k) { return t < k.time; });
            i = static_cast<std::size_t>(next - keys.begin()) - 1;
        }
    }
    hint = static_cast<std::uint32_t>(i);
    const float a = keys[i].time;
    return {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 1),
            (time - a) / (keys[i + 1].time - a)};
}

void Evaluate(const AnimationCurve& curve, const AnimatorKeySpot& spot, std::array<float, 4>& out) {
    const AnimationKey& a = curve.keys[spot.a];
    const AnimationKey& b = curve.keys[spot.b];
    const float f = curve.step ? 0.0f : spot.f;
    for (std::size_t ch = 0; ch < 4; ++ch) {
        if (curve.channels & (1u << ch)) out[ch] = a.value[ch] + (b.value[ch] - a.value[ch]) * f;
    }
}

/// `now` with the channels driven replaced: made whole at once, since a vector patched field by field
/// in memory and then read back stalls the store.
[[gnu::always_inline]] inline Vector3 Driven(Vector3 now, std::uint8_t channels, const std::array<float, 4>& v) {
    return {(channels & 1) ? v[0] : now.x, (channels & 2) ? v[1] : now.y, now.z};
}

// The transform leaves itself untouched by a write that changes nothing.
[[gnu::always_inline]] inline void WritePosition(Transform* tr, std::uint8_t channels, const std::array<float, 4>& v) {
    if (tr) tr->SetLocalPosition(Driven(tr->LocalPosition(), channels, v));
}

[[gnu::always_inline]] inline void WriteScale(Transform* tr, std::uint8_t channels, const std::array<float, 4>& v) {
    if (tr) tr->SetLocalScale(Driven(tr->LocalScale(), channels, v));
}

[[gnu::always_inline]] inline void WriteRotation(Transform* tr, const std::array<float, 4>& v) {
    if (tr) tr->SetLocalRotation(v[0]);
}

}  // namespace

Animator::Animator() : m_order(g_nextOrder++) {}

Animator::~Animator() {
    if (m_resting) Unrest(false, false);
    if (m_listed) Unlist(this);
    if (m_owing) {
        std::erase(OwingList(), this);
        for (Target& t : m_targets)
            if (Transform* tr = t.transform.Get()) tr->ClearOwedPose();
    }
}

std::uint64_t Animator::Departures() {
    return g_departures;
}

const std::vector<Animator::Listed>& Animator::Live() {
    return LiveList();
}

void FieldTraits<AnimatorCulling>::Read(AnimatorCulling& field, const Json& value, ReferenceResolver&) {
    if (value == "always") field = AnimatorCulling::AlwaysAnimate;
    else if (value == "inView") field = AnimatorCulling::PoseInView;
    else throw FieldError("expected " + Kind());
}

Json FieldTraits<AnimatorCulling>::Write(const AnimatorCulling& field) {
    return field == AnimatorCulling::PoseInView ? "inView" : "always";
}

void Animator::Describe(Fields& f) {
    Component::Describe(f);
    f.Field("m_Controller", m_Controller);
    f.Field("m_CullingMode", m_CullingMode);
    f.Field("m_CullRadius", m_CullRadius, Limits{0, 1e4});
    f.Operation("SetTrigger", static_cast<void (Animator::*)(const std::string&)>(&Animator::SetTrigger));
    f.Operation("ResetTrigger", static_cast<void (Animator::*)(const std::string&)>(&Animator::ResetTrigger));
    f.Operation("SetBool", static_cast<void (Animator::*)(const std::string&, bool)>(&Animator::SetBool));
    f.Operation("SetFloat", static_cast<void (Animator::*)(const std::string&, float)>(&Animator::SetFloat));
    f.Operation("SetInteger", &Animator::SetInteger);
    f.Operation("Play", &Animator::Play);
}

// A copy wakes with its controller set: its storage is made now, with the copy, rather than in the
// middle of its first frame.
void Animator::Awake() {
    if (const AnimatorController* c = m_Controller.Get()) Prepare(*c);
}

void Animator::OnEnable() {
    m_stillPosed = false;  // what it wrote may have been changed while it was off
    Wake();
    if (m_listed) return;
    InsertByOrder(LiveList(), Listed{this, m_order});
    InsertByOrder(AwakeList(), Listed{this, m_order});
    m_listed = true;
}

void Animator::OnDisable() {
    if (m_owing) SettleOwedPoses();  // what it stops at is what eager writing left
    if (m_resting) Unrest(true, false);  // it carries on from there when enabled again
    Wake();
    if (m_listed) Unlist(this);
    m_listed = false;
}

void Animator::OnDestroy() {
    if (m_resting) Unrest(false, false);  // its clock is never read again
    OnDisable();
}

// ---- Resting ----

Animator::Pass& Animator::CurrentPass() {
    static Pass pass;
    return pass;
}

void Animator::BeginPass(bool drawn, double scaledStep, double unscaledStep) {
    FrameSteps& steps = RestSteps();
    if (g_resting > 0 && (drawn || steps.Runs() >= kMaxStepRuns)) RouseAll();
    if (g_resting == 0) steps.Clear();
    if (!drawn) steps.Record(scaledStep, unscaledStep);
    Pass& pass = CurrentPass();
    const auto& awake = AwakeList();
    // Room grows as a push would grow it, not to the exact count of each frame that sets a new high.
    if (pass.entries.capacity() < awake.size()) pass.entries.reserve(2 * awake.size());
    pass.entries.assign(awake.begin(), awake.end());
    pass.next = 0;
    pass.running = true;
}

std::size_t Animator::Resting() {
    return g_resting;
}

void Animator::RouseAll() {
    if (g_resting == 0) return;
    for (const Listed& l : LiveList())
        if (l.animator->m_resting) l.animator->Unrest(true, false);
}

void Animator::Rest() {
    auto& awake = AwakeList();
    const auto at = std::lower_bound(awake.begin(), awake.end(), m_order,
                                     [](const Listed& l, std::uint64_t order) { return l.order < order; });
    if (at == awake.end() || at->animator != this) return;
    awake.erase(at);
    m_resting = true;
    ++g_resting;
    m_restingSince = RestSteps().Frames();  // its doze of this frame is done
}

bool Animator::PassToCome() const {
    const Pass& pass = CurrentPass();
    return pass.running && m_order > pass.at && RestSteps().Frames() > m_restingSince;
}

double Animator::ClockNow() const {
    if (!m_resting) return m_current.time;
    double time = m_current.time;
    RestSteps().Replay(time, m_sleepUnscaled, m_sleepSpeed, m_restingSince, RestSteps().Frames() - (PassToCome() ? 1 : 0));
    return time;
}

void Animator::Unrest(bool replay, bool join) {
    const bool toCome = PassToCome();
    if (replay) m_current.time = ClockNow();
    m_resting = false;
    --g_resting;
    if (m_listed) InsertByOrder(AwakeList(), Listed{this, m_order});
    if (!replay) return;
    // A pass under way that has yet to reach it steps it this frame, as it would have dozed it.
    Pass& pass = CurrentPass();
    if (toCome && join && m_listed) {
        const auto from = pass.entries.begin() + static_cast<std::ptrdiff_t>(pass.next);
        pass.entries.insert(std::upper_bound(from, pass.entries.end(), m_order,
                                             [](std::uint64_t order, const Listed& l) { return order < l.order; }),
                            Listed{this, m_order});
    }
}

// ---- Parameters ----

bool Animator::AlreadyReported(const std::string& name) const {
    if (std::find(m_reportedNames.begin(), m_reportedNames.end(), name) != m_reportedNames.end()) return true;
    m_reportedNames.push_back(name);
    return false;
}

int Animator::FindParameter(const std::string& name, AnimatorParameterKind kind) const {
    const AnimatorController* c = m_Controller.Get();
    if (!c) {
        if (!AlreadyReported(name))
            Log("Animator on '" + DisplayName() + "' has no controller: the parameter '" + name +
                "' is ignored");
        return -1;
    }
    const auto& parameters = c->Parameters();
    const int index = c->FindParameter(name);
    if (index < 0) {
        if (!AlreadyReported(name))
            Log("Animator on '" + DisplayName() + "': " + c->DisplayName() + " has no parameter '" + name +
                "'");
        return -1;
    }
    const AnimatorParameterKind actual = parameters[static_cast<std::size_t>(index)].kind;
    if (actual != kind) {
        if (!AlreadyReported(name))
            Log("Animator on '" + DisplayName() + "': '" + name + "' of " + c->DisplayName() + " is a " +
                KindName(actual) + " parameter, not a " + KindName(kind));
        return -1;
    }
    return index;
}

void Animator::EnsureValues(const AnimatorController& c) {
    if (m_valuesFor.Get() == &c) return;
    m_values.clear();
    for (const auto& p : c.Parameters()) m_values.push_back(p.initial);
    m_valuesFor = &c;
    Wake();
    m_exitsClosed = false;
}

const AnimatorValue& Animator::ValueAt(int index) const {
    const AnimatorController* c = m_Controller.Get();
    const auto i = static_cast<std::size_t>(index);
    return m_valuesFor.Get() == c ? m_values[i] : c->Parameters()[i].initial;
}

AnimatorValue* Animator::Writable(const std::string& name, AnimatorParameterKind kind) {
    // The usual case, values made and the name right, asks the controller reference once.
    if (const AnimatorController* c = m_Controller.Get(); c && m_valuesFor.Get() == c) {
        const int i = c->FindParameter(name);
        if (i >= 0 && c->Parameters()[static_cast<std::size_t>(i)].kind == kind)
            return &m_values[static_cast<std::size_t>(i)];
    }
    const int i = FindParameter(name, kind);  // reports what is wrong, once
    if (i < 0) return nullptr;
    EnsureValues(*m_Controller);
    return &m_values[static_cast<std::size_t>(i)];
}

AnimatorValue* Animator::Writable(AnimatorParameterId& parameter, AnimatorParameterKind kind) {
    const AnimatorController* c = m_Controller.Get();
    if (c && parameter.m_for.Get() == c && m_valuesFor.Get() == c)
        return &m_values[static_cast<std::size_t>(parameter.m_index)];
    AnimatorValue* value = Writable(parameter.m_name, kind);
    // A wrong name is not remembered, so that it is reported once and then stays quiet.
    if (value) {
        parameter.m_for = c;
        parameter.m_index = static_cast<int>(value - m_values.data());
    }
    return value;
}

// A write that changes a value wakes the animator: a transition's condition or its speed may read it.
void Animator::SetFloat(AnimatorParameterId& parameter, float value) {
    if (AnimatorValue* v = Writable(parameter, AnimatorParameterKind::Float)) Store(v->number, value);
}

void Animator::SetBool(AnimatorParameterId& parameter, bool value) {
    if (AnimatorValue* v = Writable(parameter, AnimatorParameterKind::Bool)) Store(v->flag, value);
}

void Animator::SetTrigger(AnimatorParameterId& parameter) {
    if (AnimatorValue* v = Writable(parameter, AnimatorParameterKind::Trigger)) Store(v->flag, true);
}

void Animator::ResetTrigger(AnimatorParameterId& parameter) {
    if (AnimatorValue* v = Writable(parameter, AnimatorParameterKind::Trigger)) Store(v->flag, false);
}

void Animator::SetFloat(const std::string& name, float value) {
    if (AnimatorValue* v = Writable(name, AnimatorParameterKind::Float)) Store(v->number, value);
}

void Animator::SetInteger(const std::string& name, int value) {
    if (AnimatorValue* v = Writable(name, AnimatorParameterKind::Int)) Store(v->integer, value);
}

void Animator::SetBool(const std::string& name, bool value) {
    if (AnimatorValue* v = Writable(name, AnimatorParameterKind::Bool)) Store(v->flag, value);
}

void Animator::SetTrigger(const std::string& name) {
    if (AnimatorValue* v = Writable(name, AnimatorParameterKind::Trigger)) Store(v->flag, true);
}

void Animator::ResetTrigger(const std::string& name) {
    if (AnimatorValue* v = Writable(name, AnimatorParameterKind::Trigger)) Store(v->flag, false);
}

float Animator::GetFloat(const std::string& name) const {
    const int i = FindParameter(name, AnimatorParameterKind::Float);
    return i < 0 ? 0.0f : ValueAt(i).number;
}

int Animator::GetInteger(const std::string& name) const {
    const int i = FindParameter(name, AnimatorParameterKind::Int);
    return i < 0 ? 0 : ValueAt(i).integer;
}

bool Animator::GetBool(const std::string& name) const {
    const int i = FindParameter(name, AnimatorParameterKind::Bool);
    return i >= 0 && ValueAt(i).flag;
}

bool Animator::GetTrigger(const std::string& name) const {
    const int i = FindParameter(name, AnimatorParameterKind::Trigger);
    return i >= 0 && ValueAt(i).flag;
}

// ---- States ----

const std::string& Animator::CurrentState() const {
    static const std::string none;
    const AnimatorController* c = m_boundFor.Get();
    if (!c || c != m_Controller.Get() || m_current.state < 0) return none;
    return c->States()[static_cast<std::size_t>(m_current.state)].name;
}

float Animator::NormalizedTime() const {
    const AnimatorController* c = m_boundFor.Get();
    if (!c || c != m_Controller.Get() || m_current.state < 0) return 0;
    return static_cast<float>(Normalized(*c, m_current.state, ClockNow()));
}

void Animator::Play(const std::string& state) {
    const AnimatorController* c = m_Controller.Get();
    if (!c) {
        Log("Animator on '" + DisplayName() + "' has no controller: Play('" + state + "') is ignored");
        return;
    }
    const int index = c->FindState(state);
    if (index < 0) {
        Log("Animator on '" + DisplayName() + "': " + c->DisplayName() + " has no state '" + state + "'");
        return;
    }
    Wake();  // a resting clock is brought up to date before it is read
    if (m_boundFor.Get() != c) Bind(*c);
    CatchUp(*c, m_current.time);
    m_fading = false;
    HeldLife life;
    Enter(*c, index, life);
}

void Animator::Rebind() {
    const AnimatorController* c = m_boundFor.Get();
    if (!c || c != m_Controller.Get()) return;  // the next step binds afresh anyway
    if (m_owing) SettleOwedPoses();
    m_stillPosed = false;
    Wake();
    BindTargets(*c);
    c->ResolveSprites(scene());
}

void Animator::Prepare(const AnimatorController& c) {
    EnsureValues(c);
    m_eventReported.assign(static_cast<std::size_t>(c.EventCount()), false);
    std::size_t curves = 0;
    for (const AnimationClip& clip : c.Clips()) curves += clip.curves.size();
    m_curves.assign(curves, CurveState{});
    m_targets.reserve(c.Bindings().size());
}

void Animator::Bind(const AnimatorController& c) {
    if (m_owing) SettleOwedPoses();  // with the targets it was put off for
    Wake();
    Prepare(c);
    m_boundFor = &c;
    m_current = {};
    m_previous = {};
    m_fading = false;
    m_stillPosed = false;
    m_poseOwed = false;
    m_exitsClosed = false;
    BindTargets(c);
    c.ResolveSprites(scene());
}

void Animator::BindTargets(const AnimatorController& c) {
    using Property = AnimatedBinding::Property;
    const auto& bindings = c.Bindings();
    m_targets.assign(bindings.size(), Target{});
    m_transformsOnly = std::all_of(bindings.begin(), bindings.end(), [](const AnimatedBinding& b) {
        return b.property == Property::Position || b.property == Property::Scale || b.property == Property::Rotation;
    });
    // Made only for a message: a binding that finds everything allocates nothing.
    auto prefix = [&] { return "Animator on '" + DisplayName() + "': " + c.DisplayName() + ": "; };
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const AnimatedBinding& b = bindings[i];
        Target& t = m_targets[i];
        t.property = b.property;
        Transform* found = b.path.empty() ? &transform() : transform().Find(b.path);
        if (!found) {
            bool told = false;
            for (std::size_t k = 0; k < i; ++k) told = told || bindings[k].path == b.path;
            if (!told)
                Log(prefix() + "there is no object '" + b.path + "' under '" + DisplayName() + "' to animate");
            continue;
        }
        GameObject& object = found->gameObject();
        switch (b.property) {
            case Property::Position:
            case Property::Scale:
            case Property::Rotation:
                t.transform = found;
                break;
            case Property::Active:
                t.object = &object;
                break;
            case Property::Color:
                for (const auto& component : object.Components()) {
                    if (auto* tint = dynamic_cast<Tintable*>(component.get())) {
                        t.tint = tint;
                        t.tintOwner = component.get();
                        break;
                    }
                }
                if (!t.tint)
                    Log(prefix() + "'" + object.Name() + "' has no component with a colour to animate");
                break;
            case Property::Sprite:
                t.renderer = object.GetComponent<SpriteRenderer>();
                if (!t.renderer) Log(prefix() + "'" + object.Name() + "' has no SpriteRenderer to animate");
                break;
        }
    }
}

// ---- One frame ----

void Animator::Step(float deltaTime, PoseMode mode) {
    const AnimatorController* c = m_Controller.Get();
    if (!c || c->States().empty()) return;
    if (m_boundFor.Get() != c) Bind(*c);
    const double dt = std::max(0.0f, deltaTime);
    // An event may disable this animator, swap its controller, or end it; then this frame ends too.
    // Without an event run (life still empty) none of that can have happened.
    HeldLife life;
    auto stopped = [&] { return life && (!life->alive || !IsActiveAndEnabled() || m_Controller.Get() != c); };

    if (m_current.state < 0) {
        Enter(*c, c->DefaultState(), life);
        if (stopped()) return;
    }
    const std::uint32_t generation = m_generation;
    const int state = m_current.state;
    const AnimatorState& s = c->States()[static_cast<std::size_t>(state)];
    const double t0 = m_current.time;
    m_current.time += dt * Speed(*c, state);
    if (s.clip >= 0) {
        if (const AnimationClip& clip = c->Clips()[static_cast<std::size_t>(s.clip)]; !clip.events.empty()) {
            FireEvents(*c, clip, s.loop, t0, m_current.time, false, life);
            if (stopped()) {
                // An event that only switched the animator off (a page calling "Opened" at the end of
                // its opening) leaves the pose of the time it fired at, not of the frame before: a page
                // left at 94 % would stay see-through for good. A hidden or swapped one writes nothing.
                if (life->alive && gameObject().ActiveInHierarchy() && m_Controller.Get() == c &&
                    m_generation == generation) {
                    if (mode != PoseMode::Skip) Pose(*c);
                    else m_poseOwed = true;
                }
                return;
            }
        }
    }
    const bool jumped = m_generation != generation;  // an event called Play
    if (m_fading && !jumped) {
        // A pose put off in the cross-fade's last mixed frame is what the cross-fade leaves on what only
        // the state left animates: written now, before its clocks move on. When the state playing now
        // animates all of that too, its next pose hides the mix; until then the mix stays owed, kept.
        if (m_owing && m_fadeTime + dt >= m_fadeDuration) {
            if (s.clip >= 0 && !c->Clips()[static_cast<std::size_t>(s.clip)].still &&
                c->Covers(s.clip, c->States()[static_cast<std::size_t>(m_previous.state)].clip)) {
                m_owedFade = {m_previous, m_fadeTime};
                m_owedFading = true;
            } else {
                SettleOwedPoses();
            }
        }
        m_previous.time += dt * Speed(*c, m_previous.state);
        m_fadeTime += dt;
        if (m_fadeTime >= m_fadeDuration) m_fading = false;
    }
    const bool mayLeave = !s.transitions.empty() || !c->AnyStateTransitions().empty();
    bool left = false;
    if (!jumped && !m_fading && mayLeave && !m_exitsClosed) {
        if (const int transition = FindTransition(*c, t0, m_current.time); transition >= 0) {
            CatchUp(*c, t0);  // the pose of the frame before, as one shown all along would have it
            Take(*c, transition, life);
            if (stopped()) return;
            left = true;
        } else {
            m_exitsClosed = s.leavesByParameters;
        }
    }
    switch (mode) {
        case PoseMode::Write:
            Pose(*c);
            break;
        case PoseMode::Defer:
            Defer(*c);
            break;
        case PoseMode::Skip:
            m_poseOwed = true;
            break;
    }
    // A state just entered has not been asked for its transitions yet.
    if (!jumped && !left) MaySleep(*c, s, mode != PoseMode::Skip);
}

void Animator::MaySleep(const AnimatorController& c, const AnimatorState& state, bool posed) {
    if (m_fading || !state.leavesByParameters || (posed && !m_stillPosed)) return;
    if (state.clip >= 0) {
        // Events fire in (time before, time now]: a clip that does not loop is done with them once its
        // time has reached the last.
        const AnimationClip& clip = c.Clips()[static_cast<std::size_t>(state.clip)];
        if (!clip.events.empty() &&
            ((state.loop && clip.length > 0) || m_current.time < clip.events.back().time))
            return;
    }
    m_asleep = true;
    m_sleepFor = &c;
    m_sleepShown = posed;
    m_sleepUnscaled = c.UnscaledTime();
    m_sleepSpeed = Speed(c, m_current.state);
}

void Animator::Enter(const AnimatorController& c, int state, HeldLife& life) {
    Wake();
    m_current = {state, 0.0};
    ++m_generation;
    m_stillPosed = false;
    m_exitsClosed = false;
    const AnimatorState& s = c.States()[static_cast<std::size_t>(state)];
    if (s.clip >= 0) FireEvents(c, c.Clips()[static_cast<std::size_t>(s.clip)], s.loop, 0.0, 0.0, true, life);
}

double Animator::Speed(const AnimatorController& c, int state) const {
    const AnimatorState& s = c.States()[static_cast<std::size_t>(state)];
    double speed = s.speed;
    if (s.speedParameter >= 0)
        speed *= std::max(0.0f, m_values[static_cast<std::size_t>(s.speedParameter)].number);
    return speed;
}

double Animator::Normalized(const AnimatorController& c, int state, double time) const {
    const AnimatorState& s = c.States()[static_cast<std::size_t>(state)];
    if (s.clip < 0) return 1;
    const double length = c.Clips()[static_cast<std::size_t>(s.clip)].length;
    return length > 0 ? time / length : 1;
}

void Animator::FireEvents(const AnimatorController& c, const AnimationClip& clip, bool loop, double t0,
                          double t1, bool fromStart, HeldLife& life) {
    if (clip.events.empty()) return;
    const std::uint32_t generation = m_generation;
    // A frame that ends before the next event of the state's clip fires nothing: one comparison.
    if (!fromStart && m_nextEventValid && m_nextEventGeneration == generation && t1 < m_nextEventAt) return;
    m_nextEventValid = false;
    const double length = clip.length;
    long long first = 0;
    long long last = 0;
    if (loop && length > 0) {
        // Clamped before the conversion: a huge speed can carry the time past what a count can hold.
        const auto pass = [length](double t) {
            const double n = std::floor(t / length);
            return n == n ? static_cast<long long>(std::clamp(n, -4e18, 4e18)) : 0LL;
        };
        first = pass(t0);
        last = pass(t1);
        first = std::max(first, last - kMaxPassesPerStep + 1);
    }
    // Windows (t0, t1] of successive frames meet end to end, so each pass of an event is in exactly one.
    for (long long pass = first; pass <= last; ++pass) {
        for (const AnimationEvent& e : clip.events) {
            const double at = static_cast<double>(pass) * length + e.time;
            if (at > t1) break;
            if (fromStart ? at < t0 : at <= t0) continue;
            if (!life) life = LifeToken();
            Invoke(c, e, life);
            if (!life->alive || m_generation != generation || m_Controller.Get() != &c) return;
        }
    }
    // The first event after t1, as the scan of a later frame, which starts at t1's pass, would find it.
    // Time only goes on within a state entry, so every frame until then fires nothing.
    if (loop && length > 0) {
        for (long long pass = last; pass <= last + 1 && !m_nextEventValid; ++pass) {
            for (const AnimationEvent& e : clip.events) {
                const double at = static_cast<double>(pass) * length + e.time;
                if (at > t1) {
                    m_nextEventAt = at;
                    m_nextEventValid = true;
                    break;
                }
            }
        }
    } else {
        m_nextEventAt = std::numeric_limits<double>::infinity();
        for (const AnimationEvent& e : clip.events) {
            if (e.time > t1) {
                m_nextEventAt = e.time;
                break;
            }
        }
        m_nextEventValid = true;
    }
    m_nextEventGeneration = generation;
}

void Animator::Invoke(const AnimatorController& c, const AnimationEvent& event,
                      const std::shared_ptr<Object::Life>& life) {
    const TypeRegistry& registry = TypeRegistry::Global();
    const Variant* argument = event.argument ? &*event.argument : nullptr;
    const std::span<const Variant> args(argument, argument ? 1 : 0);
    GameObject& owner = gameObject();
    bool found = false;
    // Indexing: an operation may add components to the object.
    for (std::size_t i = 0; i < owner.Components().size(); ++i) {
        Component& component = *owner.Components()[i];
        const OperationInfo* op = TakerOf(registry, c, event, component, static_cast<int>(args.size()));
        if (!op) continue;
        found = true;
        std::string error;
        if (!op->invoke(*op, component, args, error)) ReportEvent(c, event, error);
        if (!life->alive) return;
    }
    if (!found)
        ReportEvent(c, event, "no component of '" + owner.Name() + "' has the operation " + event.operation);
}

const OperationInfo* Animator::TakerOf(const TypeRegistry& registry, const AnimatorController& c,
                                       const AnimationEvent& event, const Component& component, int arity) {
    AnimationEventTakers& takers = c.TakersOf(event.id);
    const std::type_info& type = typeid(component);
    // The same kind nearly always has the very same type_info: names are compared only when none has.
    for (std::uint8_t k = 0; k < takers.count; ++k) {
        const AnimationEventTakers::Taker& taker = takers.kinds[k];
        if (taker.type == &type) return taker.takes ? &taker.operation : nullptr;
    }
    for (std::uint8_t k = 0; k < takers.count; ++k) {
        const AnimationEventTakers::Taker& taker = takers.kinds[k];
        if (*taker.type == type) return taker.takes ? &taker.operation : nullptr;
    }
    const TypeInfo* info = registry.FindFor(component);
    if (!info) return nullptr;  // not known yet: asked again, in case it is registered later
    // The one of the argument's count first, as the registry's own Invoke picks it.
    const OperationInfo* op = info->FindOperation(event.operation, arity);
    if (!op) op = info->FindOperation(event.operation);
    // An event's argument is fixed, so its count is too: the kind's answer holds for good.
    if (takers.count < takers.kinds.size()) {
        AnimationEventTakers::Taker& taker = takers.kinds[takers.count++];
        taker.type = &type;
        taker.takes = op != nullptr;
        if (op) taker.operation = *op;
        return op ? &taker.operation : nullptr;
    }
    return op;
}

void Animator::ReportEvent(const AnimatorController& c, const AnimationEvent& event,
                           const std::string& problem) {
    const auto id = static_cast<std::size_t>(event.id);
    if (id >= m_eventReported.size() || m_eventReported[id]) return;
    m_eventReported[id] = true;
    Log("Animator on '" + DisplayName() + "': " + c.DisplayName() + ": the event " + event.operation +
        " at " + Seconds(event.time) + ": " + problem);
}

// ---- Transitions ----

int Animator::FindTransition(const AnimatorController& c, double t0, double t1) const {
    const int state = m_current.state;
    const auto& own = c.States()[static_cast<std::size_t>(state)].transitions;
    if (own.empty() && c.AnyStateTransitions().empty()) return -1;
    const double n0 = Normalized(c, state, t0);
    const double n1 = Normalized(c, state, t1);
    for (int i : c.AnyStateTransitions()) {
        const AnimatorTransition& t = c.Transitions()[static_cast<std::size_t>(i)];
        if (t.to != state && Allows(c, t, n0, n1)) return i;
    }
    for (int i : own) {
        if (Allows(c, c.Transitions()[static_cast<std::size_t>(i)], n0, n1)) return i;
    }
    return -1;
}

bool Animator::Allows(const AnimatorController& c, const AnimatorTransition& t, double n0, double n1) const {
    if (t.hasExitTime) {
        const double exit = t.exitTime;
        if (n1 < exit) return false;
        if (c.States()[static_cast<std::size_t>(m_current.state)].loop) {
            // Only in the frame that passes exit, exit + 1, ...: the latest such point must be new.
            const double passed = exit + std::floor(n1 - exit);
            if (passed <= n0) return false;
        }
    }
    for (const AnimatorCondition& condition : t.conditions)
        if (!Holds(c, condition)) return false;
    return true;
}

bool Animator::Holds(const AnimatorController& c, const AnimatorCondition& condition) const {
    using Test = AnimatorCondition::Test;
    const auto p = static_cast<std::size_t>(condition.parameter);
    const AnimatorValue& v = m_values[p];
    const bool isInt = c.Parameters()[p].kind == AnimatorParameterKind::Int;
    switch (condition.test) {
        case Test::Greater:
            return isInt ? v.integer > condition.integer : v.number > condition.number;
        case Test::Less:
            return isInt ? v.integer < condition.integer : v.number < condition.number;
        case Test::Equals:
            return v.integer == condition.integer;
        case Test::NotEquals:
            return v.integer != condition.integer;
        case Test::IsTrue:
        case Test::TriggerSet:
            return v.flag;
        case Test::IsFalse:
            return !v.flag;
    }
    return false;
}

void Animator::Take(const AnimatorController& c, int transition, HeldLife& life) {
    const AnimatorTransition& t = c.Transitions()[static_cast<std::size_t>(transition)];
    for (const AnimatorCondition& condition : t.conditions) {
        if (condition.test == AnimatorCondition::Test::TriggerSet)
            m_values[static_cast<std::size_t>(condition.parameter)].flag = false;
    }
    m_fading = t.duration > 0;
    if (m_fading) {
        m_previous = m_current;
        m_fadeTime = 0;
        m_fadeDuration = t.duration;
        Hold(c);
    }
    Enter(c, t.to, life);
}

// ---- The pose ----

void Animator::Hold(const AnimatorController& c) {
    using Property = AnimatedBinding::Property;
    for (std::size_t i = 0; i < m_targets.size(); ++i) {
        Target& t = m_targets[i];
        switch (c.Bindings()[i].property) {
            case Property::Position:
                if (const Transform* tr = t.transform.Get())
                    t.held = {tr->LocalPosition().x, tr->LocalPosition().y, 0, 0};
                break;
            case Property::Scale:
                if (const Transform* tr = t.transform.Get())
                    t.held = {tr->LocalScale().x, tr->LocalScale().y, 0, 0};
                break;
            case Property::Rotation:
                if (const Transform* tr = t.transform.Get()) t.held[0] = tr->LocalRotation();
                break;
            case Property::Color:
                if (t.tintOwner) {
                    const Color col = t.tint->GetColor();
                    t.held = {col.r, col.g, col.b, col.a};
                }
                break;
            case Property::Sprite:
                t.held[0] = -1;  // the held sprite itself
                t.heldSprite = t.renderer ? t.renderer->GetSprite() : nullptr;
                break;
            case Property::Active:
                t.held[0] = t.object && t.object->ActiveSelf() ? 1.0f : 0.0f;
                break;
        }
    }
}

void Animator::Sample(const AnimatorController& c, Playback& playback, bool toSide) {
    const AnimatorState& s = c.States()[static_cast<std::size_t>(playback.state)];
    if (s.clip < 0) return;
    const AnimationClip& clip = c.Clips()[static_cast<std::size_t>(s.clip)];
    const float time = ClipTime(clip, s.loop, playback.time, playback.pass);
    CurveState* states = m_curves.data() + clip.firstCurve;
    for (std::size_t i = 0; i < clip.curves.size(); ++i) {
        const AnimationCurve& curve = clip.curves[i];
        AnimatorKeySpot& spot = states[i].spot;
        spot = curve.sameTimesAs < 0 ? Locate(curve, time, states[i].hint)
                                     : states[static_cast<std::size_t>(curve.sameTimesAs)].spot;
        Target& t = m_targets[static_cast<std::size_t>(curve.binding)];
        if (toSide) {
            Evaluate(curve, spot, t.to);
            t.toChannels |= curve.channels;
        } else {
            Evaluate(curve, spot, t.from);
            t.fromChannels |= curve.channels;
        }
    }
}

void Animator::ApplyDirect(const AnimatorController& c, const AnimationClip& clip, float time) {
    CurveState* states = m_curves.data() + clip.firstCurve;
    for (std::size_t i = 0; i < clip.curves.size(); ++i) {
        const AnimationCurve& curve = clip.curves[i];
        const AnimatorKeySpot spot = curve.sameTimesAs < 0
                                         ? Locate(curve, time, states[i].hint)
                                         : states[static_cast<std::size_t>(curve.sameTimesAs)].spot;
        states[i].spot = spot;
        const AnimationKey& a = curve.keys[spot.a];
        const AnimationKey& b = curve.keys[spot.b];
        const float f = curve.step ? 0.0f : spot.f;
        // All four at once: the channels the curve does not drive are never read.
        std::array<float, 4> value;
        for (std::size_t ch = 0; ch < 4; ++ch) value[ch] = a.value[ch] + (b.value[ch] - a.value[ch]) * f;
        Target& target = m_targets[static_cast<std::size_t>(curve.binding)];
        // Transforms are nearly all of what is animated: those are written here, the rest by Write.
        if (target.property == AnimatedBinding::Property::Position)
            WritePosition(target.transform.Get(), curve.channels, value);
        else if (target.property == AnimatedBinding::Property::Rotation)
            WriteRotation(target.transform.Get(), value);
        else if (target.property == AnimatedBinding::Property::Scale)
            WriteScale(target.transform.Get(), curve.channels, value);
        else
            Write(c, target, curve.channels, value);
    }
}

void Animator::Pose(const AnimatorController& c) {
    // Its own writes would settle it half-way through this pose otherwise.
    if (m_owing) SettleOwedPoses();
    m_poseOwed = false;
    if (m_stillPosed) return;
    Apply(c);
    if (!m_fading) {
        const AnimatorState& s = c.States()[static_cast<std::size_t>(m_current.state)];
        m_stillPosed = s.clip < 0 || c.Clips()[static_cast<std::size_t>(s.clip)].still;
    }
}

void Animator::CatchUp(const AnimatorController& c, double time) {
    if (!m_poseOwed) return;
    if (m_owing) {
        SettleOwedPoses();  // of the time it was put off at, which is `time`
        return;
    }
    const double now = m_current.time;
    m_current.time = time;
    Pose(c);
    m_current.time = now;
}

void Animator::Defer(const AnimatorController& c) {
    m_owedFading = false;
    if (m_owing) {
        // Still the state it began owing in, and not a still one: a state change settles first.
        m_owedAt = m_current.time;
        return;
    }
    const AnimatorState& s = c.States()[static_cast<std::size_t>(m_current.state)];
    // A still pose is written once, not put off: the animator may then sleep.
    if (m_stillPosed || (!m_fading && (s.clip < 0 || c.Clips()[static_cast<std::size_t>(s.clip)].still))) {
        Pose(c);
        return;
    }
    m_owedAt = m_current.time;
    m_poseOwed = true;
    for (const Target& t : m_targets) {
        if (const Transform* tr = t.transform.Get(); tr && tr->Watched()) {
            Pose(c);
            return;
        }
    }
    for (Target& t : m_targets)
        if (Transform* tr = t.transform.Get()) tr->OwePose(&Animator::SettleOwedPoses);
    m_owing = true;
    auto& owing = OwingList();
    owing.insert(std::upper_bound(owing.begin(), owing.end(), m_order,
                                  [](std::uint64_t order, const Animator* a) { return order < a->m_order; }),
                 this);
}

void Animator::SettleOwn() {
    const AnimatorController* c = m_boundFor.Get();
    if (!c || m_current.state < 0) {
        m_poseOwed = false;
        return;
    }
    const double now = m_current.time;
    m_current.time = m_owedAt;
    if (m_owedFading) {
        // The last mix of a cross-fade that has ended since.
        m_owedFading = false;
        std::swap(m_previous, m_owedFade.previous);
        std::swap(m_fadeTime, m_owedFade.fadeTime);
        m_fading = true;
        Pose(*c);
        m_fading = false;
        std::swap(m_previous, m_owedFade.previous);
        std::swap(m_fadeTime, m_owedFade.fadeTime);
    } else {
        Pose(*c);
    }
    m_current.time = now;
}

void Animator::SettleOwedPoses() {
    auto& owing = OwingList();
    if (owing.empty() || g_settling) return;
    g_settling = true;
    // Unmarked first: the writes below then go straight through.
    for (Animator* a : owing) {
        a->m_owing = false;
        for (Target& t : a->m_targets)
            if (Transform* tr = t.transform.Get()) tr->ClearOwedPose();
    }
    for (Animator* a : owing) a->SettleOwn();
    owing.clear();
    g_settling = false;
}

void Animator::Apply(const AnimatorController& c) {
    if (!m_fading) {
        const AnimatorState& s = c.States()[static_cast<std::size_t>(m_current.state)];
        if (s.clip < 0) return;  // nothing sampled, nothing written
        const AnimationClip& clip = c.Clips()[static_cast<std::size_t>(s.clip)];
        if (clip.writesDirect) {
            ApplyDirect(c, clip, ClipTime(clip, s.loop, m_current.time, m_current.pass));
            return;
        }
    }
    for (Target& t : m_targets) t.fromChannels = t.toChannels = 0;
    Sample(c, m_current, true);
    double weight = 1;
    if (m_fading) {
        Sample(c, m_previous, false);
        weight = std::min(1.0, m_fadeTime / m_fadeDuration);
    }
    const float w = static_cast<float>(weight);
    for (Target& t : m_targets) {
        const std::uint8_t channels = t.fromChannels | t.toChannels;
        if (!channels) continue;
        if (!m_fading) {
            // Without a cross-fade only the playing state has sampled anything: its values go as they are.
            Write(c, t, channels, t.to);
            continue;
        }
        const bool stepped = t.property == AnimatedBinding::Property::Sprite ||
                             t.property == AnimatedBinding::Property::Active;
        std::array<float, 4> value{};
        for (std::size_t ch = 0; ch < 4; ++ch) {
            const unsigned bit = 1u << ch;
            if (!(channels & bit)) continue;
            const float a = (t.fromChannels & bit) ? t.from[ch] : t.held[ch];
            const float b = (t.toChannels & bit) ? t.to[ch] : t.held[ch];
            if (!m_fading)
                value[ch] = b;
            else
                value[ch] = stepped ? (w < 0.5f ? a : b) : a + (b - a) * w;
        }
        Write(c, t, channels, value);
    }
}

void Animator::Write(const AnimatorController& c, Target& t, std::uint8_t channels,
                     const std::array<float, 4>& v) {
    // Writing only what changed keeps still objects still for the physics, which watches transforms.
    switch (t.property) {
        case AnimatedBinding::Property::Position:
            WritePosition(t.transform.Get(), channels, v);
            return;
        case AnimatedBinding::Property::Scale:
            WriteScale(t.transform.Get(), channels, v);
            return;
        case AnimatedBinding::Property::Rotation:
            WriteRotation(t.transform.Get(), v);
            return;
        case AnimatedBinding::Property::Color: {
            if (!t.tintOwner) return;
            const Color was = t.tint->GetColor();
            Color now = was;
            if (channels & 1) now.r = v[0];
            if (channels & 2) now.g = v[1];
            if (channels & 4) now.b = v[2];
            if (channels & 8) now.a = v[3];
            if (!(now == was)) t.tint->SetColor(now);
            return;
        }
        case AnimatedBinding::Property::Sprite: {
            SpriteRenderer* renderer = t.renderer.Get();
            if (!renderer) return;
            const int index = static_cast<int>(v[0]);
            Sprite* sprite = index >= 0 ? c.SpriteAt(index) : t.heldSprite.Get();
            if (index >= 0 && !sprite) return;  // it failed to load, and was reported then
            if (renderer->GetSprite() != sprite) renderer->SetSprite(sprite);
            return;
        }
        case AnimatedBinding::Property::Active: {
            GameObject* object = t.object.Get();
            const bool active = v[0] >= 0.5f;
            if (object && object->ActiveSelf() != active) object->SetActive(active);
            return;
        }
    }
}

}  // namespace platform
