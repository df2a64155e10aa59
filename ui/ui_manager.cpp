#include "ui/ui_manager.hpp"

#include "platform/core/scene.hpp"
#include "platform/reflect/fields.hpp"
#include "ui/ui_screen.hpp"
#include "ui/ui_window.hpp"

namespace Tolvane::UI {

void UIManager::Awake() {
    if (m_Singleton && m_Singleton.Get() != this) {
        platform::Destroy(&gameObject());
        return;
    }
    m_Singleton = this;
}

void UIManager::OpenScreen(UIScreen* screen) {
    if (!screen) return;
    if (UIScreen* active = m_ActiveScreen.Get(); active && active != screen) active->Close();
    m_ActiveScreen = screen;
    screen->Open();
}

void UIManager::OpenWindow(UIWindow* window) {
    if (!window) return;
    window->Open();
    m_ActiveWindow = window;
}

void UIManager::CloseActiveWindow() {
    if (UIWindow* window = m_ActiveWindow.Get()) window->Close();
    m_ActiveWindow = nullptr;
}

void UIManager::Describe(platform::Fields& fields) {
    Component::Describe(fields);
    fields.Operation("OpenScreen", &UIManager::OpenScreen);
    fields.Operation("OpenWindow", &UIManager::OpenWindow);
    fields.Operation("CloseActiveWindow", &UIManager::CloseActiveWindow);
}

}  // namespace Tolvane::UI
