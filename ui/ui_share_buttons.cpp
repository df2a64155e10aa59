/*
 * Sends one trigger to a background animator and a list of button animators, so that they change
 * together. Toggle flips the open flag first and picks the trigger from its new value; a direct
 * SetTrigger call leaves that flag as it was.
 */
#include "ui/ui_share_buttons.hpp"

#include "platform/anim/animator.hpp"
#include "platform/reflect/fields.hpp"

namespace Tolvane::UI {

void UIShareButtons::Start() { SetTrigger("Close"); }

void UIShareButtons::Toggle() {
    m_IsOpen = !m_IsOpen;
    SetTrigger(m_IsOpen ? "Open" : "Close");
}

void UIShareButtons::SetTrigger(std::string trigger) {
    if (platform::Animator* background = m_ShareBackground.Get()) background->SetTrigger(trigger);
    // An empty reference is skipped, and the buttons after it still get the trigger.
    for (const platform::Ref<platform::Animator>& button : m_ShareButtons)
        if (platform::Animator* animator = button.Get()) animator->SetTrigger(trigger);
}

void UIShareButtons::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_ShareBackground", m_ShareBackground, platform::Required);
    f.Field("m_ShareButtons", m_ShareButtons);
    f.Field("m_IsOpen", m_IsOpen);
    f.Operation("Toggle", &UIShareButtons::Toggle);
    f.Operation("SetTrigger", &UIShareButtons::SetTrigger);
}

}  // namespace Tolvane::UI
