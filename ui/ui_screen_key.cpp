#include "ui/ui_screen_key.hpp"

#include "platform/input/input_service.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/ui/ui_button.hpp"
#include "ui/ui_screen.hpp"

namespace Tolvane::UI {

void UIScreenKey::Update() {
    // Most frames nothing went down, and the key is found by its name only when something did.
    const platform::InputService* input = platform::InputService::Current();
    if (!input || !input->AnySourceDown() || !input->KeyDown(m_Key)) return;
    // A page that is closing has handed over already: only an open page answers its key.
    if (!m_Screen->open() || !m_Button->Interactable()) return;
    m_Button->Click();
}

void UIScreenKey::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_Key", m_Key);
    f.Field("m_Screen", m_Screen, platform::Required);
    f.Field("m_Button", m_Button, platform::Required);
}

}  // namespace Tolvane::UI
