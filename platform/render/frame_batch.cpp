#include "platform/render/frame_batch.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "platform/render/camera.hpp"
#include "platform/render/sprite.hpp"
#include "platform/render/sprite_textures.hpp"

namespace platform {
namespace {

uint8_t Scale(uint8_t channel, float factor) {
    return static_cast<uint8_t>(static_cast<float>(channel) * factor + 0.5f);
}

// Plain triangles sample the middle of the white texture that stands in for "no texture".
constexpr float kWhiteTexel = 0.5f;
// SDL's software renderer turns a rectangle's texture coordinates back into whole texels by truncating
// them (so 8.999998 is 8, a column lost): nudged a little into the texel, each comes back exact. It
// also takes only coordinates within [0, 1] as a rectangle, so the far edge stays at 1.
constexpr float kTexelNudge = 1.0f / 64;
// A picture drawn within this much of its own size lands texel for texel, on whole pixels.
constexpr float kSnapWithin = 0.002f;

uint8_t ToByte(float channel) {
    return static_cast<uint8_t>(Mathf::Clamp01(channel) * 255.0f + 0.5f);
}

}  // namespace

void FrameBatch::Begin(const Camera& camera, int width, int height, SpriteTextures* textures) {
    m_camera = &camera;
    m_textures = textures;
    m_pictures = 0;
    m_opaqueQuads = 0;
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
    if (m_textures) m_textures->BeginFrame(pixelsPerUnit);
}

void FrameBatch::End() {
    Clear();
    m_camera = nullptr;
    m_textures = nullptr;
}

void FrameBatch::Clear() {
    m_vertices.clear();
    m_indices.clear();
    m_runs.clear();
}

BatchRun& FrameBatch::RunFor(SDL_Texture* texture, bool opaque) {
    if (m_runs.empty() || m_runs.back().texture != texture || m_runs.back().opaque != opaque)
        m_runs.push_back({texture, opaque, static_cast<int>(m_indices.size()), 0});
    return m_runs.back();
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
    BatchVertex* out = m_vertices.data() + base;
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
        out->u = out->v = kWhiteTexel;
        ++out;
    }
    // A transform gone to NaN leaves the box empty and is dropped here too, rather than handed to SDL.
    if (!(maxX >= 0 && minX <= m_width && maxY >= 0 && minY <= m_height)) {
        m_vertices.resize(base);
        ++m_culled;
        return;
    }

    const int offset = static_cast<int>(base);
    BatchRun& run = RunFor(nullptr, false);
    const std::size_t firstIndex = m_indices.size();
    m_indices.resize(firstIndex + indexCount);
    int* indexOut = m_indices.data() + firstIndex;
    for (std::size_t i = 0; i < indexCount; ++i) indexOut[i] = indices[i] + offset;
    run.indexCount += static_cast<int>(indexCount);
}

void FrameBatch::DrawSprite(const Sprite& sprite, const Affine2D& localToWorld, Color tint, bool settled) {
    if (!m_camera) return;
    if (!m_textures) {
        RenderContext::DrawSprite(sprite, localToWorld, tint, settled);
        return;
    }
    const float alpha = Mathf::Clamp01(tint.a);
    if (!(alpha > 0)) return;
    // The sprite's own units to pixels. Upright on screen, the picture is made mirrored as the sprite
    // is, so that it lands texel for texel; turned, only a mirror image needs a picture of its own.
    const Affine2D toPixels = m_worldToPixel * localToWorld;
    const float straight = std::fabs(toPixels.a) + std::fabs(toPixels.d);
    const bool upright = std::fabs(toPixels.b) + std::fabs(toPixels.c) <= 1e-4f * straight;
    SpriteTextureRequest request;
    request.mirrorX = upright ? toPixels.a < 0 : toPixels.a * toPixels.d - toPixels.b * toPixels.c > 0;
    request.mirrorY = upright && toPixels.d > 0;
    // Made at the scale the pictures are kept at, which lags the screen's by up to a couple of percent.
    const float ratio = m_textures->PixelsPerUnit() * m_unitsPerPixel;
    request.texelsPerUnitX = ratio * std::hypot(toPixels.a, toPixels.c);
    request.texelsPerUnitY = ratio * std::hypot(toPixels.b, toPixels.d);
    request.exact = settled;
    const SpriteTexture* picture = m_textures->Get(sprite, request);
    if (!picture) {
        if (sprite.Art()) DrawSpriteTriangles(*this, sprite, localToWorld, tint);
        return;
    }

    Affine2D texelToPixel = toPixels * picture->texelToSprite;
    if (upright && std::fabs(texelToPixel.a - 1) < kSnapWithin && std::fabs(texelToPixel.d - 1) < kSnapWithin) {
        // Texel for texel on whole pixels: SDL copies the rectangle as it is, neither scaled nor blended
        // twice over a seam.
        texelToPixel.a = texelToPixel.d = 1;
        texelToPixel.b = texelToPixel.c = 0;
        texelToPixel.tx = std::round(texelToPixel.tx);
        texelToPixel.ty = std::round(texelToPixel.ty);
    }
    const float w = static_cast<float>(picture->width), h = static_cast<float>(picture->height);
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const auto& [u, v] : {std::pair{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}}) {
        const float x = texelToPixel.a * u + texelToPixel.b * v + texelToPixel.tx;
        const float y = texelToPixel.c * u + texelToPixel.d * v + texelToPixel.ty;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    if (!(maxX >= 0 && minX <= m_width && maxY >= 0 && minY <= m_height)) {
        ++m_culled;
        return;
    }
    ++m_pictures;
    const RGBA8 color{ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(alpha)};
    if (picture->HasCore() && color.a == 255) {
        const float cx0 = static_cast<float>(picture->coreX), cy0 = static_cast<float>(picture->coreY);
        const float cx1 = cx0 + static_cast<float>(picture->coreWidth);
        const float cy1 = cy0 + static_cast<float>(picture->coreHeight);
        RunFor(picture->core, true);
        AddQuad(texelToPixel, cx0, cy0, cx1, cy1, cx0, cy0, cx1 - cx0, cy1 - cy0, color);
        ++m_opaqueQuads;
        RunFor(picture->texture, false);
        AddQuad(texelToPixel, 0, 0, w, cy0, 0, 0, w, h, color);
        AddQuad(texelToPixel, 0, cy1, w, h, 0, 0, w, h, color);
        AddQuad(texelToPixel, 0, cy0, cx0, cy1, 0, 0, w, h, color);
        AddQuad(texelToPixel, cx1, cy0, w, cy1, 0, 0, w, h, color);
        return;
    }
    RunFor(picture->texture, false);
    AddQuad(texelToPixel, 0, 0, w, h, 0, 0, w, h, color);
}

void FrameBatch::AddQuad(const Affine2D& m, float x0, float y0, float x1, float y1, float originX, float originY,
                         float width, float height, RGBA8 color) {
    if (!(x1 > x0 && y1 > y0)) return;
    const int base = static_cast<int>(m_vertices.size());
    // Corners clockwise on screen from the top-left, split along the diagonal that starts there: the
    // layout SDL's software renderer recognises as a rectangle and copies without triangles.
    for (const auto& [u, v] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
        m_vertices.push_back({m.a * u + m.b * v + m.tx, m.c * u + m.d * v + m.ty, color,
                              std::min(1.0f, (u - originX + kTexelNudge) / width),
                              std::min(1.0f, (v - originY + kTexelNudge) / height)});
    for (const int i : {0, 1, 2, 0, 2, 3}) m_indices.push_back(base + i);
    m_runs.back().indexCount += 6;
}

}  // namespace platform
