// Sprites: small vector drawings loaded from assets/sprites/*.json, or pictures an artist exported (PNG,
// SVG), and the component that draws one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/render/renderable.hpp"
#include "platform/render/sprite_image.hpp"
#include "platform/render/tintable.hpp"
#include "platform/render/vector_art.hpp"

namespace platform {

/// A loaded vector drawing or picture. A drawing's meshes are made once per fringe width and kept.
class Sprite final : public Object {
public:
    Sprite(std::string path, VectorArt art);
    Sprite(std::string path, SpriteImage image);
    const std::string& DisplayName() const override { return m_path; }
    /// Unique among every sprite of the run, unlike its address, which a later sprite may reuse.
    std::uint64_t Serial() const { return m_serial; }
    /// The drawing, for vector sprites; none for pictures.
    const VectorArt* Art() const { return m_art ? &*m_art : nullptr; }
    /// The picture, for sprites made from a PNG or SVG file; none for vector drawings.
    const SpriteImage* Image() const { return m_image ? &*m_image : nullptr; }
    /// The triangles of the drawing with an anti-aliasing fringe about `fringe` world units wide (none
    /// for a picture).
    const VectorMesh& Mesh(float fringe) const;

private:
    std::string m_path;
    std::uint64_t m_serial;
    std::optional<VectorArt> m_art;
    std::optional<SpriteImage> m_image;
    mutable std::vector<std::pair<float, VectorMesh>> m_meshes;
};

/// Draws a vector sprite as triangles with an anti-aliasing fringe of about a pixel: the way for
/// contexts that have no pictures of it, and for sprites too large for one.
void DrawSpriteTriangles(RenderContext& context, const Sprite& sprite, const Affine2D& localToWorld, Color tint);

/// Draws a sprite at its object's transform, tinted by a colour; a negative scale flips it.
class SpriteRenderer : public Renderable, public Tintable {
public:
    Sprite* GetSprite() const { return m_Sprite.Get(); }
    void SetSprite(Sprite* sprite) { m_Sprite = sprite; }
    Color GetColor() const override { return m_Color; }
    void SetColor(Color color) override { m_Color = color; }

    void Draw(RenderContext& context) override;
    void Describe(Fields& fields) override;

private:
    Ref<Sprite> m_Sprite;
    Color m_Color{1, 1, 1, 1};
    // The on-screen scale of the last frame, to tell a sprite at rest from one being scaled.
    Vector2 m_lastAxes{-1, -1};
};

}  // namespace platform
