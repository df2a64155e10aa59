// The input service: reads keyboard, mouse, touch and controller events at the start of each frame
// and keeps the state that `Input` hands to game code for that frame.
//
// It goes first in the engine's service list, so that every later service and component of a frame
// sees that frame's input. Whatever arrives between two BeginFrames (platform events, on-screen button
// presses, script lines) is queued and applied, in order, by the next BeginFrame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/engine.hpp"
#include "platform/input/bindings.hpp"
#include "platform/input/input.hpp"

namespace platform {

class InputService final : public Service {
public:
    struct Settings {
        /// Starts SDL's controller support (which hot-plugs controllers). Headless runs leave it off so
        /// that a controller left plugged in cannot change a scripted run.
        bool openControllers = true;
    };

    InputService();
    explicit InputService(Settings settings);
    ~InputService() override;
    InputService(const InputService&) = delete;
    InputService& operator=(const InputService&) = delete;

    /// The newest input service still alive, or none: the one `Input` reads.
    static InputService* Current();

    void BeginFrame() override;
    void Shutdown() override;

    /// Pixel size of the drawing area, which turns normalised touch positions into pixels; the window
    /// sets it on every resize. 1280 x 720 until then.
    void SetScreenSize(int width, int height);
    Vector2 ScreenSize() const;

    void SetBindings(InputBindings bindings);
    const InputBindings& Bindings() const;
    bool HasButton(std::string_view button) const;
    bool HasAxis(std::string_view axis) const;

    /// Who holds a button down besides its bound sources.
    enum class Holder : std::int32_t { OnScreen = 0, Script = 1 };
    /// Queued for the next BeginFrame. A button that is not bound becomes one, bound to nothing.
    void HoldButton(std::string_view button, Holder holder, bool held);
    /// From the next BeginFrame on, the axis reads `value` whatever its binding says.
    void OverrideAxis(std::string_view axis, float value);
    /// A key pressed and released within the next frame.
    void TapKey(std::int32_t keyCode);
    /// As if the window lost or regained the focus (scripts, tests): lost, it lets go of everything held;
    /// either way the scene's components hear `OnApplicationPause` at the start of the next frame.
    void SetFocused(bool focused);
    /// A touch made up by a script; `id` tells its touches apart.
    void ScriptTouch(int id, TouchPhase phase, Vector2 position, bool hasPosition);

    // This frame's state, as `Input` reads it.
    float Axis(std::string_view axis) const;
    bool Button(std::string_view button) const;
    bool ButtonDown(std::string_view button) const;
    bool ButtonUp(std::string_view button) const;
    float Axis(const InputName& axis) const;
    bool Button(const InputName& button) const;
    bool ButtonDown(const InputName& button) const;
    bool ButtonUp(const InputName& button) const;
    bool Key(std::string_view key) const;
    bool KeyDown(std::string_view key) const;
    bool KeyUp(std::string_view key) const;
    bool ControllerButton(std::string_view button) const;
    bool ControllerButtonDown(std::string_view button) const;
    bool ControllerButtonUp(std::string_view button) const;
    /// Pressed in this frame, by a source found once: what shortcuts check every frame.
    bool SourceDown(const InputSource& source) const;
    /// Whether any key, mouse button or controller button went down in this frame: code that waits
    /// for one of several presses skips its lookups in the many frames without any.
    bool AnySourceDown() const;
    bool MouseButton(int button) const;
    bool MouseButtonDown(int button) const;
    bool MouseButtonUp(int button) const;
    Vector2 MousePosition() const;
    int TouchCount() const;
    Touch GetTouch(int index) const;
    /// Controllers open now.
    int ControllerCount() const;

private:
    struct State;
    /// Brings a name's lookup up to date with this service's names.
    void Find(const InputName& name, bool axis) const;
    std::unique_ptr<State> m_state;
};

}  // namespace platform
