#include "platform/input/bindings.hpp"

#include <SDL.h>

#include "platform/reflect/fields.hpp"

namespace platform {
namespace {

constexpr std::string_view kPadPrefix = "pad:";

std::string_view WithoutPadPrefix(std::string_view name) {
    return name.starts_with(kPadPrefix) ? name.substr(kPadPrefix.size()) : name;
}

// A name as one step of a JSON path ("/" and "~" are escaped there).
std::string PathStep(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

InputSource Key(const char* name) { return {InputSource::Kind::Key, *KeyCodeFromName(name)}; }
InputSource Pad(int button) { return {InputSource::Kind::Pad, button}; }

std::vector<InputSource> ReadSources(const Json& list, const std::string& at) {
    if (!list.is_array()) throw FieldError("expected a list of keys or controller buttons", at);
    std::vector<InputSource> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string where = at + "/" + std::to_string(i);
        if (!list[i].is_string()) throw FieldError("expected a key name, \"pad:<button>\" or \"mouse:<button>\"", where);
        const std::string name = list[i].get<std::string>();
        auto source = ParseInputSource(name);
        if (!source) throw FieldError("no key, controller button or mouse button is called '" + name + "'", where);
        out.push_back(*source);
    }
    return out;
}

AxisBinding ReadAxis(const Json& data, const std::string& at) {
    if (!data.is_object())
        throw FieldError("expected {\"constant\": v} or {\"negative\", \"positive\", \"stick\", \"deadZone\"}", at);
    AxisBinding axis;
    for (const auto& [key, value] : data.items()) {
        const std::string where = at + "/" + PathStep(key);
        if (key == "constant") {
            if (!value.is_number()) throw FieldError("expected a number from -1 to 1", where);
            const float v = value.get<float>();
            if (v < -1.0f || v > 1.0f) throw FieldError("expected a number from -1 to 1", where);
            axis.constant = v;
        } else if (key == "negative") {
            axis.negative = ReadSources(value, where);
        } else if (key == "positive") {
            axis.positive = ReadSources(value, where);
        } else if (key == "stick") {
            const std::string name = value.is_string() ? value.get<std::string>() : std::string();
            auto stick = ControllerAxisFromName(name);
            if (!stick || !name.starts_with(kPadPrefix))
                throw FieldError("expected \"pad:\" and leftx, lefty, rightx, righty, lefttrigger or righttrigger", where);
            axis.stick = *stick;
        } else if (key == "deadZone") {
            if (!value.is_number() || value.get<float>() < 0.0f || value.get<float>() >= 1.0f)
                throw FieldError("expected a number from 0 up to (not including) 1", where);
            axis.deadZone = value.get<float>();
        } else {
            throw FieldError("unknown key '" + key + "' (constant, negative, positive, stick, deadZone)", where);
        }
    }
    if (axis.constant && (!axis.negative.empty() || !axis.positive.empty() || axis.stick >= 0))
        throw FieldError("a constant axis takes no keys or stick", at);
    return axis;
}

}  // namespace

std::optional<std::int32_t> KeyCodeFromName(std::string_view name) {
    if (name.empty()) return std::nullopt;
    const SDL_Keycode code = SDL_GetKeyFromName(std::string(name).c_str());
    if (code == SDLK_UNKNOWN) return std::nullopt;
    return code;
}

std::optional<int> ControllerButtonFromName(std::string_view name) {
    const std::string bare(WithoutPadPrefix(name));
    if (bare.empty()) return std::nullopt;
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(bare.c_str());
    if (button == SDL_CONTROLLER_BUTTON_INVALID) return std::nullopt;
    return static_cast<int>(button);
}

std::optional<int> ControllerAxisFromName(std::string_view name) {
    const std::string bare(WithoutPadPrefix(name));
    if (bare.empty()) return std::nullopt;
    const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(bare.c_str());
    if (axis == SDL_CONTROLLER_AXIS_INVALID) return std::nullopt;
    return static_cast<int>(axis);
}

std::optional<InputSource> ParseInputSource(std::string_view text) {
    if (text.starts_with(kPadPrefix)) {
        if (auto button = ControllerButtonFromName(text)) return InputSource{InputSource::Kind::Pad, *button};
        return std::nullopt;
    }
    if (text.starts_with("mouse:")) {
        const std::string_view which = text.substr(6);
        if (which == "left") return InputSource{InputSource::Kind::Mouse, SDL_BUTTON_LEFT};
        if (which == "middle") return InputSource{InputSource::Kind::Mouse, SDL_BUTTON_MIDDLE};
        if (which == "right") return InputSource{InputSource::Kind::Mouse, SDL_BUTTON_RIGHT};
        return std::nullopt;
    }
    if (auto code = KeyCodeFromName(text)) return InputSource{InputSource::Kind::Key, *code};
    return std::nullopt;
}

InputBindings InputBindings::Defaults() {
    InputBindings b;
    b.buttons["Jump"] = {Key("Space"), Key("Up"), Key("W"), Pad(SDL_CONTROLLER_BUTTON_A)};
    b.buttons["Guard"] = {Key("G"), Pad(SDL_CONTROLLER_BUTTON_Y)};
    b.buttons["Fire"] = {Key("F"), Pad(SDL_CONTROLLER_BUTTON_X)};
    b.buttons["Roll"] = {Key("Left Shift"), Pad(SDL_CONTROLLER_BUTTON_B)};
    AxisBinding horizontal;
    horizontal.negative = {Key("Left"), Key("A"), Pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT)};
    horizontal.positive = {Key("Right"), Key("D"), Pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)};
    horizontal.stick = SDL_CONTROLLER_AXIS_LEFTX;
    b.axes["Horizontal"] = horizontal;
    return b;
}

InputBindings InputBindings::FromSection(const Json& section, InputBindings base) {
    if (!section.is_object()) throw FieldError("expected {\"buttons\": {...}, \"axes\": {...}}");
    for (const auto& [key, value] : section.items()) {
        if (key == "buttons") {
            if (!value.is_object()) throw FieldError("expected {\"Name\": [sources]}", "/buttons");
            for (const auto& [name, sources] : value.items()) {
                const std::string at = "/buttons/" + PathStep(name);
                if (name.empty()) throw FieldError("a button needs a name", at);
                base.buttons[name] = ReadSources(sources, at);
            }
        } else if (key == "axes") {
            if (!value.is_object()) throw FieldError("expected {\"Name\": {axis}}", "/axes");
            for (const auto& [name, axis] : value.items()) {
                const std::string at = "/axes/" + PathStep(name);
                if (name.empty()) throw FieldError("an axis needs a name", at);
                base.axes[name] = ReadAxis(axis, at);
            }
        } else {
            throw FieldError("unknown key '" + key + "' (buttons, axes)", "/" + PathStep(key));
        }
    }
    return base;
}

}  // namespace platform
