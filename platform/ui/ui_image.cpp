#include "platform/ui/ui_image.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/reflect/fields.hpp"
#include "platform/render/sprite.hpp"
#include "platform/render/sprite_textures.hpp"

namespace platform {
namespace {

Uint8 ToByte(float channel) {
    return static_cast<Uint8>(std::clamp(channel, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The sprite's extent in its own units (the pivot is the origin).
UiBox SpriteExtent(const Sprite& sprite) {
    if (const SpriteImage* image = sprite.Image()) return {image->MinX(), image->MinY(), image->Width(), image->Height()};
    const VectorMesh& mesh = sprite.Mesh(0);
    return {mesh.minX, mesh.minY, mesh.maxX - mesh.minX, mesh.maxY - mesh.minY};
}

// A picture drawn texel for texel at (x, y): its fully opaque core copied without blending (most of
// a button's pixels, and blending is what a software renderer spends its time on), and only the four
// strips around it blended, as the world's sprites are drawn.
void DrawWithOpaqueCore(SDL_Renderer* renderer, const SpriteTexture& picture, int x, int y, Color tint) {
    const int cx0 = picture.coreX, cy0 = picture.coreY;
    const int cx1 = cx0 + picture.coreWidth, cy1 = cy0 + picture.coreHeight;
    const int w = picture.width, h = picture.height;
    SDL_SetTextureColorMod(picture.core, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
    const SDL_Rect core{x + cx0, y + cy0, picture.coreWidth, picture.coreHeight};
    SDL_RenderCopy(renderer, picture.core, nullptr, &core);
    SDL_SetTextureColorMod(picture.core, 255, 255, 255);
    const SDL_Rect strips[] = {{0, 0, w, cy0}, {0, cy1, w, h - cy1}, {0, cy0, cx0, cy1 - cy0}, {cx1, cy0, w - cx1, cy1 - cy0}};
    for (const SDL_Rect& source : strips) {
        if (source.w <= 0 || source.h <= 0) continue;
        const SDL_Rect target{x + source.x, y + source.y, source.w, source.h};
        SDL_RenderCopy(renderer, picture.texture, &source, &target);
    }
}

}  // namespace

void FillBox(const UiDrawContext& context, const UiBox& box, Color color) {
    if (color.a <= 0) return;
    SDL_FRect rect;
    context.ToPixels(box, rect.x, rect.y, rect.w, rect.h);
    SDL_SetRenderDrawBlendMode(context.renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(context.renderer, ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a));
    SDL_RenderFillRectF(context.renderer, &rect);
}

void DrawSpriteInBox(const UiDrawContext& context, const Sprite& sprite, const UiBox& box, Color tint,
                     bool keepAspect) {
    if (tint.a <= 0 || !context.sprites) return;
    const UiBox extent = SpriteExtent(sprite);
    if (!(extent.w > 0) || !(extent.h > 0)) return;
    float bx, by, bw, bh;
    context.ToPixels(box, bx, by, bw, bh);
    if (bw < 1 || bh < 1) return;
    if (keepAspect) {
        const float fit = std::min(bw / extent.w, bh / extent.h);
        const float w = extent.w * fit, h = extent.h * fit;
        bx += (bw - w) * 0.5f, by += (bh - h) * 0.5f, bw = w, bh = h;
    }
    const float kx = bw / extent.w, ky = bh / extent.h;
    const SpriteTexture* picture = context.sprites->Get(sprite, {kx, ky, false, false, true});
    if (!picture) return;
    // The picture's corners in the sprite's units, then on the screen (y down).
    const Vector3 a = picture->texelToSprite.Apply({0, 0, 0});
    const Vector3 b = picture->texelToSprite.Apply(
        {static_cast<float>(picture->width), static_cast<float>(picture->height), 0});
    const auto toScreenX = [&](float sx) { return bx + (sx - extent.x) * kx; };
    const auto toScreenY = [&](float sy) { return by + (extent.y + extent.h - sy) * ky; };
    const float x0 = toScreenX(a.x), x1 = toScreenX(b.x), y0 = toScreenY(a.y), y1 = toScreenY(b.y);
    const SDL_FRect dst{std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
    // The picture is shared with the world's drawing, which colours vertices, not the texture: the
    // texture's own tint is put back at once.
    const Uint8 alpha = ToByte(tint.a);
    SDL_SetTextureColorMod(picture->texture, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
    SDL_SetTextureAlphaMod(picture->texture, alpha);
    const bool texelForTexel = std::abs(dst.w - static_cast<float>(picture->width)) < 0.01f &&
                               std::abs(dst.h - static_cast<float>(picture->height)) < 0.01f;
    if (texelForTexel) {
        // On whole pixels, so that the picture is copied as it is, never resampled.
        const SDL_Rect whole{static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)),
                             picture->width, picture->height};
        if (alpha == 255 && picture->HasCore())
            DrawWithOpaqueCore(context.renderer, *picture, whole.x, whole.y, tint);
        else
            SDL_RenderCopy(context.renderer, picture->texture, nullptr, &whole);
    } else {
        SDL_RenderCopyF(context.renderer, picture->texture, nullptr, &dst);
    }
    SDL_SetTextureColorMod(picture->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(picture->texture, 255);
}

void UiImage::DrawLook(const UiDrawContext& context, const UiBox& box, Sprite* sprite, Color tint) const {
    if (sprite)
        DrawSpriteInBox(context, *sprite, box, tint, m_KeepAspect);
    else
        FillBox(context, box, tint);
}

void UiImage::DrawWidget(const UiDrawContext& context, const UiBox& box, const UiWidgetState& state) {
    Color tint = m_Color;
    tint.a *= state.alpha;
    DrawLook(context, box, m_Sprite.Get(), tint);
}

void UiImage::Describe(Fields& f) {
    UiWidget::Describe(f);
    f.Field("m_Sprite", m_Sprite);
    f.Field("m_Color", m_Color);
    f.Field("m_KeepAspect", m_KeepAspect);
    f.Field("m_CatchesPointer", m_CatchesPointer);
}

}  // namespace platform
