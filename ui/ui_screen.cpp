#include "ui/ui_screen.hpp"

#include "platform/core/game_object.hpp"
#include "platform/reflect/fields.hpp"

namespace Tolvane::UI {

void UIScreen::Open() { gameObject().SetActive(true); }
void UIScreen::Close() { gameObject().SetActive(false); }
void UIScreen::Describe(platform::Fields& fields) {
    Component::Describe(fields);
    fields.Operation("Open", &UIScreen::Open);
    fields.Operation("Close", &UIScreen::Close);
}

}  // namespace Tolvane::UI
