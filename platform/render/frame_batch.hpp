// One frame's drawing on its way to the screen: every renderable's triangles and sprite pictures carried
// into pixels of the drawing area and gathered into runs that reach SDL in as few calls as possible.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/core/transform.hpp"
#include "platform/render/renderable.hpp"

struct SDL_Texture;

namespace platform {

class SpriteTextures;

/// A vertex as SDL_RenderGeometry takes it (SDL_Vertex): position, colour, texture coordinates.
struct BatchVertex {
    float x, y;
    RGBA8 color;
    float u, v;
};

/// Indices that share one texture, and so one way of blending (the texture's own). A run without
/// texture is plain coloured triangles; an opaque run is drawn without blending.
struct BatchRun {
    SDL_Texture* texture = nullptr;
    bool opaque = false;
    int firstIndex = 0;
    int indexCount = 0;
};

/// Pixel coordinates of the drawing area: x to the right, y down, (0, 0) at its top-left corner.
class FrameBatch final : public RenderContext {
public:
    /// Starts gathering a frame that `camera` sees in a drawing area of `width` x `height` pixels.
    /// The camera must stay alive until `End`. With `textures`, sprites are drawn as their pictures
    /// (textured quads); without, as triangles.
    void Begin(const Camera& camera, int width, int height, SpriteTextures* textures = nullptr);
    /// Forgets the camera and the gathered drawing; the buffers keep their capacity.
    void End();
    /// Empties the buffers after they were handed to SDL, in the middle of a frame.
    void Clear();

    void DrawTriangles(std::span<const VectorVertex> vertices, std::span<const int> indices,
                       const Affine2D& localToWorld, Color tint) override;
    void DrawSprite(const Sprite& sprite, const Affine2D& localToWorld, Color tint, bool settled) override;
    const Camera& ViewCamera() const override { return *m_camera; }
    float WorldUnitsPerPixel() const override { return m_unitsPerPixel; }

    const Affine2D& WorldToPixel() const { return m_worldToPixel; }
    std::span<const BatchVertex> Vertices() const { return m_vertices; }
    std::span<const int> Indices() const { return m_indices; }
    std::span<const BatchRun> Runs() const { return m_runs; }
    bool Empty() const { return m_indices.empty(); }
    /// Draws dropped this frame because they lay wholly outside the drawing area.
    std::size_t Culled() const { return m_culled; }
    /// Draws refused this frame because an index pointed outside their own vertices.
    std::size_t Rejected() const { return m_rejected; }
    /// Sprites drawn this frame as pictures, and quads of them drawn without blending.
    std::size_t Pictures() const { return m_pictures; }
    std::size_t OpaqueQuads() const { return m_opaqueQuads; }

private:
    BatchRun& RunFor(SDL_Texture* texture, bool opaque);
    // The texels [x0, x1] x [y0, y1] of a texture whose texel (0, 0) lies at `origin` texels of the
    // picture and which spans `width` x `height` texels.
    void AddQuad(const Affine2D& texelToPixel, float x0, float y0, float x1, float y1, float originX, float originY,
                 float width, float height, RGBA8 color);

    const Camera* m_camera = nullptr;
    SpriteTextures* m_textures = nullptr;
    Affine2D m_worldToPixel;
    float m_unitsPerPixel = 1;
    float m_width = 0, m_height = 0;
    std::vector<BatchVertex> m_vertices;
    std::vector<int> m_indices;
    std::vector<BatchRun> m_runs;
    std::size_t m_culled = 0;
    std::size_t m_rejected = 0;
    std::size_t m_pictures = 0;
    std::size_t m_opaqueQuads = 0;
};

}  // namespace platform
