// A full-screen page of the interface (start, in-game, pause, end); the manager shows one at a time.
// Its animator (bool "Open") plays it in and out and calls `Opened` / `Closed` when a move ends.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/object.hpp"
#include "platform/reflect/wired_event.hpp"

namespace platform {
class Animator;
class GameObject;
class UiGroup;
}  // namespace platform

namespace Tolvane::UI {

class UIScreen : public platform::Component {
public:
    using OpenChangedHandler = platform::Handler<bool>;
    using OpenHandler = platform::Handler<>;
    using CloseHandler = platform::Handler<>;
    using OpenEvent = platform::WiredEvent<>;
    using OpenFinishEvent = platform::WiredEvent<>;
    using CloseEvent = platform::WiredEvent<>;
    using CloseFinishEvent = platform::WiredEvent<>;

    /// Raised with the new value of `open` whenever it changes hands at `Opened` or `Closed`.
    platform::Event<bool> OnOpenChanged{"UIScreen.OnOpenChanged", this};
    platform::Event<> OnClose{"UIScreen.OnClose", this};
    platform::Event<> OnOpen{"UIScreen.OnOpen", this};
    /// One-shot: emptied right after each raise, so a subscriber hears only the next finish.
    platform::Event<> OnClosed{"UIScreen.OnClosed", this};
    platform::Event<> OnOpened{"UIScreen.OnOpened", this};

    /// The page has finished opening and not yet finished closing.
    bool open() const { return m_Open; }

    void Open();
    void Close();
    /// Called by the opening and closing animations when they end.
    void Opened();
    void Closed();

    void Awake() override;
    void Describe(platform::Fields& fields) override;

protected:
    void OpenChanged();

private:
    platform::Ref<platform::Animator> m_Animator;
    platform::Ref<platform::UiGroup> m_CanvasGroup;
    OpenEvent m_OnOpen;
    OpenFinishEvent m_OnOpened;
    CloseEvent m_OnClose;
    CloseFinishEvent m_OnClosed;
    platform::Ref<platform::GameObject> m_FirstSelected;
    bool m_Open = false;
};

}  // namespace Tolvane::UI
