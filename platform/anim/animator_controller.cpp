/*
 * Turns a controller's JSON into an AnimatorController whose states, transitions, clips, bindings
 * and parameters refer to one another by index, and finds its sprites later, once a scene is
 * known. Load works out the asset root, runs the parser over the document and builds the quick
 * lookup of parameters. Any fault in the data is thrown as BadData with its JSON path and comes
 * back from Load as null and an error text, so a half-filled controller is not handed out. Keys
 * that show sprites hold only slot numbers until ResolveSprites loads the files for a scene;
 * SpriteAt then reads the slots.
 */
#include "platform/anim/animator_controller.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <sstream>

#include "platform/core/log.hpp"
#include "platform/reflect/content_file.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/render/sprite.hpp"

namespace platform {

// One sprite file that keys refer to by its place in m_sprites. A Failed slot stays failed for as
// long as the same scene asks, so a bad file is tried and logged once per scene rather than at
// each resolve.
struct AnimatorController::SpriteSlot {
    enum class Status : std::uint8_t { Pending, Loaded, Failed };
    std::string path;   // under the asset root
    std::string where;  // the JSON path of its first key, for messages
    Ref<Sprite> sprite;
    Status status = Status::Pending;
};

namespace {

namespace fs = std::filesystem;

/// Thrown inside the parser only; Load turns it into the loader's error text.
struct BadData {
    // The finished text, JSON path included; Load passes it on unchanged, and ClipFile wraps it in
    // the place that named the clip file.
    std::string message;
};

// Does not return, so callers may use a value straight after testing it without an else branch.
[[noreturn]] void Fail(const JsonPointer& path, const std::string& what) {
    throw BadData{OneLine(PointerText(path)) + ": " + OneLine(what)};
}

/// The reader's own check at `path`, as this parser's error.
template <class F>
auto Checked(F&& read) {
    // The readers are built with the full path of their value, so the error's subpath is already
    // the whole path and nothing is put in front of it. Value has to join the two itself for
    // ReadColor, which is given no path.
    try {
        return read();
    } catch (const FieldError& e) {
        Fail(e.subpath, e.what());
    }
}

// A stream prints six significant digits and drops trailing zeros, so 1.5 reads "1.5" in a message
// where std::to_string would give "1.500000".
std::string Num(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// The size test must come first: with a shorter `s` the subtraction would wrap round and substr
// would throw.
bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

/// Times (clip lengths, key and event times, exit times, fades) in seconds: up to a day and more.
constexpr float kMaxSeconds = 1e6f;
/// A state plays at most a thousand times its clip's speed, so clip time stays a sane double.
constexpr float kMaxStateSpeed = 1e3f;

void CheckKeys(const Json& object, const JsonPointer& path, std::initializer_list<std::string_view> known,
               const char* what) {
    // The comma expression gives the lambda a value for Checked to return, and callers ignore it.
    Checked([&] { return JsonReader(object, path).OnlyKeys(known, what), 0; });
}

void ExpectObject(const Json& v, const JsonPointer& path, const char* what) {
    Checked([&] { return JsonReader(v, path).Object(what), 0; });
}

float Number(const Json& v, const JsonPointer& path) {
    return Checked([&] { return JsonReader(v, path).Float(); });
}

// Both ends are allowed, so 0 is a valid length, fade or speed. States pass kMaxStateSpeed in
// place of the limit for times.
float NonNegative(const Json& v, const JsonPointer& path, float max = kMaxSeconds) {
    return Checked([&] { return JsonReader(v, path).Float(0, max); });
}

int Integer(const Json& v, const JsonPointer& path) {
    return Checked([&] { return JsonReader(v, path).Integer<int>(); });
}

bool Boolean(const Json& v, const JsonPointer& path) {
    return Checked([&] { return JsonReader(v, path).Bool(); });
}

std::string String(const Json& v, const JsonPointer& path) {
    return Checked([&] { return JsonReader(v, path).String(); });
}

// Decides how a key's value is read, whether QuickKey may take it (Pair and Number only), and
// whether the curve steps from key to key (SpriteRef and Flag).
enum class ValueKind : std::uint8_t { Pair, Number, Colour, SpriteRef, Flag };

// What a property name in a curve stands for. Names with the same group share one binding per
// object path and differ in their channel bits, so "position.x" and "position.y" can be separate
// curves of one clip.
struct PropertyInfo {
    std::string_view name;
    AnimatedBinding::Property group;
    std::uint8_t channels;
    ValueKind kind;
    // Must agree with the mask: "alpha" has channel 3 and mask 0b1000, which is 1 << 3. Kinds
    // other than Number do not read it.
    int channel;  // where a single number goes
};

// A new row needs a mask that covers just the channels its kind fills in Value, since the overlap,
// stillness and Covers checks all go by the mask.
constexpr PropertyInfo kProperties[] = {
    {"position", AnimatedBinding::Property::Position, 0b11, ValueKind::Pair, 0},
    {"position.x", AnimatedBinding::Property::Position, 0b01, ValueKind::Number, 0},
    {"position.y", AnimatedBinding::Property::Position, 0b10, ValueKind::Number, 1},
    {"scale", AnimatedBinding::Property::Scale, 0b11, ValueKind::Pair, 0},
    {"scale.x", AnimatedBinding::Property::Scale, 0b01, ValueKind::Number, 0},
    {"scale.y", AnimatedBinding::Property::Scale, 0b10, ValueKind::Number, 1},
    {"rotation", AnimatedBinding::Property::Rotation, 0b1, ValueKind::Number, 0},
    {"color", AnimatedBinding::Property::Color, 0b1111, ValueKind::Colour, 0},
    {"alpha", AnimatedBinding::Property::Color, 0b1000, ValueKind::Number, 3},
    {"sprite", AnimatedBinding::Property::Sprite, 0b1, ValueKind::SpriteRef, 0},
    {"active", AnimatedBinding::Property::Active, 0b1, ValueKind::Flag, 0},
};

std::string PropertyNames() {
    std::string out;
    for (const auto& p : kProperties) out += (out.empty() ? "" : ", ") + std::string(p.name);
    return out;
}

/// A reference that the content loader can resolve to another asset kind's file.
bool IsSpriteReference(std::string_view p) {
    // There must be a folder before the first slash, and it may not be "animations":
    // "sprites/hero.json" passes, while "hero.json", "/sprites/hero.json" and
    // "animations/run.json" do not. Two dots in a row are refused anywhere, even inside a name.
    const auto slash = p.find('/');
    return !p.empty() && p.front() != '/' && p.find("..") == std::string_view::npos && EndsWith(p, ".json") &&
           slash != std::string_view::npos && slash > 0 && p.substr(0, slash) != "animations" &&
           p.find('\\') == std::string_view::npos;
}

// Refuses paths that would hold an empty name, such as "/Body", "Body/" or "Body//Arm". The empty
// path passes, and is also what a curve without "path" gets.
bool IsObjectPath(std::string_view p) {
    return p.empty() || (p.front() != '/' && p.back() != '/' && p.find("//") == std::string_view::npos);
}

}  // namespace

// Fills the controller in place as it reads, and throws at the first fault. It is meant for one
// Parse of one fresh controller, since each step appends to the controller's lists and the indices
// it hands out are positions in them.
class AnimatorControllerParser {
public:
    AnimatorControllerParser(AnimatorController& controller, fs::path folder)
        : m_c(controller), m_folder(std::move(folder)) {}

