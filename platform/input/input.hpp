// What game code reads input through: named buttons and axes, keys, controller buttons, the mouse and
// touches of this frame, and the on-screen buttons' presses.
//
// Everything reads as not pressed, 0 or no touches while no `InputService` exists. A value read in a
// frame stays the same for the whole frame: input that arrives during a frame (an on-screen button
// pressed in an Update) counts from the next one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/math.hpp"
#include "platform/input/box_collider_3d.hpp"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

/// One finger on the screen, or the mouse while its left button is held (the mouse is a touch on
/// desktop). A finger that lifts in the frame it landed shows as Began, then as Ended a frame later.
struct Touch {
    /// Small and stable while the touch lasts: the lowest number no other current touch has.
    int fingerId = -1;
    TouchPhase phase = TouchPhase::Cancelled;
    /// Screen pixels of the drawing area: x to the right, y down from the top-left corner.
    Vector2 position;
};

struct AxisBinding;
namespace input_detail {
struct ButtonState;
}

/// A button or axis named once (at Awake) and then read every frame without looking its name up; the
/// name is looked up again only when the input service or its bindings change.
class InputName {
public:
    InputName() = default;
    explicit InputName(std::string name) : m_name(std::move(name)) {}
    const std::string& Name() const { return m_name; }

private:
    friend class InputService;
    std::string m_name;
    // What the name meant in the service's names of `m_generation` (0: not looked up yet).
    mutable std::uint64_t m_generation = 0;
    mutable const input_detail::ButtonState* m_button = nullptr;
    mutable const AxisBinding* m_axis = nullptr;
    mutable const float* m_override = nullptr;
};

class Input {
public:
    /// -1 to 1 (see bindings.hpp for how keys, sticks and constants make the value).
    static float GetAxis(std::string_view axis);
    /// Held now.
    static bool GetButton(std::string_view button);
    /// Pressed in this frame, even when also released in it.
    static bool GetButtonDown(std::string_view button);
    /// Released in this frame.
    static bool GetButtonUp(std::string_view button);
    /// The same by a name looked up once: what game code calls every frame.
    static float GetAxis(const InputName& axis);
    static bool GetButton(const InputName& button);
    static bool GetButtonDown(const InputName& button);
    static bool GetButtonUp(const InputName& button);

    /// Keys by their SDL names ("Space", "Return", "Left Shift", "Escape", "M", "F11").
    static bool GetKey(std::string_view key);
    static bool GetKeyDown(std::string_view key);
    static bool GetKeyUp(std::string_view key);
    /// Controller buttons by SDL's names ("a", "start", "dpup"; "pad:a" works too), on any controller.
    static bool GetControllerButton(std::string_view button);
    static bool GetControllerButtonDown(std::string_view button);
    static bool GetControllerButtonUp(std::string_view button);
    /// 0 is the left button, 1 the right, 2 the middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    /// Screen pixels, as for touches.
    static Vector2 MousePosition();

    /// Touches of this frame, including those reported as ended or cancelled in it.
    static int TouchCount();
    /// The touch at `index` in the order they began; a touch with fingerId -1 when there is none.
    static Touch GetTouch(int index);

    /// What the on-screen buttons call on press and release; the press counts from the next frame.
    static void PressVirtualButton(std::string_view button);
    static void ReleaseVirtualButton(std::string_view button);

    /// The nearest live `BoxCollider3D` on the ray of the main camera through a screen point.
    static bool RaycastBoxes(Vector2 screenPoint, RaycastHit3D& hit);

    /// True for a name SDL knows as a key.
    static bool IsKeyName(std::string_view key);
};

/// Registers KeyShortcut, BoxCollider3D, the scene section "input" and the script lines "press",
/// "release", "axis", "touch" and "key". Calling it again changes nothing.
void RegisterInputTypes();

}  // namespace platform
