// Sprites: small vector drawings loaded from assets/sprites/*.json, and the component that draws one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/render/renderable.hpp"
#include "platform/render/tintable.hpp"
#include "platform/render/vector_art.hpp"

namespace platform {

/// A loaded vector drawing. Its meshes are made once per fringe width and kept.
class Sprite final : public Object {
public:
    Sprite(std::string path, VectorArt art);
    const std::string& DisplayName() const override { return m_path; }
    const VectorArt& Art() const { return m_art; }
    /// The triangles of the drawing with an anti-aliasing fringe about `fringe` world units wide.
    const VectorMesh& Mesh(float fringe) const;

private:
    std::string m_path;
    VectorArt m_art;
    mutable std::vector<std::pair<float, VectorMesh>> m_meshes;
};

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
};

}  // namespace platform
