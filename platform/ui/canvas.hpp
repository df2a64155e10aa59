// The interface's root: lays out the widgets below it on a canvas scaled from a reference resolution,
// draws them over the world, and turns pointer presses, keys and controller buttons into clicks,
// focus moves and "back".
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/render/render_service.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/ui_button.hpp"
#include "platform/ui/ui_tree.hpp"
#include "platform/ui/ui_widget.hpp"

namespace platform {

class TextCache;
class UiButton;
class UiGroup;

class Canvas : public Component, public ScreenOverlay {
public:
    Canvas();
    ~Canvas() override;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void DrawOverlay(SDL_Renderer* renderer, const PixelRect& area, SpriteTextures& textures) override;
    void Describe(Fields& fields) override;

    /// The reference resolution in use: the field's, or the scene's display section when it has none.
    Vector2 ReferenceResolution() const;
    /// Pixels per canvas unit, and the canvas's size in its units, for a drawing area of `pixels`.
    float ScaleFor(Vector2 pixels) const;
    /// Brings the widgets' layout up to date for a drawing area of `pixels` (done every frame, and
    /// again before drawing; tools and tests may ask). Laid out again only when something it reads changed.
    void Layout(Vector2 pixels);
    /// Where a widget was last laid out, in canvas units; false when it was not (inactive, in a group
    /// faded out entirely, elsewhere).
    bool BoxOf(const UiWidget& widget, UiBox& box) const;
    /// The same with how it was laid out: its groups' alpha and whether it may be used.
    bool StateOf(const UiWidget& widget, UiBox& box, UiWidgetState& state) const;
    float Scale() const { return m_scale; }
    /// Counts the layouts made: what was read of an earlier layout still holds while it stays.
    std::uint64_t LayoutVersion() const { return m_tree.Version(); }
    /// The drawing area the widgets were last laid out for, in pixels.
    Vector2 DrawnPixels() const { return m_pixels; }
    /// The topmost widget that catches a pointer at `pixel` (the drawing area's pixels, y down).
    UiWidget* WidgetAt(Vector2 pixel) const;
    /// Whether a pointer at `pixel` lands on the interface (the game then leaves that press alone).
    bool PointerOverInterface(Vector2 pixel) const { return WidgetAt(pixel) != nullptr; }

    UiButton* Focused() const { return m_focus.Get(); }
    void SetFocus(UiButton* button) { m_focus = button; }
    /// The texts rendered so far, or none before the first drawing.
    const TextCache* Texts() const { return m_texts.get(); }

private:
    using Item = UiTree::Item;
    struct Press {
        int finger;
        Ref<UiButton> button;
        bool over;
    };

    Vector2 ToCanvas(Vector2 pixel) const;
    const Item* HitAt(Vector2 canvasPoint) const;
    const Item* ItemOf(const UiButton* button) const;
    void HandlePointers();
    void HandleFocus();
    void FindFocusPage();

    Vector2 m_ReferenceResolution{0, 0};
    float m_MatchHeight = 0.5f;

    RenderService* m_render = nullptr;
    std::unique_ptr<TextCache> m_texts;
    UiTree m_tree;
    std::vector<Press> m_presses;
    // The page in front and its buttons, as of the items of `m_focusVersion` (`UiTree::ButtonsVersion`).
    std::uint64_t m_focusVersion = 0;
    UiGroup* m_focusPage = nullptr;
    bool m_haveFocusPage = false;
    std::vector<UiBox> m_focusBoxes;
    std::vector<UiButton*> m_focusButtons;
    Ref<UiButton> m_focus;
    float m_scale = 1;
    Vector2 m_pixels{0, 0};
    // What `m_scale` was worked out from (with `m_pixels`).
    bool m_scaleKnown = false;
    Vector2 m_scaledFrom{0, 0};
    float m_scaledMatch = 0;
};

}  // namespace platform