    void Parse(const Json& doc) {
        ExpectObject(doc, JsonPointer(), "a controller {\"states\": ..., \"defaultState\": ...}");
        CheckKeys(doc, JsonPointer(), {"unscaledTime", "parameters", "states", "defaultState", "transitions", "clips"},
                  "a controller");
        if (doc.contains("unscaledTime")) m_c.m_unscaledTime = Boolean(doc["unscaledTime"], JsonPointer() / "unscaledTime");
        // The order of these steps matters, since names are turned into indices at once. States
        // look up parameters and inline clips, the default state and the transitions look up
        // states, and conditions look up parameters. The order of the keys in the file plays no
        // part.
        if (doc.contains("parameters")) Parameters(doc["parameters"]);
        if (doc.contains("clips")) InlineClips(doc["clips"]);
        if (!doc.contains("states")) Fail(JsonPointer() / "states", "a controller needs states");
        States(doc["states"]);
        if (!doc.contains("defaultState")) Fail(JsonPointer() / "defaultState", "a controller needs a default state");
        const std::string start = String(doc["defaultState"], JsonPointer() / "defaultState");
        // FindState gives -1 for an unknown name, so a controller that loads has a default state
        // that exists.
        m_c.m_defaultState = m_c.FindState(start);
        if (m_c.m_defaultState < 0) Fail(JsonPointer() / "defaultState", "unknown state '" + start + "'");
        if (doc.contains("transitions")) Transitions(doc["transitions"]);
        // Comes last because it needs the full lists of states and transitions.
        NoteTimedExits();
    }

private:
    void Parameters(const Json& list) {
        ExpectObject(list, JsonPointer() / "parameters", "an object of parameters {\"Speed\": {\"type\": \"float\"}}");
        for (const auto& [name, decl] : list.items()) {
            // Built before the checks so that each message can name the parameter at fault.
            const JsonPointer path = JsonPointer() / "parameters" / name;
            if (name.empty()) Fail(path, "a parameter needs a name");
            ExpectObject(decl, path, "a parameter {\"type\": ...}");
            CheckKeys(decl, path, {"type", "default"}, "a parameter");
            if (!decl.contains("type"))
                Fail(path / "type", "expected the type: float, int, bool or trigger");
            const std::string type = String(decl["type"], path / "type");
            AnimatorParameter p;
            p.name = name;
            const JsonPointer at = path / "default";
            const bool hasDefault = decl.contains("default");
            if (type == "float") {
                p.kind = AnimatorParameterKind::Float;
                // Only the member of the value that belongs to the kind is set; without a
                // "default" it keeps the value AnimatorValue starts with.
                if (hasDefault) p.initial.number = Number(decl["default"], at);
            } else if (type == "int") {
                p.kind = AnimatorParameterKind::Int;
                if (hasDefault) p.initial.integer = Integer(decl["default"], at);
            } else if (type == "bool") {
                p.kind = AnimatorParameterKind::Bool;
                if (hasDefault) p.initial.flag = Boolean(decl["default"], at);
            } else if (type == "trigger") {
                p.kind = AnimatorParameterKind::Trigger;
                if (hasDefault) Fail(at, "a trigger has no default: it starts unset");
            } else {
                Fail(path / "type", "unknown parameter type '" + type + "' (float, int, bool or trigger)");
            }
            // The position in this list is the parameter's index, which speed parameters and
            // conditions store, so entries must not be moved or removed afterwards.
            m_c.m_parameters.push_back(std::move(p));
        }
    }

