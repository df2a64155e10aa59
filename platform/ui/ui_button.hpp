// A button: an image with normal, pressed, disabled and focused looks (a tint each, and a sprite of its
// own for pressed and disabled when given) that raises its click when a press is released over it.
#pragma once

#include "platform/core/event.hpp"
#include "platform/reflect/wired_event.hpp"
#include "platform/ui/ui_image.hpp"

namespace platform {

class UiButton : public UiImage {
public:
    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool on) { m_Interactable = on; UiChanges::NoteSetting(this); }
    /// Raises the click (scene wiring, then code), as a finished press or Enter does.
    void Click();

    /// A pointer has just come down on the button (the topmost widget there), usable or not: `usable`
    /// says whether it is (its own flag and its groups'). Here: nothing; the press itself is the canvas's.
    virtual void OnPointerDown(bool usable) { (void)usable; }

    void DrawWidget(const UiDrawContext& context, const UiBox& box, const UiWidgetState& state) override;
    void Describe(Fields& fields) override;

    /// For code; scene data wires `m_OnClick`.
    Event<> OnClicked{"UiButton.Click", this};

private:
    bool m_Interactable = true;
    Color m_PressedColor{0.78f, 0.78f, 0.78f, 1};
    Color m_DisabledColor{0.55f, 0.55f, 0.55f, 0.6f};
    Color m_FocusedColor{1, 0.95f, 0.7f, 1};
    Ref<Sprite> m_PressedSprite;
    Ref<Sprite> m_DisabledSprite;
    WiredEvent<> m_OnClick;
};

}  // namespace platform
