// Animator controllers (assets/animations/*.json): parameters, states that play clips, and the
// transitions between them. Loaded once and shared by every animator that plays them.
//
// A controller file:
//
//   {
//     "unscaledTime": false,          optional; true: its animators run on real time, so interface pages
//                                     still slide while the world is frozen at time scale 0
//     "parameters": {                 optional; name -> declaration ("default" optional: 0 / false)
//       "Speed":    {"type": "float", "default": 0},
//       "Lane":     {"type": "int", "default": 0},
//       "Grounded": {"type": "bool", "default": true},
//       "Jump":     {"type": "trigger"}                  set until a transition that tests it is taken
//     },
//     "states": {                     at least one; name -> state ("*" is not a state name)
//       "Run":  {"clip": "run", "speed": 1, "speedParameter": "RunRate", "loop": true},
//       "Idle": {}                    a state without a clip animates nothing
//     },
//     "defaultState": "Run",          required: where an animator starts
//     "transitions": [                optional
//       {"from": "Run", "to": "Jump", "conditions": [{"parameter": "Jump"}], "duration": 0.05},
//       {"from": "Jump", "to": "Fall", "exitTime": 1},
//       {"from": "*", "to": "Guard", "conditions": [{"parameter": "Guarding", "is": true}]}
//     ],
//     "clips": {"run": clip, ...}     optional; clips written here, by name
//   }
//
// States: "clip" names a clip of "clips", or (ending in ".json") a file in this controller's folder
// holding one clip, so that several controllers can share it. "speed" >= 0 scales the clip's time,
// multiplied by the float parameter "speedParameter" when given (negative values count as 0). "loop"
// overrides the clip's own flag. A clip of length 0 never loops.
//
// Transitions: "from" is a state, or "*" for any state; those are tried first and never re-enter the
// state that is playing. Every condition must hold:
//   {"parameter": "Speed", "greater": 0.5}   also "less"; float and int parameters
//   {"parameter": "Lane", "equals": 2}       also "notEquals"; int parameters
//   {"parameter": "Grounded", "is": false}   bool parameters
//   {"parameter": "Jump"}                    trigger parameters: the trigger is set
// "exitTime" (optional) is in passes of the state's clip (1 = the end of the first pass). In a looping
// state the transition may be taken only in the frame its time passes exitTime, exitTime + 1, ...; in
// any other state at any frame from exitTime on. A transition needs a condition or an exit time.
// "duration" (seconds, default 0) cross-fades: both clips play and their values are mixed linearly;
// the events of the state left no longer fire. At most one transition is taken a frame, the first
// that holds, and none while a cross-fade runs.
//
// A clip (inline or in its own file):
//
//   {
//     "length": 0.6,                  optional; default the time of its last key or event
//     "loop": true,                   optional, default false; a clip that does not loop holds its end
//     "curves": [
//       {"path": "Body/LeftArm", "property": "rotation", "keys": [[0, 30], [0.3, -30], [0.6, 30]]}
//     ],
//     "events": [{"time": 0.15, "operation": "PlayFootstepSound", "argument": 1}]
//   }
//
// Curves: "path" names a descendant of the animator's object by names (absent or "": the object
// itself). Keys are [time, value] with times in order and within the length; values between keys are
// interpolated linearly, except "sprite" and "active", which step. Properties and their values:
//   "position" [x, y], "position.x", "position.y"    local position (z is never touched)
//   "scale" [x, y], "scale.x", "scale.y"             local scale
//   "rotation" degrees                               local z rotation
//   "color" colour, "alpha" number                   through the target's first Tintable component
//   "sprite" "sprites/x.json"                        through the target's SpriteRenderer
//   "active" true / false                            the target object's own active flag
// A property the playing state does not animate keeps its value. During a cross-fade a property that
// only one side animates is mixed with the value it had when the cross-fade began; stepped ones switch
// half-way.
// A clip whose every curve holds one value is written once each time its state is entered, not every
// frame: something else may change what it wrote until the state is entered again.
//
// Events: at "time" of the clip, the public operation "operation" is called on every component of the
// animator's object that has it, with "argument" (a boolean, number or string) when given. An event
// fires once each time the clip's time passes it: across a loop's wrap, and at time 0 when its state is
// entered. A frame that spans more than 16 passes of a looping clip fires only the last 16.
//
// Sprites named by keys are loaded, through a ContentLoader on the scene with this controller's asset
// root, the first time the controller is bound to an animator in a scene; the loaded sprites belong to
// that scene. A sprite that cannot be loaded is reported once and its keys do nothing.
//
// A bad file is refused with "<json path>: <what is wrong>"; the content loader puts the file's path in
// front, and an error inside a clip file names that file too.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/reflect/variant.hpp"

