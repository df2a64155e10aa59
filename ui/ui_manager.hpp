// The interface manager: knows the pages, the page shown and the window open. Changing pages is
// chained: the new page starts opening when the old one has finished closing.
#pragma once

#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace Tolvane::UI {

class UIScreen;
class UIWindow;

class UIManager : public platform::Component {
public:
    /// The one live manager, or none.
    static UIManager* Singleton() { return m_Singleton.Get(); }

    /// Shows `screen` instead of the active page; it must not be empty.
    void OpenScreen(UIScreen* screen);
    /// The page at `index` of the pages; an index outside them is a caller's error (logged, ignored).
    void OpenScreen(int index);
    void CloseScreen(UIScreen* screen);
    void CloseScreen(int index);
    /// Every page but `except`; an empty `except` closes them all.
    void CloseAllScreens(UIScreen* except);
    /// Every page but the active one.
    void CloseAllScreens();
    void OpenWindow(UIWindow* window);
    void CloseWindow(UIWindow* window);
    void CloseActiveWindow();

    UIScreen* ActiveScreen() const { return m_ActiveScreen.Get(); }
    UIWindow* ActiveWindow() const { return m_ActiveWindow.Get(); }
    const std::vector<platform::Ref<UIScreen>>& Screens() const { return m_Screens; }

    void Describe(platform::Fields& fields) override;
    void Awake() override;
    void Start() override;

private:
    UIScreen* ScreenAt(int index) const;

    static inline platform::Ref<UIManager> m_Singleton;
    std::vector<platform::Ref<UIScreen>> m_Screens;
    platform::Ref<UIScreen> m_ActiveScreen;
    platform::Ref<UIWindow> m_ActiveWindow;
    // A second manager goes at the end of its first frame; until then it does nothing.
    bool m_IsDuplicate = false;
};

}  // namespace Tolvane::UI
