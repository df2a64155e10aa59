/*
 * Picks a button's tint, sprite and drawn rectangle from its state, then leaves the drawing to the
 * image's DrawLook. Click raises the scene's wired event before the code's, without looking at the
 * interactable flag.
 */
#include "platform/ui/ui_button.hpp"

#include "platform/reflect/fields.hpp"

namespace platform {
namespace {

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

void UiButton::Click() {
    m_OnClick.Raise();
    OnClicked.Raise();
}

void UiButton::DrawWidget(const UiDrawContext& context, const UiBox& box, const UiWidgetState& state) {
    Sprite* sprite = GetSprite();
    Color tint = GetColor();
    UiBox drawn = box;
    // The order decides: an unusable button looks disabled even while pressed or focused, and a
    // press hides the focus look.
    if (!m_Interactable || !state.interactable) {
        tint = Multiply(tint, m_DisabledColor);
        if (m_DisabledSprite) sprite = m_DisabledSprite.Get();
    } else if (state.pressed) {
        tint = Multiply(tint, m_PressedColor);
        if (m_PressedSprite) sprite = m_PressedSprite.Get();
    } else if (state.focused) {
        // Focus shows as a warmer tint and a slightly larger button, readable without a pointer.
        tint = Multiply(tint, m_FocusedColor);
        const float grow = 0.06f;
        // Half the growth goes to each side, so the centre stays: x 100 and width 200 become 94
        // and 212.
        drawn = {box.x - box.w * grow * 0.5f, box.y - box.h * grow * 0.5f, box.w * (1 + grow), box.h * (1 + grow)};
    }
    tint.a *= state.alpha;
    DrawLook(context, drawn, sprite, tint);
}

void UiButton::Describe(Fields& f) {
    UiImage::Describe(f);
    f.Field("m_Interactable", m_Interactable);
    f.Field("m_PressedColor", m_PressedColor);
    f.Field("m_DisabledColor", m_DisabledColor);
    f.Field("m_FocusedColor", m_FocusedColor);
    f.Field("m_PressedSprite", m_PressedSprite);
    f.Field("m_DisabledSprite", m_DisabledSprite);
    f.Field("m_OnClick", m_OnClick);
    f.Operation("Click", &UiButton::Click);
    f.Operation("SetInteractable", &UiButton::SetInteractable);
}

}  // namespace platform
