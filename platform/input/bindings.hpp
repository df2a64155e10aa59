// The named buttons and axes of the virtual input layer, and the keys, controller parts and mouse
// buttons bound to each; a scene changes them through its "input" section.
//
// The "input" section of a scene file. Both keys are optional; a name given replaces that name's
// default binding as a whole, names not given keep their defaults:
//
//   "input": {
//     "buttons": {"Jump": ["Space", "Up", "W", "pad:a"], "Pause": ["Escape", "pad:start"]},
//     "axes": {
//       "Horizontal": {"negative": ["Left", "A"], "positive": ["Right", "D"], "stick": "pad:leftx",
//                      "deadZone": 0.2},
//       "Run": {"constant": 1}
//     }
//   }
//
// A source is one of
//   - an SDL key name: "Space", "Return", "Left Shift", "Escape", "M", "F11" (case does not matter);
//   - "pad:" and an SDL controller button: a b x y back guide start leftstick rightstick
//     leftshoulder rightshoulder dpup dpdown dpleft dpright (on any connected controller);
//   - "mouse:left", "mouse:middle" or "mouse:right".
// A button bound to [] still exists: only on-screen buttons and scripts press it.
// An axis is either {"constant": v} with v in [-1, 1] (the runner's Horizontal in the main scene), or
// any of: "negative" and "positive" source lists (each held side counts fully: -1, 0 or 1, with no
// smoothing), "stick": "pad:" and leftx lefty rightx righty lefttrigger righttrigger (y is positive
// upwards), "deadZone" in [0, 1) for the stick (0.2 unless given). When keys and stick both move the
// axis, the one further from 0 wins.
//
// Defaults: Jump = Space, Up, W, pad:a; Guard = G, pad:y; Fire = F, pad:x; Roll = Left Shift, pad:b;
// Horizontal = Left/A against Right/D, pad:dpleft/dpright and the left stick.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/variant.hpp"

namespace platform {

/// One key, controller button or mouse button, as named in bindings.
struct InputSource {
    enum class Kind : std::uint8_t { Key, Pad, Mouse, Holder };
    Kind kind = Kind::Key;
    std::int32_t code = 0;  // SDL keycode, controller button or mouse button; for a Holder, who holds it

    /// One number per source, for the tables that follow its state.
    std::int64_t Id() const { return (static_cast<std::int64_t>(kind) << 32) | static_cast<std::uint32_t>(code); }
    friend bool operator==(const InputSource&, const InputSource&) = default;
};

struct AxisBinding {
    std::optional<float> constant;
    std::vector<InputSource> negative;
    std::vector<InputSource> positive;
    int stick = -1;  // SDL controller axis; none when negative
    float deadZone = 0.2f;
};

struct InputBindings {
    std::map<std::string, std::vector<InputSource>, std::less<>> buttons;
    std::map<std::string, AxisBinding, std::less<>> axes;

    static InputBindings Defaults();
    /// `base` with the names a scene's "input" section gives replaced; throws `FieldError` (with the
    /// JSON path below the section) for anything it cannot use.
    static InputBindings FromSection(const Json& section, InputBindings base);
};

/// A source by its name in bindings ("Space", "pad:a", "mouse:left"); none when nothing has that name.
std::optional<InputSource> ParseInputSource(std::string_view text);
/// The SDL keycode of an SDL key name, case ignored; none for a name SDL does not know.
std::optional<std::int32_t> KeyCodeFromName(std::string_view name);
/// An SDL controller button by its name, with or without "pad:"; none when there is no such button.
std::optional<int> ControllerButtonFromName(std::string_view name);
/// An SDL controller axis by its name, with or without "pad:".
std::optional<int> ControllerAxisFromName(std::string_view name);

}  // namespace platform
