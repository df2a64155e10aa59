// The headless script's input lines: "press", "release", "axis", "touch" and "key".
#include "platform/app/input_script.hpp"

#include <initializer_list>
#include <optional>
#include <string>

#include "platform/app/script.hpp"
#include "platform/core/log.hpp"
#include "platform/input/bindings.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_service.hpp"

namespace platform {
namespace {

// Script lines are checked against the bindings of the run's input service; a run without one has
// the defaults.
bool KnownButton(const std::string& name) {
    if (const InputService* s = InputService::Current()) return s->HasButton(name);
    return InputBindings::Defaults().buttons.count(name) > 0;
}
bool KnownAxis(const std::string& name) {
    if (const InputService* s = InputService::Current()) return s->HasAxis(name);
    return InputBindings::Defaults().axes.count(name) > 0;
}

std::string ButtonNames() {
    const InputService* s = InputService::Current();
    const InputBindings bindings = s ? s->Bindings() : InputBindings::Defaults();
    std::string out;
    for (const auto& [name, sources] : bindings.buttons) out += (out.empty() ? "" : ", ") + name;
    return out;
}

bool OnlyKeys(const Json& line, std::initializer_list<const char*> allowed, std::string& error) {
    for (const auto& [key, value] : line.items()) {
        bool ok = key == "frame";
        for (const char* a : allowed) ok = ok || key == a;
        if (!ok) {
            error = "unknown key '" + key + "'";
            return false;
        }
    }
    return true;
}

InputService* ServiceFor(const Json& line) {
    InputService* s = InputService::Current();
    if (!s) Log("Script: no input service to take " + line.dump());
    return s;
}

std::optional<TouchPhase> PhaseFromName(const std::string& name) {
    if (name == "began") return TouchPhase::Began;
    if (name == "moved") return TouchPhase::Moved;
    if (name == "stationary") return TouchPhase::Stationary;
    if (name == "ended") return TouchPhase::Ended;
    if (name == "cancelled") return TouchPhase::Cancelled;
    return std::nullopt;
}

ScriptCommand ButtonCommand(const char* key, bool held) {
    return {
        [key](const Json& line, std::string& error) {
            if (!OnlyKeys(line, {key}, error)) return false;
            const Json& name = line[key];
            if (!name.is_string() || !KnownButton(name.get<std::string>())) {
                error = "\"" + std::string(key) + "\" needs a button: " + ButtonNames();
                return false;
            }
            return true;
        },
        [key, held](const Json& line) {
            if (InputService* s = ServiceFor(line))
                s->HoldButton(line[key].get<std::string>(), InputService::Holder::Script, held);
        },
    };
}

ScriptCommand AxisCommand() {
    return {
        [](const Json& line, std::string& error) {
            if (!OnlyKeys(line, {"axis", "value"}, error)) return false;
            if (!line["axis"].is_string() || !KnownAxis(line["axis"].get<std::string>())) {
                error = "\"axis\" names no axis there is";
                return false;
            }
            if (!line.contains("value") || !line["value"].is_number() || line["value"].get<float>() < -1.0f ||
                line["value"].get<float>() > 1.0f) {
                error = "\"value\" needs a number from -1 to 1";
                return false;
            }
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
        [](const Json& line, std::string& error) {
            if (!OnlyKeys(line, {"touch", "x", "y", "id"}, error)) return false;
            const auto phase = line["touch"].is_string() ? PhaseFromName(line["touch"].get<std::string>()) : std::nullopt;
            if (!phase) {
                error = "\"touch\" needs began, moved, stationary, ended or cancelled";
                return false;
            }
            const bool needsPosition = *phase == TouchPhase::Began || *phase == TouchPhase::Moved;
            if (line.contains("x") != line.contains("y") || (needsPosition && !line.contains("x"))) {
                error = "a touch that begins or moves needs \"x\" and \"y\" in screen pixels";
                return false;
            }
            if (line.contains("x") && (!line["x"].is_number() || !line["y"].is_number())) {
                error = "\"x\" and \"y\" are screen pixels";
                return false;
            }
            if (line.contains("id") && (!line["id"].is_number_integer() || line["id"].get<long long>() < 0 ||
                                        line["id"].get<long long>() > 1000)) {
                error = "\"id\" is a touch number from 0 to 1000";
                return false;
            }
            return true;
        },
        [](const Json& line) {
            InputService* s = ServiceFor(line);
            if (!s) return;
            const bool hasPosition = line.contains("x");
            const Vector2 at = hasPosition ? Vector2{line["x"].get<float>(), line["y"].get<float>()} : Vector2{};
            s->ScriptTouch(line.value("id", 0), *PhaseFromName(line["touch"].get<std::string>()), at, hasPosition);
        },
    };
}

ScriptCommand KeyCommand() {
    return {
        [](const Json& line, std::string& error) {
            if (!OnlyKeys(line, {"key"}, error)) return false;
            if (!line["key"].is_string() || !KeyCodeFromName(line["key"].get<std::string>())) {
                error = "\"key\" needs an SDL key name (\"Return\", \"Escape\", \"Space\", \"M\")";
                return false;
            }
            return true;
        },
        [](const Json& line) {
            if (InputService* s = ServiceFor(line)) s->TapKey(*KeyCodeFromName(line["key"].get<std::string>()));
        },
    };
}

}  // namespace

void RegisterInputScriptCommands() {
    RegisterScriptCommand("press", ButtonCommand("press", true));
    RegisterScriptCommand("release", ButtonCommand("release", false));
    RegisterScriptCommand("axis", AxisCommand());
    RegisterScriptCommand("touch", TouchCommand());
    RegisterScriptCommand("key", KeyCommand());
}

}  // namespace platform