    void InlineClips(const Json& clips) {
        ExpectObject(clips, JsonPointer() / "clips", "an object of clips {\"run\": {...}}");
        for (const auto& [name, clip] : clips.items()) {
            const JsonPointer path = JsonPointer() / "clips" / name;
            // States tells a clip file from an inline clip by the ".json" ending alone, so an
            // inline clip with that ending could not be reached by any state.
            if (name.empty() || EndsWith(name, ".json"))
                Fail(path, "an inline clip needs a name that does not end in .json (that names a clip file)");
            // Every inline clip is read and checked, whether or not a state plays it.
            m_inline[name] = Clip(clip, path, name);
        }
    }

    void States(const Json& states) {
        ExpectObject(states, JsonPointer() / "states", "an object of states {\"Run\": {\"clip\": ...}}");
        if (states.empty()) Fail(JsonPointer() / "states", "a controller needs at least one state");
        // Names first, so that transitions and the default state can refer to any of them.
        for (const auto& [name, state] : states.items()) {
            // "*" is taken: as a transition's "from" it means any state.
            if (name.empty() || name == "*")
                Fail(JsonPointer() / "states" / name, "'" + name + "' cannot name a state");
            AnimatorState s;
            s.name = name;
            m_c.m_states.push_back(std::move(s));
        }
        // This second pass walks the same JSON object in the same order as the first, so `i` keeps
        // step with the entries made there.
        std::size_t i = 0;
        for (const auto& [name, state] : states.items()) {
            // The reference stays good through the loop body: reading a clip file adds to the
            // clips, bindings, sprites and events, but not to m_states.
            AnimatorState& s = m_c.m_states[i++];
            const JsonPointer path = JsonPointer() / "states" / name;
            ExpectObject(state, path, "a state {\"clip\": ...}");
            CheckKeys(state, path, {"clip", "speed", "speedParameter", "loop"}, "a state");
            if (state.contains("clip")) {
                const std::string clip = String(state["clip"], path / "clip");
                if (EndsWith(clip, ".json")) {
                    s.clip = ClipFile(clip, path / "clip");
                } else {
                    auto it = m_inline.find(clip);
                    if (it == m_inline.end()) Fail(path / "clip", "no clip '" + clip + "' in \"clips\"");
                    s.clip = it->second;
                }
            }
            if (state.contains("speed")) s.speed = NonNegative(state["speed"], path / "speed", kMaxStateSpeed);
            if (state.contains("speedParameter")) {
                const JsonPointer at = path / "speedParameter";
                const std::string parameter = String(state["speedParameter"], at);
                // Kept beside the plain "speed" value, so a state may give both. A parameter of
                // another kind is refused here, because the index alone no longer tells whether
                // its value is a number.
                s.speedParameter = m_c.FindParameter(parameter);
                if (s.speedParameter < 0) Fail(at, "no parameter '" + parameter + "' is declared");
                if (m_c.m_parameters[static_cast<std::size_t>(s.speedParameter)].kind !=
                    AnimatorParameterKind::Float)
                    Fail(at, "the speed parameter '" + parameter + "' must be a float");
            }
            if (s.clip >= 0) {
                const AnimationClip& clip = m_c.m_clips[static_cast<std::size_t>(s.clip)];
                // The state's own "loop" wins over the clip's: a clip that loops, played by a
                // state with "loop": false, runs once. Two states can so play one clip in
                // different ways.
                s.loop = state.contains("loop") ? Boolean(state["loop"], path / "loop") : clip.loop;
                // A clip of length 0 has no passes to count or wrap into, so it does not loop even
                // when the data asks for it.
                s.loop = s.loop && clip.length > 0;
            } else if (state.contains("loop")) {
                // Without a clip there is nothing to loop. The value is read only so that one of
                // the wrong type is still reported, and the result is dropped.
                Boolean(state["loop"], path / "loop");
            }
        }
    }

    void Transitions(const Json& list) {
        if (!list.is_array()) Fail(JsonPointer() / "transitions", "expected a list of transitions, got " + KindOf(list));
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& t = list[i];
            const JsonPointer path = JsonPointer() / "transitions" / i;
            ExpectObject(t, path, "a transition {\"from\": ..., \"to\": ...}");
            CheckKeys(t, path, {"from", "to", "conditions", "exitTime", "duration"}, "a transition");
            AnimatorTransition out;
            if (!t.contains("from"))
                Fail(path / "from", "expected the state it leaves, or \"*\" for any state");
            const std::string from = String(t["from"], path / "from");
            // For "*" the index keeps its negative start value, which is what later marks the
            // transition as one from any state.
            if (from != "*") {
                out.from = m_c.FindState(from);
                if (out.from < 0) Fail(path / "from", "unknown state '" + from + "'");
            }
            if (!t.contains("to")) Fail(path / "to", "expected the state it enters");
            const std::string to = String(t["to"], path / "to");
            out.to = m_c.FindState(to);
            if (out.to < 0) Fail(path / "to", "unknown state '" + to + "'");
            if (t.contains("conditions")) {
                const Json& conditions = t["conditions"];
                if (!conditions.is_array())
                    Fail(path / "conditions", "expected a list of conditions, got " + KindOf(conditions));
                for (std::size_t k = 0; k < conditions.size(); ++k)
                    out.conditions.push_back(
                        Condition(conditions[k], path / "conditions" / k));
            }
            if (t.contains("exitTime")) {
                out.hasExitTime = true;
                out.exitTime = NonNegative(t["exitTime"], path / "exitTime");
            }
            if (t.contains("duration")) out.duration = NonNegative(t["duration"], path / "duration");
            // With neither, nothing would hold the transition back and its state would be left as
            // soon as it was looked at.
            if (out.conditions.empty() && !out.hasExitTime)
                Fail(path, "a transition needs a condition or an exit time");
            // Taken before the push, so it is the place this transition is about to get: with
            // three in the list, 3.
            const int index = static_cast<int>(m_c.m_transitions.size());
            // A transition is listed in one place only, under any state or under the state it
            // leaves, and both lists keep the order of the file.
            if (out.from < 0)
                m_c.m_anyState.push_back(index);
            else
                m_c.m_states[static_cast<std::size_t>(out.from)].transitions.push_back(index);
            m_c.m_transitions.push_back(std::move(out));
        }
    }