namespace platform {

class Scene;
class Sprite;

enum class AnimatorParameterKind : std::uint8_t { Float, Int, Bool, Trigger };

/// A parameter's value; only the member of its kind is used (`flag` for bools and triggers).
struct AnimatorValue {
    float number = 0;
    int integer = 0;
    bool flag = false;
};

struct AnimatorParameter {
    std::string name;
    AnimatorParameterKind kind = AnimatorParameterKind::Float;
    AnimatorValue initial;
};

struct AnimatorCondition {
    enum class Test : std::uint8_t { Greater, Less, Equals, NotEquals, IsTrue, IsFalse, TriggerSet };
    int parameter = 0;
    Test test = Test::TriggerSet;
    float number = 0;  // threshold of a float test
    int integer = 0;   // threshold of an int test
};

struct AnimatorTransition {
    int from = -1;  // a state, or -1 for any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 0;
    float duration = 0;
};

struct AnimatorState {
    std::string name;
    int clip = -1;  // none: the state animates nothing
    float speed = 1;
    int speedParameter = -1;
    bool loop = false;
    std::vector<int> transitions;  // leaving this state, in file order
    /// No way out of it has an exit time: whether one holds can change only with a parameter.
    bool leavesByParameters = true;
};

/// What a curve writes to: one property group of one object under the animator.
struct AnimatedBinding {
    enum class Property : std::uint8_t { Position, Scale, Rotation, Color, Sprite, Active };
    std::string path;
    Property property = Property::Position;
};

struct AnimationKey {
    float time = 0;
    std::array<float, 4> value{};  // in the binding's channels; a sprite key holds its sprite's index
};

struct AnimationCurve {
    int binding = 0;
    std::uint8_t channels = 0;  // bit i: the curve drives channel i of its binding (x, y / r, g, b, a)
    bool step = false;
    std::vector<AnimationKey> keys;  // at least one, times in order
    /// An earlier curve of the same clip with exactly these key times, or -1: curves keyed together
    /// are at the same pair of keys at any time, so a frame finds that pair once for all of them.
    int sameTimesAs = -1;
};

struct AnimationEvent {
    float time = 0;
    std::string operation;
    std::optional<Variant> argument;
    int id = 0;  // unique within the controller
};

/// How the kinds of component met so far take one event, so that a footstep costs a glance rather than
/// a lookup of the class and a search of its operations by name for every component of the object.
struct AnimationEventTakers {
    /// One kind's operation, copied (it names code, which a later registration of the same class does
    /// not move), or none.
    struct Taker {
        const std::type_info* type = nullptr;
        bool takes = false;
        OperationInfo operation{};
    };
    std::array<Taker, 12> kinds{};
    std::uint8_t count = 0;
};

struct AnimationClip {
    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;  // by time
    // Its curves drive distinct bindings in binding order, so without a cross-fade each curve can be
    // written as it is sampled, in the order and with the channels the general path would use.
    bool writesDirect = true;
    // Every curve holds one value throughout (one key, or keys that agree): the pose is the same at any
    // time, so an animator writes it once per entry of the state.
    bool still = false;
    std::uint32_t firstCurve = 0;  // curves of the clips before it: where its curves' state starts
};

/// Whether two parameter names are the same. They are short and looked up several times a frame, so
/// up to 16 letters are compared as two overlapping words from each end rather than through memcmp.
inline bool SameName(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    auto same = [&](std::size_t at, auto word) {
        decltype(word) x;
        decltype(word) y;
        std::memcpy(&x, a.data() + at, sizeof x);
        std::memcpy(&y, b.data() + at, sizeof y);
        return x == y;
    };
    if (n >= 8 && n <= 16) return same(0, std::uint64_t{}) && same(n - 8, std::uint64_t{});
    if (n >= 4 && n < 8) return same(0, std::uint32_t{}) && same(n - 4, std::uint32_t{});
    return a == b;
}

class AnimatorController final : public Object {
public:
    AnimatorController();
    ~AnimatorController() override;

