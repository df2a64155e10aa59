#include "ui/ui_window.hpp"

#include "platform/core/game_object.hpp"
#include "platform/reflect/fields.hpp"

namespace Tolvane::UI {

void UIWindow::Open() { gameObject().SetActive(true); }
void UIWindow::Close() { gameObject().SetActive(false); }
void UIWindow::Describe(platform::Fields& fields) {
    Component::Describe(fields);
    fields.Operation("Open", &UIWindow::Open);
    fields.Operation("Close", &UIWindow::Close);
}

}  // namespace Tolvane::UI