    // Those from any state count for every state but the one they enter, which they never re-enter.
    void NoteTimedExits() {
        // A state still marked leavesByParameters afterwards has no way out that opens by time
        // alone, which allows an animator to stop looking until a parameter changes.
        for (std::size_t i = 0; i < m_c.m_transitions.size(); ++i) {
            const AnimatorTransition& t = m_c.m_transitions[i];
            if (!t.hasExitTime) continue;
            for (std::size_t s = 0; s < m_c.m_states.size(); ++s) {
                // With states 0, 1 and 2, a timed transition from 1 clears the mark of state 1
                // only; one from any state to 2 clears those of 0 and 1.
                if (t.from >= 0 ? t.from == static_cast<int>(s) : t.to != static_cast<int>(s))
                    m_c.m_states[s].leavesByParameters = false;
            }
        }
    }

    AnimatorCondition Condition(const Json& c, const JsonPointer& path) {
        using Test = AnimatorCondition::Test;
        ExpectObject(c, path, "a condition {\"parameter\": ...}");
        CheckKeys(c, path, {"parameter", "greater", "less", "equals", "notEquals", "is"}, "a condition");
        if (!c.contains("parameter")) Fail(path / "parameter", "expected the parameter it tests");
        const std::string name = String(c["parameter"], path / "parameter");
        AnimatorCondition out;
        out.parameter = m_c.FindParameter(name);
        if (out.parameter < 0) Fail(path / "parameter", "no parameter '" + name + "' is declared");
        std::string test;
        // Goes through all five keys even after a hit, so that a second test in the same condition
        // is an error rather than silently dropped.
        for (const char* key : {"greater", "less", "equals", "notEquals", "is"}) {
            if (!c.contains(key)) continue;
            if (!test.empty())
                Fail(path, "a condition makes one test; this one has '" + test + "' and '" + key + "'");
            test = key;
        }
        // Without a test key this path has no real key to point at, so the messages below use the
        // condition's own path in that case.
        const JsonPointer at = path / test;
        const AnimatorParameterKind kind = m_c.m_parameters[static_cast<std::size_t>(out.parameter)].kind;
        switch (kind) {
            case AnimatorParameterKind::Trigger:
                // A trigger's condition is just {"parameter": name}; even "is": true is refused.
                if (!test.empty()) Fail(at, "the trigger '" + name + "' is tested by its name alone");
                out.test = Test::TriggerSet;
                break;
            case AnimatorParameterKind::Bool:
                if (test != "is")
                    Fail(test.empty() ? path : at, "test the bool '" + name + "' with \"is\": true or false");
                out.test = Boolean(c["is"], at) ? Test::IsTrue : Test::IsFalse;
                break;
            case AnimatorParameterKind::Float:
                // Floats get no equality test: "equals" ends up here as an error, as does a
                // condition with no test at all.
                if (test != "greater" && test != "less")
                    Fail(test.empty() ? path : at,
                         "test the float '" + name + "' with \"greater\" or \"less\"");
                out.test = test == "greater" ? Test::Greater : Test::Less;
                out.number = Number(c[test], at);
                break;
            case AnimatorParameterKind::Int:
                if (test.empty() || test == "is")
                    Fail(test.empty() ? path : at,
                         "test the int '" + name +
                             "' with \"equals\", \"notEquals\", \"greater\" or \"less\"");
                // The check above leaves just four possible keys, so the last branch can only be
                // "less".
                out.test = test == "equals"      ? Test::Equals
                           : test == "notEquals" ? Test::NotEquals
                           : test == "greater"   ? Test::Greater
                                                 : Test::Less;
                out.integer = Integer(c[test], at);
                break;
        }
        return out;
    }