    /// The loader of the "animations" asset kind: the controller in `fullPath`, or none with `error` set.
    static std::unique_ptr<AnimatorController> Load(const std::string& fullPath, std::string& error);

    /// The path under the asset root ("animations/runner.json"), for messages.
    const std::string& DisplayName() const override { return m_name; }
    bool UnscaledTime() const { return m_unscaledTime; }

    const std::vector<AnimatorParameter>& Parameters() const { return m_parameters; }
    int FindParameter(std::string_view name) const {
        if (const int slot = m_parameterSlots[ParameterSlot(name)]; slot > 0) {
            if (SameName(m_parameters[static_cast<std::size_t>(slot - 1)].name, name)) return slot - 1;
        }
        return SearchParameter(name);
    }
    const std::vector<AnimatorState>& States() const { return m_states; }
    int FindState(std::string_view name) const;
    int DefaultState() const { return m_defaultState; }
    const std::vector<AnimatorTransition>& Transitions() const { return m_transitions; }
    const std::vector<int>& AnyStateTransitions() const { return m_anyState; }
    const std::vector<AnimationClip>& Clips() const { return m_clips; }
    const std::vector<AnimatedBinding>& Bindings() const { return m_bindings; }
    int EventCount() const { return m_eventCount; }
    /// What the animators have learnt of who takes the event with this id (see AnimationEvent::id).
    AnimationEventTakers& TakersOf(int eventId) const { return m_takers[static_cast<std::size_t>(eventId)]; }

    /// Whether clip `clip` animates every channel of every binding that clip `other` animates (-1: no
    /// clip, which animates nothing): then a pose of `clip` leaves nothing of one of `other` behind.
    /// Worked out once per pair.
    bool Covers(int clip, int other) const;

    /// Loads the sprites the clips name into `scene` if that has not been done there yet.
    void ResolveSprites(Scene& scene) const;
    /// A sprite of a key, once resolved; none if it could not be loaded.
    Sprite* SpriteAt(int index) const;

private:
    friend class AnimatorControllerParser;

    struct SpriteSlot;

    std::string m_name;
    std::string m_assetRoot;
    bool m_unscaledTime = false;
    std::vector<AnimatorParameter> m_parameters;
    std::vector<AnimatorState> m_states;
    int m_defaultState = -1;
    std::vector<AnimatorTransition> m_transitions;
    std::vector<int> m_anyState;
    std::vector<AnimationClip> m_clips;
    std::vector<AnimatedBinding> m_bindings;
    int m_eventCount = 0;
    // Parameter lookups by name happen several times a frame per animator: a slot picked by the name's
    // length and end letters holds the likely parameter, so a lookup is usually one comparison.
    static constexpr std::size_t kParameterSlots = 32;
    static std::size_t ParameterSlot(std::string_view name) {
        return name.empty() ? 0
                            : (name.size() * 7 + static_cast<unsigned char>(name.front()) * 3u +
                               static_cast<unsigned char>(name.back())) %
                                  kParameterSlots;
    }
    std::array<std::int16_t, kParameterSlots> m_parameterSlots{};  // index + 1, 0: none
    int SearchParameter(std::string_view name) const;
    mutable std::vector<AnimationEventTakers> m_takers;  // by event id
    mutable std::vector<std::int8_t> m_covers;  // Covers by clip pair: -1 not yet known
    mutable std::vector<SpriteSlot> m_sprites;
    mutable const Scene* m_spriteScene = nullptr;
};

}  // namespace platform
