/*
 * Raises a group's back events, the scene's wired one before the code's, and describes its
 * settings and operations by name, with alpha limited to 0 to 1.
 */
#include "platform/ui/ui_group.hpp"

#include "platform/reflect/fields.hpp"

namespace platform {

void UiGroup::Back() {
    m_OnBack.Raise();
    OnBack.Raise();
}

void UiGroup::Describe(Fields& f) {
    Component::Describe(f);
    f.Field("m_Alpha", m_Alpha, Limits{0, 1});
    f.Field("m_Interactable", m_Interactable);
    f.Field("m_BlocksInput", m_BlocksInput);
    f.Field("m_OnBack", m_OnBack);
    f.Operation("SetAlpha", &UiGroup::SetAlpha);
    f.Operation("SetInteractable", &UiGroup::SetInteractable);
    f.Operation("Back", &UiGroup::Back);
}

}  // namespace platform