    int ClipFile(const std::string& file, const JsonPointer& where) {
        // Clip files are looked up in the controller's own folder, so a name with either kind of
        // slash is refused before it is joined to that folder.
        if (file.find('/') != std::string::npos || file.find('\\') != std::string::npos || file == ".json")
            Fail(where, "a clip file is named without a folder: it lies next to the controller");
        // States that name the same file share one clip index, so the file is read once and its
        // curves, events and bindings are not added twice.
        if (auto it = m_files.find(file); it != m_files.end()) return it->second;
        const std::string full = (m_folder / file).string();
        std::string why;
        const auto text = ReadContentFile(full, why);
        if (!text) Fail(where, "the clip file " + full + " " + why);
        const auto doc = ParseJson(*text, why);
        if (!doc) Fail(where, full + " is not valid JSON: " + why);
        int index = -1;
        // The clip's paths start from the root of its own file. The catch puts the place in the
        // controller and the file name in front, so the message leads from the state's "clip" key
        // to the fault inside the file.
        try {
            index = Clip(*doc, JsonPointer(), file);
        } catch (const BadData& e) {
            Fail(where, "in " + full + ": " + e.message);
        }
        m_files[file] = index;
        return index;
    }

    // Appends the clip to the controller and returns its index. Inline clips and clip files both
    // come through here; they differ only in the path used for messages and in the name.
    int Clip(const Json& clip, const JsonPointer& path, const std::string& name) {
        ExpectObject(clip, path, "a clip {\"curves\": [...]}");
        CheckKeys(clip, path, {"length", "loop", "curves", "events"}, "a clip");
        AnimationClip out;
        out.name = name;
        // Left empty when the data gives no length, which is not the same as 0: a given 0 refuses
        // any key or event after time 0, while an empty one lets the last of them set the length.
        std::optional<float> length;
        if (clip.contains("length")) length = NonNegative(clip["length"], path / "length");
        if (clip.contains("loop")) out.loop = Boolean(clip["loop"], path / "loop");
        float last = 0;
        // Keeps references to the two locals above, so each key or event time it accepts also
        // moves `last` on. Fits only tests, for QuickKey, which must not throw.
        struct {
            const std::optional<float>& length;
            float& last;
            bool Fits(float time) const { return !(length && time > *length); }
            void operator()(float time, const JsonPointer& at) {
                if (!Fits(time)) Fail(at, "time " + Num(time) + " is after the clip's length " + Num(*length));
                last = std::max(last, time);
            }
        } within{length, last};
        std::map<int, std::uint8_t> used;  // channels of each binding this clip already drives
        if (clip.contains("curves")) {
            const Json& curves = clip["curves"];
            if (!curves.is_array())
                Fail(path / "curves", "expected a list of curves, got " + KindOf(curves));
            for (std::size_t i = 0; i < curves.size(); ++i) {
                const JsonPointer at = path / "curves" / i;
                out.curves.push_back(Curve(curves[i], at, within));
                const AnimationCurve& curve = out.curves.back();
                std::uint8_t& channels = used[curve.binding];
                // "position" (0b11) and then "position.x" (0b01) on the same object overlap in bit
                // 0 and fail; "position.x" and then "position.y" (0b10) do not.
                if (channels & curve.channels)
                    Fail(at, "this property is already animated by another curve of the clip");
                channels |= curve.channels;
            }
            // Links each curve to the first earlier one with exactly the same key times, so that a
            // spot found on one serves them both. If curves 0, 2 and 3 agree, then 2 and 3 both
            // point to 0.
            for (std::size_t i = 0; i < out.curves.size(); ++i) {
                AnimationCurve& curve = out.curves[i];
                for (std::size_t k = 0; k < i && curve.sameTimesAs < 0; ++k) {
                    const AnimationCurve& other = out.curves[k];
                    // Nothing is lost by the skip: the first curve of that group stands earlier in
                    // the list and has already been compared.
                    if (other.sameTimesAs >= 0) continue;  // compare with the first of each group only
                    if (std::equal(
                            curve.keys.begin(), curve.keys.end(), other.keys.begin(), other.keys.end(),
                            [](const AnimationKey& a, const AnimationKey& b) { return a.time == b.time; }))
                        curve.sameTimesAs = static_cast<int>(k);
                }
            }
        }
        if (clip.contains("events")) {
            const Json& events = clip["events"];
            if (!events.is_array())
                Fail(path / "events", "expected a list of events, got " + KindOf(events));
            for (std::size_t i = 0; i < events.size(); ++i)
                out.events.push_back(Event(events[i], path / "events" / i, within));
            // Stable, so events at the same time keep the order of the file. Their ids were given
            // out before the sort, so an id is not a position in this list.
            std::stable_sort(
                out.events.begin(), out.events.end(),
                [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        }
        // Without a given length the clip ends at its last key or event: keys up to 0.8 and an
        // event at 1.1 make it 1.1 long.
        out.length = length ? *length : last;
        // Holds only while the binding indices strictly rise from curve to curve: 0, 1, 3 keeps
        // it, while 1, 0 or 0, 0 (such as "position.x" and "position.y" of one object) clears it.
        // Each binding then has a single curve.
        for (std::size_t i = 1; i < out.curves.size(); ++i)
            out.writesDirect = out.writesDirect && out.curves[i - 1].binding < out.curves[i].binding;
        // A clip is still when each curve's keys all equal its first one, however many there are
        // and however far apart. A clip without curves counts as still too.
        out.still = std::all_of(out.curves.begin(), out.curves.end(), [](const AnimationCurve& curve) {
            return std::all_of(curve.keys.begin(), curve.keys.end(), [&](const AnimationKey& key) {
                // Only channels the curve drives are compared; the others are not part of what it
                // animates.
                for (std::size_t ch = 0; ch < 4; ++ch)
                    if ((curve.channels & (1u << ch)) && key.value[ch] != curve.keys.front().value[ch]) return false;
                return true;
            });
        });
        // Gives each clip its own stretch in one row of all curves: after clips of 3 and 2 curves,
        // the next starts at 5. It must run before the push below, or the clip would count its own
        // curves.
        for (const AnimationClip& before : m_c.m_clips)
            out.firstCurve += static_cast<std::uint32_t>(before.curves.size());
        m_c.m_clips.push_back(std::move(out));
        return static_cast<int>(m_c.m_clips.size()) - 1;
    }

    // Turns the property name into a binding, a channel mask and a way of reading values, then
    // reads the keys. `within` is the clip's time check, shared by all its curves and events.
    template <class Within>
    AnimationCurve Curve(const Json& curve, const JsonPointer& path, Within& within) {
        ExpectObject(curve, path, "a curve {\"property\": ..., \"keys\": [...]}");
        CheckKeys(curve, path, {"path", "property", "keys"}, "a curve");
        std::string target;
        if (curve.contains("path")) {
            target = String(curve["path"], path / "path");
            if (!IsObjectPath(target))
                Fail(path / "path", "expected names joined by '/' (\"Body/LeftArm\")");
        }
        if (!curve.contains("property")) Fail(path / "property", "expected the property it animates");
        const std::string property = String(curve["property"], path / "property");
        const PropertyInfo* info = nullptr;
        for (const auto& p : kProperties)
            if (p.name == property) info = &p;
        if (!info) Fail(path / "property", "unknown property '" + property + "' (" + PropertyNames() + ")");

        AnimationCurve out;
        out.binding = Binding(target, info->group);
        out.channels = info->channels;
        // Sprite slots and on/off flags cannot be mixed: half-way between slots 3 and 4 there is
        // no sprite. Such a curve holds each key's value until the next one.
        out.step = info->kind == ValueKind::SpriteRef || info->kind == ValueKind::Flag;
        if (!curve.contains("keys")) Fail(path / "keys", "expected a list of keys [time, value]");
        const Json& keys = curve["keys"];
        if (!keys.is_array() || keys.empty()) Fail(path / "keys", "expected a list of keys [time, value]");
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const Json& key = keys[i];
            // A clip is thousands of keys: a sound one is read without spelling out where it sits.
            if (QuickKey(*info, key, out, within)) continue;
            // Not only faulty keys get here: colours, sprites and flags are all read this way,
            // because QuickKey turns them down.
            const JsonPointer at = path / "keys" / i;
            if (!key.is_array() || key.size() != 2) Fail(at, "expected a key [time, value]");
            AnimationKey k;
            k.time = NonNegative(key[0], at / std::size_t{0});
            // Equal times are allowed, so two keys at one time can make a sudden jump. Only a step
            // back is an error.
            if (!out.keys.empty() && k.time < out.keys.back().time)
                Fail(at / std::size_t{0},
                     "key times go backwards (" + Num(out.keys.back().time) + ", then " + Num(k.time) + ")");
            within(k.time, at / std::size_t{0});
            Value(*info, key[1], at / std::size_t{1}, k);
            out.keys.push_back(k);
        }
        return out;
    }

    /// Reads a key of a number or a pair that is good as it stands, and says whether it did; any key
    /// it does not take is read again the long way, which words what is wrong with it.
    template <class Within>
    bool QuickKey(const PropertyInfo& info, const Json& key, AnimationCurve& out, Within& within) {
        if (!key.is_array() || key.size() != 2) return false;
        // Filled on the side and added only once everything has passed. A false return thus leaves
        // the curve and the clip's last time as they were for the slow reading.
        AnimationKey k;
        if (!QuickFloat(key[0], 0, kMaxSeconds, k.time)) return false;
        if (!out.keys.empty() && k.time < out.keys.back().time) return false;
        // Asks Fits rather than calling `within`, which would throw here without a path to report.
        if (!within.Fits(k.time)) return false;
        const Json& v = key[1];
        if (info.kind == ValueKind::Pair) {
            if (!v.is_array() || v.size() != 2 || !QuickFloat(v[0], -kMaxFloat, kMaxFloat, k.value[0]) ||
                !QuickFloat(v[1], -kMaxFloat, kMaxFloat, k.value[1]))
                return false;
        } else if (info.kind == ValueKind::Number) {
            if (!QuickFloat(v, -kMaxFloat, kMaxFloat, k.value[static_cast<std::size_t>(info.channel)])) return false;
        } else {
            return false;
        }
        // Called for its effect on the clip's last time. It cannot fail after the Fits test, so
        // the empty path does not reach a message.
        within(k.time, JsonPointer());
        out.keys.push_back(k);
        return true;
    }

    /// The number `JsonReader::Float` would read, when it would read one without complaint.
    static bool QuickFloat(const Json& v, float min, float max, float& out) {
        if (!v.is_number()) return false;
        const double x = v.get<double>();
        // The range is checked as a double, before narrowing, since converting a double beyond
        // float's range is undefined: 1e39 is turned down here.
        if (!std::isfinite(x) || x < min || x > max) return false;
        out = static_cast<float>(x);
        return true;
    }
    static constexpr float kMaxFloat = std::numeric_limits<float>::max();

    // Fills only the channels the property drives. The long way for a single key; it throws with
    // the path of the exact part at fault.
    void Value(const PropertyInfo& info, const Json& v, const JsonPointer& at, AnimationKey& key) {
        switch (info.kind) {
            case ValueKind::Pair:
                if (!v.is_array() || v.size() != 2) Fail(at, "expected [x, y], got " + KindOf(v));
                key.value[0] = Number(v[0], at / std::size_t{0});
                key.value[1] = Number(v[1], at / std::size_t{1});
                break;
            case ValueKind::Number:
                // A single number goes to its property's own channel: "alpha" 0.5 is stored in
                // value[3], where a full colour keeps its alpha as well.
                key.value[static_cast<std::size_t>(info.channel)] = Number(v, at);
                break;
            case ValueKind::Colour: {
                Color c;
                try {
                    c = ReadColor(v);
                } catch (const FieldError& e) {
                    Fail(at / e.subpath, e.what());
                }
                key.value = {c.r, c.g, c.b, c.a};
                break;
            }
            case ValueKind::SpriteRef: {
                const std::string ref = String(v, at);
                if (!IsSpriteReference(ref))
                    Fail(at, "expected a sprite like \"sprites/hero.json\", got " + Quoted(ref));
                // The slot number travels as a float like any other key value. Whole numbers up to
                // 16777216 are exact in a float, far more than a controller has sprites.
                key.value[0] = static_cast<float>(SpriteIndex(ref, at));
                break;
            }
            case ValueKind::Flag:
                key.value[0] = Boolean(v, at) ? 1.0f : 0.0f;
                break;
        }
    }

    template <class Within>
    AnimationEvent Event(const Json& e, const JsonPointer& path, Within& within) {
        ExpectObject(e, path, "an event {\"time\": ..., \"operation\": ...}");
        CheckKeys(e, path, {"time", "operation", "argument"}, "an event");
        AnimationEvent out;
        if (!e.contains("time")) Fail(path / "time", "expected the clip time it fires at");
        out.time = NonNegative(e["time"], path / "time");
        // Events stretch a clip of no given length just as keys do, and may not lie beyond a given
        // one.
        within(out.time, path / "time");
        if (!e.contains("operation"))
            Fail(path / "operation", "expected the name of the operation it calls");
        // Only checked for being empty. Whether a component has such an operation depends on the
        // object the animator sits on, so it is looked up when the event fires.
        out.operation = String(e["operation"], path / "operation");
        if (out.operation.empty()) Fail(path / "operation", "expected the name of the operation it calls");
        if (e.contains("argument")) {
            const Json& a = e["argument"];
            if (!a.is_boolean() && !a.is_number() && !a.is_string())
                Fail(path / "argument",
                     "an event's argument is a boolean, a number or a string, got " + KindOf(a));
            out.argument = VariantFromJson(a);
        }
        // Ids run through all clips of the controller, not from 0 in each. m_takers grows by one
        // entry in the same step, so an event's id is also its place there; the two lines must
        // stay together.
        out.id = m_c.m_eventCount++;
        m_c.m_takers.emplace_back();
        return out;
    }

    // Finds or adds the target for an object path and property group. All clips share the list, so
    // "position" in one clip and "position.x" in another, both on "Body", get the same index and
    // can be matched in a cross-fade. Indices follow first use, which is what the rising order in
    // Clip is measured against.
    int Binding(const std::string& path, AnimatedBinding::Property property) {
        auto& bindings = m_c.m_bindings;
        for (std::size_t i = 0; i < bindings.size(); ++i)
            if (bindings[i].path == path && bindings[i].property == property) return static_cast<int>(i);
        bindings.push_back({path, property});
        return static_cast<int>(bindings.size()) - 1;
    }

    // Gives each file one slot however many keys show it. Nothing is loaded yet, as that needs a
    // scene, so a missing sprite file does not make Load fail.
    int SpriteIndex(const std::string& ref, const JsonPointer& where) {
        auto& sprites = m_c.m_sprites;
        for (std::size_t i = 0; i < sprites.size(); ++i)
            if (sprites[i].path == ref) return static_cast<int>(i);
        AnimatorController::SpriteSlot slot;
        slot.path = ref;
        // For a key in a clip file this path starts at that file's root, not the controller's.
        slot.where = PointerText(where);
        sprites.push_back(std::move(slot));
        return static_cast<int>(sprites.size()) - 1;
    }

    AnimatorController& m_c;
    fs::path m_folder;
    // Both maps lead from a clip's name to its index in the controller: this one for clips written
    // in the document, the next for clip files already read.
    std::map<std::string, int> m_inline;
    std::map<std::string, int> m_files;
};

// Defined here rather than in the header because m_sprites holds SpriteSlot by value, and that
// type is complete only in this file.
AnimatorController::AnimatorController() = default;
AnimatorController::~AnimatorController() = default;

// Returns the controller, or null with `error` set when the file cannot be read or its content is
// wrong. No sprites are loaded.
std::unique_ptr<AnimatorController> AnimatorController::Load(const std::string& fullPath,
                                                             std::string& error) {
    const auto parsed = ReadJsonFile(fullPath, error);
    if (!parsed) return nullptr;
    const Json& doc = *parsed;
    auto controller = std::make_unique<AnimatorController>();
    // Normalised as text, without touching the disk, so that "." and ".." parts do not upset the
    // walk up the folders.
    const fs::path file = fs::path(fullPath).lexically_normal();
    // The asset root is above the nearest "animations" folder (controllers may sit in subfolders).
    fs::path root = file.parent_path().parent_path();
    // For "assets/animations/enemies/bat.json" the walk passes "enemies", stops at "animations"
    // and makes "assets" the root; the name becomes "animations/enemies/bat.json". With no such
    // folder the root stays two levels above the file. The second test ends the walk where a path
    // is its own parent.
    for (fs::path p = file.parent_path(); p.has_filename() && p != p.parent_path(); p = p.parent_path()) {
        if (p.filename() == "animations") {
            root = p.parent_path();
            break;
        }
    }
    // Kept for ResolveSprites, which looks up sprite references from this folder.
    controller->m_assetRoot = root.string();
    controller->m_name = file.lexically_relative(root).generic_string();
    try {
        AnimatorControllerParser(*controller, file.parent_path()).Parse(doc);
    } catch (const BadData& e) {
        error = e.message;
        return nullptr;
    }
    // Names are unique, so a slot's parameter, when its name matches, is the one a search would find;
    // the first to claim a slot keeps it.
    const auto& parameters = controller->m_parameters;
    // Slots hold the index plus one, so that 0 can mean empty. The limit keeps that sum within 16
    // bits: the last index stored is 32766, as 32767.
    for (std::size_t i = 0; i < parameters.size() && i < 0x7fff; ++i) {
        std::int16_t& slot = controller->m_parameterSlots[ParameterSlot(parameters[i].name)];
        if (slot == 0) slot = static_cast<std::int16_t>(i + 1);
    }
    return controller;
}

// The plain search from the front, which also finds parameters that got no slot of their own.
// Gives -1 when the name is not declared.
int AnimatorController::SearchParameter(std::string_view name) const {
    for (std::size_t i = 0; i < m_parameters.size(); ++i)
        if (SameName(m_parameters[i].name, name)) return static_cast<int>(i);
    return -1;
}

// Compares names one by one, so it is better called once and its index kept; -1 means no such
// state.
int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < m_states.size(); ++i)
        if (m_states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Whether `clip` drives every channel that `other` drives, so that nothing `other` animated is
// left without a value. A negative index means no clip: it needs no cover, and covers only a clip
// without curves.
bool AnimatorController::Covers(int clip, int other) const {
    if (other < 0) return true;
    const auto& theirs = m_clips[static_cast<std::size_t>(other)].curves;
    if (clip < 0) return theirs.empty();
    const std::size_t n = m_clips.size();
    // The answers are kept in a square table, made at the first question, with -1 for those not
    // worked out yet. With 4 clips, clip 2 against other 1 is entry 2 * 4 + 1 = 9.
    if (m_covers.size() != n * n) m_covers.assign(n * n, -1);
    std::int8_t& known = m_covers[static_cast<std::size_t>(clip) * n + static_cast<std::size_t>(other)];
    if (known < 0) {
        const auto& ours = m_clips[static_cast<std::size_t>(clip)].curves;
        // Joins the bits of all curves on one binding, so "position.x" and "position.y" together
        // cover "position".
        auto channelsOf = [](const std::vector<AnimationCurve>& curves, int binding) {
            std::uint8_t channels = 0;
            for (const AnimationCurve& c : curves)
                if (c.binding == binding) channels |= c.channels;
            return channels;
        };
        known = std::all_of(theirs.begin(), theirs.end(), [&](const AnimationCurve& c) {
            // Keeps the bits of theirs that ours lack: 0b11 against 0b01 leaves 0b10, so
            // "position.x" alone does not cover "position".
            return (c.channels & ~channelsOf(ours, c.binding)) == 0;
        });
    }
    return known != 0;
}

// Loads the sprites that have no usable result for this scene. A repeated call with everything
// settled only walks the slots, so it may be made often.
void AnimatorController::ResolveSprites(Scene& scene) const {
    if (m_sprites.empty()) return;
    using Status = SpriteSlot::Status;
    bool pending = false;
    for (auto& s : m_sprites) {
        // Sprites belong to the scene that loaded them: another scene, or a cleared one, loads afresh.
        if (m_spriteScene != &scene || (s.status == Status::Loaded && !s.sprite)) s.status = Status::Pending;
        pending = pending || s.status == Status::Pending;
    }
    // Set after the loop, which compares against the scene of the last call; set earlier, sprites
    // of the old scene would pass for current ones.
    m_spriteScene = &scene;
    if (!pending) return;
    ContentLoader loader(scene, m_assetRoot);
    for (auto& s : m_sprites) {
        if (s.status != Status::Pending) continue;
        std::string problem;
        // Caught slot by slot, so one bad file is logged and the remaining sprites still load.
        try {
            // The cast gives null for an asset of another kind, which is reported below like a
            // failed load.
            s.sprite = dynamic_cast<Sprite*>(loader.LoadAsset(s.path));
            if (!s.sprite) problem = "it is not a sprite";
        } catch (const std::exception& e) {
            problem = e.what();
        }
        // Either outcome ends Pending, so the next call with this scene leaves the slot alone
        // unless its loaded sprite has gone.
        s.status = problem.empty() ? Status::Loaded : Status::Failed;
        if (!problem.empty())
            Log(m_name + ": " + s.where + ": the sprite '" + s.path + "' cannot be used: " + problem);
    }
}

// Takes the slot number read back from a key's value. Null for an index outside the list and for a
// slot that holds no sprite, so callers must be ready for it.
Sprite* AnimatorController::SpriteAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_sprites.size()) return nullptr;
    return m_sprites[static_cast<std::size_t>(index)].sprite.Get();
}

}  // namespace platform
