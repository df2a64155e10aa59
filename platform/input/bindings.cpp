/*
 * Turns the names of keys, controller buttons and mouse buttons into SDL codes and builds input
 * bindings from them. FromSection starts from a base set and replaces the buttons and axes that a
 * JSON section names, leaving the others. Every source in the section passes through
 * ParseInputSource, which gives nothing for an unknown name; the reading code reports that on the
 * JSON item it came from.
 */
#include "platform/input/bindings.hpp"

#include <SDL.h>

#include "platform/reflect/fields.hpp"

namespace platform {
namespace {

constexpr std::string_view kPadPrefix = "pad:";

std::string_view WithoutPadPrefix(std::string_view name) {
    return name.starts_with(kPadPrefix) ? name.substr(kPadPrefix.size()) : name;
}

// Only for names known to exist: the lookup's result is dereferenced unchecked.
InputSource Key(const char* name) { return {InputSource::Kind::Key, *KeyCodeFromName(name)}; }
InputSource Pad(int button) { return {InputSource::Kind::Pad, button}; }

std::vector<InputSource> ReadSources(const JsonReader& list) {
    const std::size_t count = list.List("a list of keys or controller buttons");
    std::vector<InputSource> out;
    for (std::size_t i = 0; i < count; ++i) {
        const JsonReader item = list.Item(i);
        if (!item.Value().is_string()) item.Fail("expected a key name, \"pad:<button>\" or \"mouse:<button>\"");
        auto source = ParseInputSource(item.String());
        // Fail must not return, as the next line dereferences `source`. An empty list is accepted
        // and gives a binding without sources.
        if (!source) item.Fail("no key, controller button or mouse button is called " + Quoted(item.String()));
        out.push_back(*source);
    }
    return out;
}

AxisBinding ReadAxis(const JsonReader& data) {
    data.Object("{\"constant\": v} or {\"negative\", \"positive\", \"stick\", \"deadZone\"}");
    data.OnlyKeys({"constant", "negative", "positive", "stick", "deadZone"}, "an axis");
    AxisBinding axis;
    if (auto constant = data.Find("constant")) axis.constant = constant->Float(-1, 1);
    if (auto negative = data.Find("negative")) axis.negative = ReadSources(*negative);
    if (auto positive = data.Find("positive")) axis.positive = ReadSources(*positive);
    if (auto stickValue = data.Find("stick")) {
        // A value that is not a string becomes an empty name, which the lookup refuses, so both
        // mistakes end in the same message.
        const std::string name = stickValue->Value().is_string() ? stickValue->String() : std::string();
        auto stick = ControllerAxisFromName(name);
        // The lookup takes a bare "leftx" too; the prefix test is what makes the section spell it
        // "pad:leftx".
        if (!stick || !name.starts_with(kPadPrefix))
            stickValue->Fail("expected \"pad:\" and leftx, lefty, rightx, righty, lefttrigger or righttrigger");
        axis.stick = *stick;
    }
    if (auto deadZone = data.Find("deadZone")) {
        axis.deadZone = deadZone->Float(0, 1);
        // The bounds given to Float include 1, so exactly 1 is turned away here.
        if (axis.deadZone >= 1.0f) deadZone->Fail("expected a number from 0 up to (not including) 1");
    }
    // The stick is compared with 0 inclusively because SDL numbers its left x axis 0. A deadZone
    // beside a constant passes.
    if (axis.constant && (!axis.negative.empty() || !axis.positive.empty() || axis.stick >= 0))
        data.Fail("a constant axis takes no keys or stick");
    return axis;
}

}  // namespace

std::optional<std::int32_t> KeyCodeFromName(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // SDL wants a terminated string, which a string_view does not promise, hence the copy.
    const SDL_Keycode code = SDL_GetKeyFromName(std::string(name).c_str());
    if (code == SDLK_UNKNOWN) return std::nullopt;
    return code;
}

// Takes "pad:a" and "a" alike; "pad:" alone leaves an empty name and gives none.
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

// The prefix settles the device: an unknown "pad:" or "mouse:" name gives none and is not tried as
// a key. Text with neither prefix is looked up as a key name.
std::optional<InputSource> ParseInputSource(std::string_view text) {
    if (text.starts_with(kPadPrefix)) {
        if (auto button = ControllerButtonFromName(text)) return InputSource{InputSource::Kind::Pad, *button};
        return std::nullopt;
    }
    if (text.starts_with("mouse:")) {
        const std::string_view which = text.substr(6);
        // Matched exactly, so "mouse:Left" gives none.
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
    // Keys, d-pad and stick share one axis, so the player can use whichever is at hand without
    // choosing a device.
    AxisBinding horizontal;
    horizontal.negative = {Key("Left"), Key("A"), Pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT)};
    horizontal.positive = {Key("Right"), Key("D"), Pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)};
    horizontal.stick = SDL_CONTROLLER_AXIS_LEFTX;
    b.axes["Horizontal"] = horizontal;
    return b;
}

InputBindings InputBindings::FromSection(const Json& section, InputBindings base) {
    const JsonReader in(section);
    in.Object("{\"buttons\": {...}, \"axes\": {...}}").OnlyKeys({"buttons", "axes"}, "the input section");
    if (auto buttons = in.Find("buttons")) {
        buttons->Object("{\"Name\": [sources]}").EachMember([&](const std::string& name, const JsonReader& sources) {
            if (name.empty()) sources.Fail("a button needs a name");
            // Replaces the whole list instead of adding to it: "Jump": ["Space"] over the defaults
            // drops Up, W and the controller button.
            base.buttons[name] = ReadSources(sources);
        });
    }
    if (auto axes = in.Find("axes")) {
        axes->Object("{\"Name\": {axis}}").EachMember([&](const std::string& name, const JsonReader& axis) {
            if (name.empty()) axis.Fail("an axis needs a name");
            // An axis is replaced whole as well: giving "Horizontal" only a deadZone loses its
            // default keys and stick.
            base.axes[name] = ReadAxis(axis);
        });
    }
    return base;
}

}  // namespace platform
