// One frame's triangles on their way to the screen: every renderable's vertices carried into pixels of
// the drawing area and gathered so that the whole run reaches SDL in as few calls as possible.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/core/transform.hpp"
#include "platform/render/renderable.hpp"

namespace platform {

/// Pixel coordinates of the drawing area: x to the right, y down, (0, 0) at its top-left corner.
class FrameBatch final : public RenderContext {
public:
    /// Starts gathering a frame that `camera` sees in a drawing area of `width` x `height` pixels.
    /// The camera must stay alive until `End`.
    void Begin(const Camera& camera, int width, int height);
    /// Forgets the camera and the gathered triangles; the buffers keep their capacity.
    void End();
    /// Empties the buffers after they were handed to SDL, in the middle of a frame.
    void Clear();

    void DrawTriangles(std::span<const VectorVertex> vertices, std::span<const int> indices,
                       const Affine2D& localToWorld, Color tint) override;
    const Camera& ViewCamera() const override { return *m_camera; }
    float WorldUnitsPerPixel() const override { return m_unitsPerPixel; }

    const Affine2D& WorldToPixel() const { return m_worldToPixel; }
    std::span<const VectorVertex> Vertices() const { return m_vertices; }
    std::span<const int> Indices() const { return m_indices; }
    bool Empty() const { return m_indices.empty(); }
    /// Draws dropped this frame because they lay wholly outside the drawing area.
    std::size_t Culled() const { return m_culled; }
    /// Draws refused this frame because an index pointed outside their own vertices.
    std::size_t Rejected() const { return m_rejected; }

private:
    const Camera* m_camera = nullptr;
    Affine2D m_worldToPixel;
    float m_unitsPerPixel = 1;
    float m_width = 0, m_height = 0;
    std::vector<VectorVertex> m_vertices;
    std::vector<int> m_indices;
    std::size_t m_culled = 0;
    std::size_t m_rejected = 0;
};

}  // namespace platform
