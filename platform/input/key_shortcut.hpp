// A desktop shortcut: a key (or a controller button) that raises a scene-wired event, such as Escape
// for pause, M for sound, F11 for full screen and Return to restart.
#pragma once

#include <optional>
#include <string>

#include "platform/core/component.hpp"
#include "platform/input/bindings.hpp"
#include "platform/reflect/wired_event.hpp"

namespace platform {

/// Looks at this frame's input in Update, which runs whatever the time scale, so it works while the
/// game is paused. A name that is neither a key nor a controller button is reported once.
class KeyShortcut : public Component {
public:
    const std::string& Key() const { return m_Key; }
    /// An SDL key name ("Escape", "M", "F11", "Return"); empty for none.
    void SetKey(std::string key);
    const std::string& ControllerButton() const { return m_ControllerButton; }
    /// An SDL controller button name ("start", "back"; "pad:start" too); empty for none.
    void SetControllerButton(std::string button);
    WiredEvent<>& OnPressed() { return m_OnPressed; }

    void Describe(Fields& fields) override;
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Check();

    std::string m_Key;
    std::string m_ControllerButton;
    WiredEvent<> m_OnPressed;
    // Found from the names when they are set, so that a frame asks the input service by number.
    std::optional<InputSource> m_keySource;
    std::optional<InputSource> m_buttonSource;
};

}  // namespace platform
