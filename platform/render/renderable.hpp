// What the renderer draws: components that put triangles into the frame, in sorting order.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/transform.hpp"
#include "platform/render/vector_art.hpp"

namespace platform {

class Camera;
class Sprite;

/// The renderer's side of one frame's drawing, given to each `Renderable`.
class RenderContext {
public:
    virtual ~RenderContext() = default;
    /// Draws triangles whose vertices are in the space that `localToWorld` maps into the world.
    /// `tint` multiplies every vertex colour (alpha too).
    virtual void DrawTriangles(std::span<const VectorVertex> vertices, std::span<const int> indices,
                               const Affine2D& localToWorld, Color tint) = 0;
    /// Draws a sprite whose own units `localToWorld` maps into the world, tinted. `settled`: its scale on
    /// screen is the same as in the last frame, so a picture made for exactly that scale pays off.
    /// Here: a vector drawing's triangles (pictures need a context that draws them).
    virtual void DrawSprite(const Sprite& sprite, const Affine2D& localToWorld, Color tint, bool settled);
    virtual const Camera& ViewCamera() const = 0;
    /// World units per pixel: how wide an anti-aliasing fringe must be.
    virtual float WorldUnitsPerPixel() const = 0;
};

/// A component that draws. Drawn back to front by sorting layer (their order in the scene's
/// "sortingLayers"), then by order within the layer, then by creation.
class Renderable : public Component {
public:
    Renderable();
    ~Renderable() override;

    virtual void Draw(RenderContext& context) = 0;

    const std::string& SortingLayerName() const { return m_SortingLayer; }
    void SetSortingLayerName(std::string name) { m_SortingLayer = std::move(name); }
    int SortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }

    void Describe(Fields& fields) override;

    /// Every renderable in existence (live or not); the renderer filters and sorts them.
    static const std::vector<Renderable*>& All();

private:
    std::string m_SortingLayer = "Default";
    int m_SortingOrder = 0;
};

/// Names the sorting layers, back to front (a scene's "sortingLayers" section).
class SortingLayers {
public:
    static void Define(std::vector<std::string> names);
    /// Position of a layer from the back; unknown names sort with "Default".
    static int IndexOf(const std::string& name);
};

}  // namespace platform
