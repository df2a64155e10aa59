#include "ui/ui_screen.hpp"

#include "platform/anim/animator.hpp"
#include "platform/core/game_object.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_button.hpp"
#include "ui/open_close.hpp"

namespace Tolvane::UI {
namespace {

/// The animator plays the move to `open`; a page without one (a tool's, a test's) skips it.
void Play(platform::Animator* animator, bool open) {
    if (!animator) return;
    animator->SetEnabled(true);
    animator->SetBool("Open", open);
}

}  // namespace

void UIScreen::Awake() {
    // The manager chains the next page to these while the game plays: their room is made here.
    OnClosed.Reserve(2);
    OnOpened.Reserve(2);
}

void UIScreen::Open() {
    OnOpen.Raise();
    m_OnOpen.Raise();
    Play(m_Animator.Get(), true);
}

void UIScreen::Close() {
    OnClose.Raise();
    m_OnClose.Raise();
    Play(m_Animator.Get(), false);
}

void UIScreen::Opened() {
    RaiseOnce(OnOpened);
    m_OnOpened.Raise();
    m_Open = true;
    OpenChanged();
    // The page rests in its open pose until it is told to close.
    if (m_Animator) m_Animator->SetEnabled(false);
    if (platform::GameObject* first = m_FirstSelected.Get()) {
        auto* button = first->GetComponent<platform::UiButton>();
        auto* canvas = first->GetComponentInParent<platform::Canvas>();
        if (button && canvas) canvas->SetFocus(button);
    }
}

void UIScreen::Closed() {
    RaiseOnce(OnClosed);
    m_OnClosed.Raise();
    m_Open = false;
    OpenChanged();
    if (m_Animator) m_Animator->SetEnabled(true);
}

void UIScreen::OpenChanged() {
    GroupFollowsOpen(m_CanvasGroup.Get(), m_Open);
    OnOpenChanged.Raise(m_Open);
}

void UIScreen::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_Animator", m_Animator);
    f.Field("m_CanvasGroup", m_CanvasGroup);
    f.Field("m_OnOpen", m_OnOpen);
    f.Field("m_OnOpened", m_OnOpened);
    f.Field("m_OnClose", m_OnClose);
    f.Field("m_OnClosed", m_OnClosed);
    f.Field("m_FirstSelected", m_FirstSelected);
    f.Operation("Open", &UIScreen::Open);
    f.Operation("Close", &UIScreen::Close);
    f.Operation("Opened", &UIScreen::Opened);
    f.Operation("Closed", &UIScreen::Closed);
}

}  // namespace Tolvane::UI
