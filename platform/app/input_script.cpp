// The headless script's input lines: "press", "release", "axis", "touch", "key" and "focus".
#include "platform/app/input_script.hpp"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/script.hpp"
#include "platform/core/log.hpp"
#include "platform/input/bindings.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_service.hpp"
#include "platform/reflect/json_reader.hpp"

namespace platform {
namespace {

// Script lines are checked against the bindings of the run's input service; a run without one has
// the defaults.
bool KnownButton(const std::string& name) {
    // Both lookups ask the running service first, so a script is judged by the bindings that will
    // take its lines; the defaults stand in only when there is no service.
    if (const InputService* s = InputService::Current()) return s->HasButton(name);
    return InputBindings::Defaults().buttons.count(name) > 0;
}
bool KnownAxis(const std::string& name) {
    if (const InputService* s = InputService::Current()) return s->HasAxis(name);
    return InputBindings::Defaults().axes.count(name) > 0;
}

// The separator is chosen before each name is added: nothing while out is empty, then a comma and
// a space, so none is left at the end. With no buttons bound the list is empty.
std::string ButtonNames() {
    const InputService* s = InputService::Current();
    const InputBindings bindings = s ? s->Bindings() : InputBindings::Defaults();
    std::string out;
    for (const auto& [name, sources] : bindings.buttons) out += (out.empty() ? "" : ", ") + name;
    return out;
}

// A line can pass its check against the default bindings and still find no service here. The
// caller then gets null and must skip the line, with only the log entry to show for it.
InputService* ServiceFor(const Json& line) {
    InputService* s = InputService::Current();
    if (!s) Log("Script: no input service to take " + line.dump());
    return s;
}

// Exact, case-sensitive match: "Began" gives nullopt. The touch check turns nullopt into a
// failure, and the run step dereferences the result on the strength of that.
std::optional<TouchPhase> PhaseFromName(const std::string& name) {
    if (name == "began") return TouchPhase::Began;
    if (name == "moved") return TouchPhase::Moved;
    if (name == "stationary") return TouchPhase::Stationary;
    if (name == "ended") return TouchPhase::Ended;
    if (name == "cancelled") return TouchPhase::Cancelled;
    return std::nullopt;
}

// Every line may also carry its "frame"; a check reads the line through the shared reader and
// throws at the value that is wrong, which the script words as file:line: /pointer: what.
const JsonReader& Keys(const JsonReader& line, std::initializer_list<std::string_view> allowed) {
    // For a touch line the list becomes frame, touch, x, y, id. The views point at the callers'
    // text, which only has to last through this call.
    std::vector<std::string_view> keys{"frame"};
    keys.insert(keys.end(), allowed);
    return line.OnlyKeys(keys, "an input line");
}

// The key is both the kind of line and the field that holds the button's name. The lambdas keep
// the bare pointer, so pass a string literal or other text that outlives the command.
ScriptCommand ButtonCommand(const char* key, bool held) {
    return {
        [key](const Json& data, std::string&) {
            const JsonReader line(data);
            Keys(line, {key});
            const JsonReader name = line.Required(key, "a button");
            // The type is tested before String() is called, so a number or a null fails with the
            // same list of buttons as an unknown name.
            if (!name.Value().is_string() || !KnownButton(name.String()))
                name.Fail("needs a button: " + ButtonNames());
            return true;
        },
        [key, held](const Json& line) {
            // Press and release act as the same holder, Script, and differ only in held.
            if (InputService* s = ServiceFor(line))
                s->HoldButton(line[key].get<std::string>(), InputService::Holder::Script, held);
        },
    };
}

ScriptCommand AxisCommand() {
    return {
        [](const Json& data, std::string&) {
            const JsonReader line(data);
            Keys(line, {"axis", "value"});
            const JsonReader axis = line.Required("axis", "an axis");
            if (!axis.Value().is_string() || !KnownAxis(axis.String())) axis.Fail("names no axis there is");
            // Float is called for its check alone: 1.5 is refused here, while the run step reads
            // the value again from the raw line without testing it.
            line.Required("value", "a number from -1 to 1").Float(-1, 1);
            return true;
        },
        [](const Json& line) {
            if (InputService* s = ServiceFor(line))
                s->OverrideAxis(line["axis"].get<std::string>(), line["value"].get<float>());
        },
    };
}

ScriptCommand TouchCommand() {
    return {
        [](const Json& data, std::string&) {
            const JsonReader line(data);
            Keys(line, {"touch", "x", "y", "id"});
            const JsonReader touch = line.Required("touch", "a phase");
            // A value that is not a string becomes nullopt too, so both mistakes end in the one
            // message below.
            const auto phase = touch.Value().is_string() ? PhaseFromName(touch.String()) : std::nullopt;
            if (!phase) touch.Fail("needs began, moved, stationary, ended or cancelled");
            // Reading *phase is sound only because Fail throws and does not return.
            const bool needsPosition = *phase == TouchPhase::Began || *phase == TouchPhase::Moved;
            // One coordinate without the other is refused for each phase. {"touch": "ended"}
            // passes with no position, {"touch": "moved"} does not. Past this test x and y are
            // both there or both absent, so asking for x alone is enough.
            if (line.Has("x") != line.Has("y") || (needsPosition && !line.Has("x")))
                line.Fail("a touch that begins or moves needs \"x\" and \"y\" in screen pixels");
            if (line.Has("x")) {
                line.Required("x", "screen pixels").Float();
                line.Required("y", "screen pixels").Float();
            }
            // The id is optional, from 0 to 1000. A line without one runs as id 0, so touches
            // meant to be held at the same time need ids of their own.
            if (auto id = line.Find("id")) id->Integer<int>(0, 1000);
            return true;
        },
        [](const Json& line) {
            InputService* s = ServiceFor(line);
            if (!s) return;
            const bool hasPosition = line.contains("x");
            const Vector2 at = hasPosition ? Vector2{line["x"].get<float>(), line["y"].get<float>()} : Vector2{};
            // hasPosition goes along with the point, so that a touch given without coordinates can
            // be told from one placed on purpose.
            s->ScriptTouch(line.value("id", 0), *PhaseFromName(line["touch"].get<std::string>()), at, hasPosition);
        },
    };
}

ScriptCommand KeyCommand() {
    return {
        [](const Json& data, std::string&) {
            const JsonReader line(data);
            Keys(line, {"key"});
            const JsonReader key = line.Required("key", "an SDL key name");
            // The name is resolved here only to prove that it can be; the run step resolves it
            // again and dereferences the result untested.
            if (!key.Value().is_string() || !KeyCodeFromName(key.String()))
                key.Fail("needs an SDL key name (\"Return\", \"Escape\", \"Space\", \"M\")");
            return true;
        },
        [](const Json& line) {
            if (InputService* s = ServiceFor(line)) s->TapKey(*KeyCodeFromName(line["key"].get<std::string>()));
        },
    };
}

/// {"frame": 300, "focus": false}: the window loses the focus (true: gets it back), as a desktop does.
ScriptCommand FocusCommand() {
    return {
        [](const Json& data, std::string&) {
            const JsonReader line(data);
            Keys(line, {"focus"});
            line.Required("focus", "true or false").Bool();
            return true;
        },
        [](const Json& line) {
            if (InputService* s = ServiceFor(line)) s->SetFocused(line["focus"].get<bool>());
        },
    };
}

}  // namespace

// Press and release give their word twice, as the kind of line and as the field to read, and the
// two must stay the same. RunScene gets here through RegisterPlatformTypes, ahead of loading the
// script.
void RegisterInputScriptCommands() {
    RegisterScriptCommand("press", ButtonCommand("press", true));
    RegisterScriptCommand("release", ButtonCommand("release", false));
    RegisterScriptCommand("axis", AxisCommand());
    RegisterScriptCommand("touch", TouchCommand());
    RegisterScriptCommand("key", KeyCommand());
    RegisterScriptCommand("focus", FocusCommand());
}

}  // namespace platform
