// Sprites as pictures in textures: each drawn once per scale on screen (vector drawings through a render
// target, SVG pictures by SDL2_image, PNG pictures as they are) and kept, so that a frame draws every
// sprite as a textured quad instead of thousands of triangles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/transform.hpp"
#include "platform/render/frame_batch.hpp"
#include "platform/render/sdl_handles.hpp"

struct SDL_Renderer;

namespace platform {

class Sprite;

/// One sprite's picture. Texel coordinates run x right and y down over [0, width] x [0, height].
struct SpriteTexture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    /// Texel coordinates to the sprite's own units (mirroring included).
    Affine2D texelToSprite;
    /// Texels that are all fully opaque (empty: none worth it), and a texture of just them, drawn
    /// without blending. A texture of its own, because switching one texture's blend mode back and forth
    /// has SDL's software renderer allocate every time.
    int coreX = 0, coreY = 0, coreWidth = 0, coreHeight = 0;
    SDL_Texture* core = nullptr;
    bool HasCore() const { return coreWidth > 0 && coreHeight > 0; }
};

/// How a sprite's picture must be made: texels per unit of the sprite along its own axes, mirrored or
/// not. `exact` asks for exactly that scale (a sprite at rest); otherwise a nearby one is shared.
struct SpriteTextureRequest {
    float texelsPerUnitX = 1, texelsPerUnitY = 1;
    bool mirrorX = false, mirrorY = false;
    bool exact = true;
};

class SpriteTextures {
public:
    /// Pictures for `renderer`, which must outlive this; none (nullptr) makes none.
    explicit SpriteTextures(SDL_Renderer* renderer);
    ~SpriteTextures();
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;

    /// Called once a frame with the screen's pixels per world unit. A change beyond about 2 % (a new
    /// window size, full screen, a screen of another density) has every picture made again at the new
    /// scale; smaller ones draw the pictures a little scaled, so that a window being dragged larger
    /// does not redraw them all every frame. Pictures unused for a while are dropped.
    void BeginFrame(float pixelsPerUnit);
    /// The scale the pictures are made at (what BeginFrame last took up).
    float PixelsPerUnit() const { return m_pixelsPerUnit; }

    /// The picture of `sprite` as asked, made when missing. None when it cannot be (larger than a
    /// texture may be, no render targets, an empty drawing): the caller draws the triangles instead.
    const SpriteTexture* Get(const Sprite& sprite, const SpriteTextureRequest& request);

    /// Pictures made since the start, and kept now.
    std::size_t Made() const { return m_made; }
    std::size_t Kept() const { return m_entries.size(); }
    /// Every picture dropped; the next Get makes them again.
    void Clear();

private:
    struct Entry {
        std::uint64_t serial;
        int stepX, stepY;
        bool mirrorX, mirrorY;
        long long lastUsed;
        TexturePtr owner;
        TexturePtr coreOwner;
        SpriteTexture picture;
        bool made;  // false: it cannot be made, and is not tried again
    };

    bool Make(const Sprite& sprite, const SpriteTextureRequest& request, float kx, float ky, Entry& entry);
    bool MakeFromDrawing(const Sprite& sprite, float kx, float ky, bool mirrorX, bool mirrorY, Entry& entry);
    bool MakeFromPicture(const Sprite& sprite, float kx, float ky, bool mirrorX, bool mirrorY, Entry& entry);
    bool Upload(std::uint32_t* pixels, Entry& entry);
    void Warn(const Sprite& sprite, const std::string& what);

    SDL_Renderer* m_renderer;
    int m_maxSide = 8192;
    float m_pixelsPerUnit = 0;
    long long m_frame = 0;
    std::size_t m_made = 0;
    std::vector<Entry> m_entries;
    std::vector<BatchVertex> m_scratchVertices;  // laid out as SDL_Vertex
    std::vector<std::uint32_t> m_scratchPixels;
    std::vector<std::size_t> m_scratchRuns;  // where a picture's triangles are cut into draw calls
    std::vector<std::uint64_t> m_warned;
};

}  // namespace platform
