/*
 * Keeps one manager reachable through Singleton and moves the interface between pages. Start opens
 * the first page of the list; later requests go through OpenScreen, which closes the active page
 * and lets its OnClosed event open the next. Windows are tracked apart from pages, so changing
 * pages does not touch them.
 */
#include "ui/ui_manager.hpp"

#include <string>

#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/reflect/fields.hpp"
#include "ui/ui_screen.hpp"
#include "ui/ui_window.hpp"

namespace Tolvane::UI {

void UIManager::Awake() {
    // The first manager to wake keeps the role; a later one destroys its whole game object, not
    // just this component.
    if (m_Singleton && m_Singleton.Get() != this) {
        m_IsDuplicate = true;
        platform::Destroy(&gameObject());
        return;
    }
    m_Singleton = this;
}

void UIManager::Start() {
    // A duplicate can still reach Start before it is destroyed, and must not open a page.
    if (m_IsDuplicate) return;
    // A scene without pages (a tool's, a test's) has nothing to show.
    if (m_Screens.empty() || !m_Screens.front()) return;
    OpenScreen(m_Screens.front().Get());
}

UIScreen* UIManager::ScreenAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_Screens.size()) {
        platform::Log("UIManager: there is no page " + std::to_string(index));
        return nullptr;
    }
    return m_Screens[static_cast<std::size_t>(index)].Get();
}

// The new page counts as active at once, before it has opened. With no active page there is no
// closing to wait for, so it opens directly.
void UIManager::OpenScreen(UIScreen* screen) {
    if (!screen) return;
    CloseAllScreens(m_ActiveScreen.Get());
    UIScreen* active = m_ActiveScreen.Get();
    m_ActiveScreen = screen;
    if (!active) {
        screen->Open();
        return;
    }
    // OnClosed is emptied after each raise, so this link works for one closing and must be made
    // anew for each change.
    active->OnClosed.Subscribe({screen, &UIScreen::Open});
    active->Close();
}

void UIManager::OpenScreen(int index) { OpenScreen(ScreenAt(index)); }

void UIManager::CloseScreen(UIScreen* screen) {
    if (!screen) return;
    // Cleared before Close, so listeners to the closing no longer find this page as the active
    // one.
    if (m_ActiveScreen.Get() == screen) m_ActiveScreen = nullptr;
    screen->Close();
}

void UIManager::CloseScreen(int index) { CloseScreen(ScreenAt(index)); }

void UIManager::CloseAllScreens(UIScreen* except) {
    // An empty entry reaches CloseScreen as null and is ignored there.
    for (const platform::Ref<UIScreen>& screen : m_Screens)
        if (!except || screen.Get() != except) CloseScreen(screen.Get());
}

void UIManager::CloseAllScreens() { CloseAllScreens(m_ActiveScreen.Get()); }

void UIManager::OpenWindow(UIWindow* window) {
    if (!window) return;
    window->Open();
    // Only the window opened last is remembered for CloseActiveWindow.
    m_ActiveWindow = window;
}

void UIManager::CloseWindow(UIWindow* window) {
    if (!window) return;
    if (m_ActiveWindow.Get() == window) m_ActiveWindow = nullptr;
    window->Close();
}

void UIManager::CloseActiveWindow() {
    if (m_ActiveWindow) CloseWindow(m_ActiveWindow.Get());
}

void UIManager::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_Screens", m_Screens);
    // The casts choose between overloads, and the index versions get names of their own.
    f.Operation("OpenScreen", static_cast<void (UIManager::*)(UIScreen*)>(&UIManager::OpenScreen));
    f.Operation("OpenScreenAt", static_cast<void (UIManager::*)(int)>(&UIManager::OpenScreen));
    f.Operation("CloseScreen", static_cast<void (UIManager::*)(UIScreen*)>(&UIManager::CloseScreen));
    f.Operation("CloseScreenAt", static_cast<void (UIManager::*)(int)>(&UIManager::CloseScreen));
    f.Operation("CloseAllScreens", static_cast<void (UIManager::*)()>(&UIManager::CloseAllScreens));
    f.Operation("OpenWindow", &UIManager::OpenWindow);
    f.Operation("CloseWindow", &UIManager::CloseWindow);
    f.Operation("CloseActiveWindow", &UIManager::CloseActiveWindow);
}

}  // namespace Tolvane::UI
