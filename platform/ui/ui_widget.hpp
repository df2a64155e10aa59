// A rectangle of the interface, anchored in its parent widget (or the canvas); the base of images, texts
// and buttons, and on its own an empty container that lays out its children.
#pragma once

#include "platform/core/component.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/ui_changes.hpp"

struct SDL_Renderer;

namespace platform {

class SpriteTextures;
class TextCache;

/// What a widget draws with: the renderer (its viewport the drawing area), the pictures, the texts,
/// and how canvas units map to pixels.
struct UiDrawContext {
    SDL_Renderer* renderer = nullptr;
    SpriteTextures* sprites = nullptr;
    TextCache* texts = nullptr;
    float scale = 1;           // pixels per canvas unit
    float areaHeight = 0;      // pixels: canvas y runs up, the screen's down
    /// A box in canvas units as the screen's pixels (top-left corner, y down).
    void ToPixels(const UiBox& box, float& x, float& y, float& w, float& h) const {
        x = box.x * scale;
        y = areaHeight - (box.y + box.h) * scale;
        w = box.w * scale;
        h = box.h * scale;
    }
};

/// How a widget is being drawn this frame.
struct UiWidgetState {
    float alpha = 1;          // the product of the groups' alphas above it
    bool interactable = true; // every group above it lets it be used
    bool pressed = false;     // a pointer holds it down and is over it
    bool focused = false;     // keyboard or controller focus is on it
    float scale = 1;          // the product of the local scales above it, for texts
};

class UiWidget : public Component {
public:
    const UiAnchoring& Anchoring() const { return m_anchoring; }
    void SetAnchoring(const UiAnchoring& anchoring) { m_anchoring = anchoring; UiChanges::NoteSetting(this); }
    void SetOffset(Vector2 offset) { m_anchoring.offset = offset; UiChanges::NoteSetting(this); }
    void SetSize(Vector2 size) { m_anchoring.size = size; UiChanges::NoteSetting(this); }

    /// Draws the widget in `box` (canvas units). Here: nothing.
    virtual void DrawWidget(const UiDrawContext& context, const UiBox& box, const UiWidgetState& state);
    /// Whether a pointer press over it stops there (images and buttons); a text lets it through.
    virtual bool CatchesPointer() const { return false; }

    void Describe(Fields& fields) override;
    // The kept layouts hear of a widget coming, going or switched: its object or one above it shown or
    // hidden, the widget switched on or off, added or destroyed.
    void OnEnable() final { UiChanges::Note(); }
    void OnDisable() final { UiChanges::Note(); }
    void OnDestroy() final { UiChanges::Note(); }

private:
    UiAnchoring m_anchoring;
};

}  // namespace platform
