// A sprite (the render layer's vector drawings or pictures) drawn into a widget's rectangle, tinted.
#pragma once

#include "platform/core/object.hpp"
#include "platform/render/sprite.hpp"
#include "platform/render/tintable.hpp"
#include "platform/ui/ui_widget.hpp"

namespace platform {

/// Draws `sprite` filling `box`, or as large as fits with its own shape (`keepAspect`), tinted.
void DrawSpriteInBox(const UiDrawContext& context, const Sprite& sprite, const UiBox& box, Color tint,
                     bool keepAspect);
/// Fills `box` with a plain colour.
void FillBox(const UiDrawContext& context, const UiBox& box, Color color);

/// Without a sprite an image is a plain rectangle of its colour (a panel, a dimming cover).
class UiImage : public UiWidget, public Tintable {
public:
    Sprite* GetSprite() const { return m_Sprite.Get(); }
    void SetSprite(Sprite* sprite) { m_Sprite = sprite; }
    Color GetColor() const override { return m_Color; }
    void SetColor(Color color) override { m_Color = color; }
    /// True: the sprite keeps its own shape, as large as fits; false: it is stretched to the rectangle.
    void SetKeepAspect(bool keep) { m_KeepAspect = keep; }

    void DrawWidget(const UiDrawContext& context, const UiBox& box, const UiWidgetState& state) override;
    bool CatchesPointer() const override { return m_CatchesPointer; }
    void Describe(Fields& fields) override;

protected:
    void DrawLook(const UiDrawContext& context, const UiBox& box, Sprite* sprite, Color tint) const;

private:
    Ref<Sprite> m_Sprite;
    Color m_Color{1, 1, 1, 1};
    bool m_KeepAspect = true;
    bool m_CatchesPointer = true;
};

}  // namespace platform
