// A page's widgets as one: whether they can be used, whether they catch pointers, one alpha fading them
// all, and the page's "back" (Escape or the controller's B while the page has focus).
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/reflect/wired_event.hpp"
#include "platform/render/tintable.hpp"
#include "platform/ui/ui_changes.hpp"

namespace platform {

/// A colour animation fades the page: its alpha is the group's (the rest of the colour is ignored).
class UiGroup : public Component, public Tintable {
public:
    Color GetColor() const override { return {1, 1, 1, m_Alpha}; }
    void SetColor(Color color) override { SetAlpha(color.a < 0 ? 0 : color.a > 1 ? 1 : color.a); }
    float Alpha() const { return m_Alpha; }
    void SetAlpha(float alpha) { m_Alpha = alpha; UiChanges::NoteSetting(this); }
    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool on) { m_Interactable = on; UiChanges::NoteSetting(this); }
    /// False: pointers pass through the group's widgets to what lies under them.
    bool BlocksInput() const { return m_BlocksInput; }
    void SetBlocksInput(bool on) { m_BlocksInput = on; UiChanges::NoteSetting(this); }
    void Back();

    void Describe(Fields& fields) override;
    // The kept layouts hear of a group coming, going or switched, as of a widget.
    void OnEnable() final { UiChanges::Note(); }
    void OnDisable() final { UiChanges::Note(); }
    void OnDestroy() final { UiChanges::Note(); }

    Event<> OnBack{"UiGroup.Back", this};

private:
    float m_Alpha = 1;
    bool m_Interactable = true;
    bool m_BlocksInput = true;
    WiredEvent<> m_OnBack;
};

}  // namespace platform
