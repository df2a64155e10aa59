// The interface manager: knows the pages, the page shown and the window open.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace Tolvane::UI {

class UIScreen;
class UIWindow;

class UIManager : public platform::Component {
public:
    /// The one live manager, or none.
    static UIManager* Singleton() { return m_Singleton.Get(); }

    void OpenScreen(UIScreen* screen);
    void OpenWindow(UIWindow* window);
    void CloseActiveWindow();
    UIScreen* ActiveScreen() const { return m_ActiveScreen.Get(); }
    UIWindow* ActiveWindow() const { return m_ActiveWindow.Get(); }

    void Describe(platform::Fields& fields) override;
    void Awake() override;

private:
    static inline platform::Ref<UIManager> m_Singleton;
    platform::Ref<UIScreen> m_ActiveScreen;
    platform::Ref<UIWindow> m_ActiveWindow;
};

}  // namespace Tolvane::UI
