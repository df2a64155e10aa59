#include "platform/render/frame_batch.hpp"

#include <algorithm>
#include <climits>

#include "platform/render/camera.hpp"

namespace platform {
namespace {

uint8_t Scale(uint8_t channel, float factor) {
    return static_cast<uint8_t>(static_cast<float>(channel) * factor + 0.5f);
}

}  // namespace

void FrameBatch::Begin(const Camera& camera, int width, int height) {
    m_camera = &camera;
    m_width = static_cast<float>(std::max(width, 1));
    m_height = static_cast<float>(std::max(height, 1));
    m_culled = 0;
    m_rejected = 0;
    Clear();

    // The camera's own rotation and position apply (shake, follow); its scale does not zoom, as in
    // Camera::WorldToScreenPoint, so that clicks and drawing agree.
    const Transform& t = camera.transform();
    const Affine2D view = Affine2D::Compose(t.Position(), t.Rotation(), Vector3::One()).Inverse();
    const float halfHeight = camera.OrthographicSize() > 0 ? camera.OrthographicSize() : 1.0f;
    const float pixelsPerUnit = m_height / (2.0f * halfHeight);
    Affine2D toPixels;
    toPixels.a = pixelsPerUnit;
    toPixels.d = -pixelsPerUnit;
    toPixels.tx = m_width * 0.5f;
    toPixels.ty = m_height * 0.5f;
    m_worldToPixel = toPixels * view;
    m_unitsPerPixel = 1.0f / pixelsPerUnit;
}

void FrameBatch::End() {
    Clear();
    m_camera = nullptr;
}

void FrameBatch::Clear() {
    m_vertices.clear();
    m_indices.clear();
}

void FrameBatch::DrawTriangles(std::span<const VectorVertex> vertices, std::span<const int> indices,
                               const Affine2D& localToWorld, Color tint) {
    if (!m_camera || vertices.empty() || indices.size() < 3) return;
    const float alpha = Mathf::Clamp01(tint.a);
    if (alpha <= 0) return;

    const std::size_t base = m_vertices.size();
    if (vertices.size() > static_cast<std::size_t>(INT_MAX) - base) {
        ++m_rejected;
        return;
    }
    // One bad index would reach into another renderable's vertices once they share a buffer, where
    // SDL's own bounds check can no longer see it.
    const std::size_t indexCount = indices.size() / 3 * 3;
    const int vertexCount = static_cast<int>(vertices.size());
    for (std::size_t i = 0; i < indexCount; ++i) {
        if (indices[i] < 0 || indices[i] >= vertexCount) {
            ++m_rejected;
            return;
        }
    }

    const Affine2D m = m_worldToPixel * localToWorld;
    const float r = Mathf::Clamp01(tint.r), g = Mathf::Clamp01(tint.g), b = Mathf::Clamp01(tint.b);
    const bool plain = r >= 1 && g >= 1 && b >= 1 && alpha >= 1;
    m_vertices.resize(base + vertices.size());
    VectorVertex* out = m_vertices.data() + base;
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const VectorVertex& v : vertices) {
        const float x = m.a * v.x + m.b * v.y + m.tx;
        const float y = m.c * v.x + m.d * v.y + m.ty;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        out->x = x;
        out->y = y;
        out->color = plain ? v.color
                           : RGBA8{Scale(v.color.r, r), Scale(v.color.g, g), Scale(v.color.b, b),
                                   Scale(v.color.a, alpha)};
        ++out;
    }
    // A transform gone to NaN leaves the box empty and is dropped here too, rather than handed to SDL.
    if (!(maxX >= 0 && minX <= m_width && maxY >= 0 && minY <= m_height)) {
        m_vertices.resize(base);
        ++m_culled;
        return;
    }

    const int offset = static_cast<int>(base);
    const std::size_t firstIndex = m_indices.size();
    m_indices.resize(firstIndex + indexCount);
    int* indexOut = m_indices.data() + firstIndex;
    for (std::size_t i = 0; i < indexCount; ++i) indexOut[i] = indices[i] + offset;
}

}  // namespace platform
