// A pop-up window shown over the pages (the rate-us window). Its animator (bool "Open") plays it in and
// out and calls `Opened` / `Closed`; a window never switches its animator on or off.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/object.hpp"
#include "platform/reflect/wired_event.hpp"

namespace platform {
class Animator;
class UiGroup;
}  // namespace platform

namespace Tolvane::UI {

class UIWindow : public platform::Component {
public:
    using OpenHandler = platform::Handler<>;
    using CloseHandler = platform::Handler<>;
    using OpenedEvent = platform::WiredEvent<UIWindow*>;
    using ClosedEvent = platform::WiredEvent<UIWindow*>;
    using OpenEvent = platform::WiredEvent<UIWindow*>;
    using CloseEvent = platform::WiredEvent<UIWindow*>;

    /// One-shot: emptied right after each raise.
    platform::Event<> OnOpened{"UIWindow.OnOpened", this};
    platform::Event<> OnClosed{"UIWindow.OnClosed", this};

    bool IsOpen() const { return m_Open; }

    void Open();
    void Close();
    /// Called by the opening and closing animations when they end.
    void Opened();
    void Closed();
    void OpenChanged(bool isOpen);

    void Describe(platform::Fields& fields) override;

private:
    platform::Ref<platform::Animator> m_Animator;
    platform::Ref<platform::UiGroup> m_CanvasGroup;
    OpenedEvent m_OnOpened;
    ClosedEvent m_OnClosed;
    OpenEvent m_OnOpen;
    CloseEvent m_OnClose;
    bool m_Open = false;
};

}  // namespace Tolvane::UI
