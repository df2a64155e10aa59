/*
 * Passes presses on to the virtual button named by m_Button and remembers its own hold, so that
 * being disabled lets go only of what it pressed.
 */
#include "platform/input/on_screen_button.hpp"

#include "platform/input/input.hpp"
#include "platform/reflect/fields.hpp"

namespace platform {

void OnScreenButton::Press() {
    m_pressed = true;
    Input::PressVirtualButton(m_Button);
}

void OnScreenButton::Release() {
    m_pressed = false;
    Input::ReleaseVirtualButton(m_Button);
}

void OnScreenButton::OnDisable() {
    // Release clears the flag, so a second disable does nothing.
    if (m_pressed) Release();
}

void OnScreenButton::Describe(Fields& f) {
    Component::Describe(f);
    f.Field("m_Button", m_Button);
    f.Operation("Press", &OnScreenButton::Press);
    f.Operation("Release", &OnScreenButton::Release);
}

}  // namespace platform
