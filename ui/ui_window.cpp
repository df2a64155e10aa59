/*
 * Splits each change of state into a request and a completion. Open and Close raise a wired event
 * and set the animator's bool, while the flag and the canvas group wait for OpenChanged, which
 * Opened and Closed call.
 */
#include "ui/ui_window.hpp"

#include "platform/anim/animator.hpp"
#include "platform/reflect/fields.hpp"
#include "ui/open_close.hpp"

namespace Tolvane::UI {

void UIWindow::Open() {
    m_OnOpen.Raise(this);
    if (m_Animator) m_Animator->SetBool("Open", true);
}

void UIWindow::Close() {
    m_OnClose.Raise(this);
    if (m_Animator) m_Animator->SetBool("Open", false);
}

// Listeners of both events still read the old IsOpen, since OpenChanged runs last; the one-shot
// ones are called first.
void UIWindow::Opened() {
    RaiseOnce(OnOpened);
    m_OnOpened.Raise(this);
    OpenChanged(true);
}

void UIWindow::Closed() {
    RaiseOnce(OnClosed);
    m_OnClosed.Raise(this);
    OpenChanged(false);
}

void UIWindow::OpenChanged(bool isOpen) {
    m_Open = isOpen;
    GroupFollowsOpen(m_CanvasGroup.Get(), isOpen);
}

void UIWindow::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_Animator", m_Animator);
    f.Field("m_CanvasGroup", m_CanvasGroup);
    f.Field("m_OnOpened", m_OnOpened);
    f.Field("m_OnClosed", m_OnClosed);
    f.Field("m_OnOpen", m_OnOpen);
    f.Field("m_OnClose", m_OnClose);
    f.Operation("Open", &UIWindow::Open);
    f.Operation("Close", &UIWindow::Close);
    f.Operation("Opened", &UIWindow::Opened);
    f.Operation("Closed", &UIWindow::Closed);
}

}  // namespace Tolvane::UI
