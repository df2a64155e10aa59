#include "platform/render/sprite_textures.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"
#include "platform/render/sprite.hpp"

namespace platform {
namespace {

// Steps of the scale key, per octave: a sprite at rest gets its own picture (1/65536 octave is a
// hundred-thousandth); one being scaled shares eighth-octave pictures instead of making one a frame.
constexpr float kExactSteps = 65536;
constexpr int kCoarseEvery = 8192;  // kExactSteps / 8
// Past this change of the screen's scale, pictures are made again.
constexpr float kRedrawBeyondOctaves = 1.0f / 32;
constexpr long long kDropUnusedAfterFrames = 600;
constexpr std::size_t kMaxPicturesPerSprite = 16;
// A transparent border, so that sampling at the edge never reaches past the picture.
constexpr int kPad = 1;
// A smaller opaque middle is not worth the extra quads.
constexpr int kMinCoreTexels = 4096;

int Step(float texelsPerUnit, bool exact) {
    const double octaves = std::log2(static_cast<double>(texelsPerUnit));
    if (exact) return static_cast<int>(std::lround(octaves * kExactSteps));
    return static_cast<int>(std::lround(octaves * kExactSteps / kCoarseEvery)) * kCoarseEvery;
}

float ScaleOf(int step) {
    return static_cast<float>(std::exp2(static_cast<double>(step) / kExactSteps));
}

// SDL's software renderer draws two triangles in a row that share two corners as one filled
// rectangle when they look like one, and it judges that by corners alone: a sliver followed by a
// right-angled triangle on the sliver's long edge passes for a rectangle, and the sliver is never
// drawn (a wide rounded box lost a wedge where its corner arc begins). A triangle that could start
// such a pair therefore begins a new call, so each call holds no pair the shortcut can take.
bool SharesTwoCorners(const int* a, const int* b) {
    int shared = 0;
    for (int i = 0; i < 3; ++i) shared += (a[i] == b[0] || a[i] == b[1] || a[i] == b[2]) ? 1 : 0;
    return shared == 2;
}

bool HasSquareCorner(const int* t, const std::vector<BatchVertex>& v) {
    for (int i = 0; i < 3; ++i) {
        const BatchVertex& p = v[static_cast<std::size_t>(t[i])];
        const BatchVertex& q = v[static_cast<std::size_t>(t[(i + 1) % 3])];
        const BatchVertex& r = v[static_cast<std::size_t>(t[(i + 2) % 3])];
        if ((p.x == q.x && p.y == r.y) || (p.y == q.y && p.x == r.x)) return true;
    }
    return false;
}

/// Where the index list must be cut into separate draw calls (the start of each run; ends with the size).
void RunStarts(const std::vector<int>& indices, const std::vector<BatchVertex>& vertices,
               std::vector<std::size_t>& starts) {
    starts.clear();
    starts.push_back(0);
    for (std::size_t i = 3; i + 2 < indices.size(); i += 3) {
        const int* previous = indices.data() + i - 3;
        const int* current = indices.data() + i;
        if (SharesTwoCorners(previous, current) && HasSquareCorner(current, vertices)) starts.push_back(i);
    }
    starts.push_back(indices.size());
}

Uint32 Alpha(Uint32 argb) {
    return argb >> 24;
}

// Blending by SDL's rule (alpha: a + dst * (1 - a)) onto a transparent target leaves each texel's colour
// multiplied by its alpha. The pictures are drawn later with straight-alpha blending, which would
// multiply by the alpha once more and darken every edge: divide it out.
// Integer blending leaves a texel covered over and over a few steps short of 255: that is opaque (the
// 3 % of it left out cannot be seen, and the opaque middles stay whole).
void Unpremultiply(std::uint32_t* pixels, std::size_t count) {
    constexpr Uint32 kOpaqueFrom = 248;
    for (std::size_t i = 0; i < count; ++i) {
        const Uint32 p = pixels[i];
        Uint32 a = Alpha(p);
        if (a == 255) continue;
        if (a >= kOpaqueFrom) {
            const auto channel = [a, p](int shift) { return std::min<Uint32>(255, ((p >> shift & 0xff) * 255 + a / 2) / a); };
            pixels[i] = 0xffu << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
            continue;
        }
        if (a == 0) {
            pixels[i] = 0;
            continue;
        }
        const auto channel = [a, p](int shift) { return std::min<Uint32>(255, ((p >> shift & 0xff) * 255 + a / 2) / a); };
        pixels[i] = a << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
    }
}

// The largest all-opaque rectangle grown from the widest opaque run of a few sample rows.
void FindCore(const std::uint32_t* pixels, int width, int height, SpriteTexture& picture) {
    long long best = 0;
    for (int sample = 1; sample <= 3; ++sample) {
        const int row = height * sample / 4;
        const std::uint32_t* line = pixels + static_cast<std::ptrdiff_t>(row) * width;
        int x0 = 0, x1 = 0;
        for (int x = 0; x < width;) {
            if (Alpha(line[x]) != 255) {
                ++x;
                continue;
            }
            int end = x;
            while (end < width && Alpha(line[end]) == 255) ++end;
            if (end - x > x1 - x0) x0 = x, x1 = end;
            x = end;
        }
        if (x1 <= x0) continue;
        const auto opaqueRow = [&](int y) {
            const std::uint32_t* l = pixels + static_cast<std::ptrdiff_t>(y) * width;
            for (int x = x0; x < x1; ++x)
                if (Alpha(l[x]) != 255) return false;
            return true;
        };
        int y0 = row, y1 = row + 1;
        while (y0 > 0 && opaqueRow(y0 - 1)) --y0;
        while (y1 < height && opaqueRow(y1)) ++y1;
        const long long area = static_cast<long long>(x1 - x0) * (y1 - y0);
        if (area > best) {
            best = area;
            picture.coreX = x0;
            picture.coreY = y0;
            picture.coreWidth = x1 - x0;
            picture.coreHeight = y1 - y0;
        }
    }
    if (best < kMinCoreTexels) picture.coreWidth = picture.coreHeight = 0;
}

// Texel coordinates to the sprite's units for a picture of the rectangle [minX, maxX] x [minY, maxY]
// at kx, ky texels a unit, with the padding around it.
Affine2D TexelToSprite(float minX, float minY, float maxX, float maxY, float kx, float ky, bool mirrorX,
                       bool mirrorY) {
    Affine2D m;
    m.a = mirrorX ? -1 / kx : 1 / kx;
    m.tx = mirrorX ? maxX + kPad / kx : minX - kPad / kx;
    m.d = mirrorY ? 1 / ky : -1 / ky;
    m.ty = mirrorY ? minY - kPad / ky : maxY + kPad / ky;
    return m;
}

}  // namespace

SpriteTextures::SpriteTextures(SDL_Renderer* renderer) : m_renderer(renderer) {
    SDL_RendererInfo info{};
    if (m_renderer && SDL_GetRendererInfo(m_renderer, &info) == 0) {
        if (info.max_texture_width > 0) m_maxSide = std::min(m_maxSide, info.max_texture_width);
        if (info.max_texture_height > 0) m_maxSide = std::min(m_maxSide, info.max_texture_height);
        if ((info.flags & SDL_RENDERER_TARGETTEXTURE) == 0) Log("Render: no render targets: sprites draw as triangles");
    }
}

SpriteTextures::~SpriteTextures() = default;

void SpriteTextures::Clear() {
    m_entries.clear();
}

void SpriteTextures::BeginFrame(float pixelsPerUnit) {
    ++m_frame;
    if (pixelsPerUnit > 0 && std::isfinite(pixelsPerUnit) &&
        (m_pixelsPerUnit <= 0 || std::fabs(std::log2(pixelsPerUnit / m_pixelsPerUnit)) > kRedrawBeyondOctaves)) {
        m_pixelsPerUnit = pixelsPerUnit;
        // A PNG's picture is the same at any scale; every other one is made for the old scale.
        std::erase_if(m_entries, [](const Entry& e) { return e.stepX != 0 || e.stepY != 0; });
    }
    std::erase_if(m_entries, [this](const Entry& e) { return m_frame - e.lastUsed > kDropUnusedAfterFrames; });
}

const SpriteTexture* SpriteTextures::Get(const Sprite& sprite, const SpriteTextureRequest& request) {
    if (!m_renderer) return nullptr;
    const bool png = sprite.Image() && sprite.Image()->GetFormat() == SpriteImage::Format::Png;
    if (!(request.texelsPerUnitX > 0) || !(request.texelsPerUnitY > 0) || !std::isfinite(request.texelsPerUnitX) ||
        !std::isfinite(request.texelsPerUnitY))
        return nullptr;
    const int stepX = png ? 0 : Step(request.texelsPerUnitX, request.exact);
    const int stepY = png ? 0 : Step(request.texelsPerUnitY, request.exact);
    std::size_t ofSprite = 0;
    Entry* oldest = nullptr;
    for (Entry& e : m_entries) {
        if (e.serial != sprite.Serial()) continue;
        if (e.stepX == stepX && e.stepY == stepY && e.mirrorX == request.mirrorX && e.mirrorY == request.mirrorY) {
            e.lastUsed = m_frame;
            return e.made ? &e.picture : nullptr;
        }
        ++ofSprite;
        // One drawn this frame is still to be handed to SDL.
        if (e.lastUsed < m_frame && (!oldest || e.lastUsed < oldest->lastUsed)) oldest = &e;
    }
    if (ofSprite >= kMaxPicturesPerSprite && oldest) m_entries.erase(m_entries.begin() + (oldest - m_entries.data()));
    Entry entry{sprite.Serial(), stepX, stepY, request.mirrorX, request.mirrorY, m_frame, nullptr, nullptr, {}, false};
    entry.made = Make(sprite, request, ScaleOf(stepX), ScaleOf(stepY), entry);
    if (entry.made) ++m_made;
    m_entries.push_back(std::move(entry));
    return m_entries.back().made ? &m_entries.back().picture : nullptr;
}

bool SpriteTextures::Make(const Sprite& sprite, const SpriteTextureRequest& request, float kx, float ky,
                          Entry& entry) {
    if (sprite.Image()) return MakeFromPicture(sprite, kx, ky, request.mirrorX, request.mirrorY, entry);
    return MakeFromDrawing(sprite, kx, ky, request.mirrorX, request.mirrorY, entry);
}

bool SpriteTextures::MakeFromDrawing(const Sprite& sprite, float kx, float ky, bool mirrorX, bool mirrorY,
                                     Entry& entry) {
    // The fringe is one texel of the finer axis, as it would be one pixel on screen.
    const VectorMesh& mesh = sprite.Mesh(1.0f / std::max(kx, ky));
    if (mesh.vertices.empty() || mesh.indices.empty()) return false;
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const VectorVertex& v : mesh.vertices) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    // The sprite's origin on a texel corner, as it usually is on a pixel corner on screen: SDL's
    // software renderer places vertices to half a pixel, so the two grids must agree for the edges to
    // land where the triangles alone would put them.
    const double left = std::floor(static_cast<double>(minX) * kx), right = std::ceil(static_cast<double>(maxX) * kx);
    const double bottom = std::floor(static_cast<double>(minY) * ky), top = std::ceil(static_cast<double>(maxY) * ky);
    minX = static_cast<float>(left / kx), maxX = static_cast<float>(right / kx);
    minY = static_cast<float>(bottom / ky), maxY = static_cast<float>(top / ky);
    const double w = right - left + 2 * kPad;
    const double h = top - bottom + 2 * kPad;
    if (!(w <= m_maxSide && h <= m_maxSide)) return false;  // too large for a texture: stays triangles
    SpriteTexture& picture = entry.picture;
    picture.width = static_cast<int>(w);
    picture.height = static_cast<int>(h);
    picture.texelToSprite = TexelToSprite(minX, minY, maxX, maxY, kx, ky, mirrorX, mirrorY);

    entry.owner.reset(SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                        picture.width, picture.height));
    if (!entry.owner) {
        Warn(sprite, std::string("cannot make a texture: ") + SDL_GetError());
        return false;
    }
    const Affine2D toTexels = picture.texelToSprite.Inverse();
    // Positions and colours side by side with one stride: SDL's software renderer reads some of them
    // with the wrong stride when they differ.
    m_scratchVertices.resize(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const VectorVertex& v = mesh.vertices[i];
        m_scratchVertices[i] = {toTexels.a * v.x + toTexels.b * v.y + toTexels.tx,
                                toTexels.c * v.x + toTexels.d * v.y + toTexels.ty, v.color, 0, 0};
    }
    SDL_Texture* previous = SDL_GetRenderTarget(m_renderer);
    if (SDL_SetRenderTarget(m_renderer, entry.owner.get()) != 0) {
        Warn(sprite, std::string("cannot draw into a texture: ") + SDL_GetError());
        return false;
    }
    const std::size_t texels = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    m_scratchPixels.resize(texels);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0);
    SDL_RenderClear(m_renderer);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    RunStarts(mesh.indices, m_scratchVertices, m_scratchRuns);
    bool drawn = true;
    for (std::size_t r = 0; drawn && r + 1 < m_scratchRuns.size(); ++r) {
        drawn = SDL_RenderGeometry(m_renderer, nullptr, reinterpret_cast<const SDL_Vertex*>(m_scratchVertices.data()),
                                   static_cast<int>(m_scratchVertices.size()), mesh.indices.data() + m_scratchRuns[r],
                                   static_cast<int>(m_scratchRuns[r + 1] - m_scratchRuns[r])) == 0;
    }
    drawn = drawn &&
        SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, m_scratchPixels.data(),
                             picture.width * 4) == 0;
    SDL_SetRenderTarget(m_renderer, previous);
    if (!drawn) {
        Warn(sprite, std::string("cannot draw the picture: ") + SDL_GetError());
        return false;
    }
    Unpremultiply(m_scratchPixels.data(), texels);
    return Upload(m_scratchPixels.data(), entry);
}

bool SpriteTextures::MakeFromPicture(const Sprite& sprite, float kx, float ky, bool mirrorX, bool mirrorY,
                                     Entry& entry) {
    const SpriteImage& image = *sprite.Image();
    int w = image.PixelWidth(), h = image.PixelHeight();
    if (image.GetFormat() == SpriteImage::Format::Svg) {
        w = static_cast<int>(std::lround(std::max(1.0, static_cast<double>(image.Width()) * kx)));
        h = static_cast<int>(std::lround(std::max(1.0, static_cast<double>(image.Height()) * ky)));
    }
    if (w + 2 * kPad > m_maxSide || h + 2 * kPad > m_maxSide) return false;
    std::string error;
    SurfacePtr pixels = image.Rasterise(w, h, error);
    if (!pixels) {
        Warn(sprite, error);
        return false;
    }
    SpriteTexture& picture = entry.picture;
    picture.width = pixels->w + 2 * kPad;
    picture.height = pixels->h + 2 * kPad;
    // Exactly the picture's own texels over its size, whatever was asked.
    const float ppuX = static_cast<float>(pixels->w) / image.Width();
    const float ppuY = static_cast<float>(pixels->h) / image.Height();
    picture.texelToSprite = TexelToSprite(image.MinX(), image.MinY(), image.MinX() + image.Width(),
                                          image.MinY() + image.Height(), ppuX, ppuY, mirrorX, mirrorY);
    m_scratchPixels.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height), 0);
    for (int y = 0; y < pixels->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(pixels->pixels) +
                                                                 static_cast<std::ptrdiff_t>(y) * pixels->pitch);
        const int ty = (mirrorY ? pixels->h - 1 - y : y) + kPad;
        for (int x = 0; x < pixels->w; ++x) {
            const int tx = (mirrorX ? pixels->w - 1 - x : x) + kPad;
            m_scratchPixels[static_cast<std::size_t>(ty) * static_cast<std::size_t>(picture.width) +
                            static_cast<std::size_t>(tx)] = row[x];
        }
    }
    entry.owner.reset(SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                        picture.width, picture.height));
    if (!entry.owner) {
        Warn(sprite, std::string("cannot make a texture: ") + SDL_GetError());
        return false;
    }
    return Upload(m_scratchPixels.data(), entry);
}

bool SpriteTextures::Upload(std::uint32_t* pixels, Entry& entry) {
    SpriteTexture& picture = entry.picture;
    if (SDL_UpdateTexture(entry.owner.get(), nullptr, pixels, picture.width * 4) != 0) return false;
    SDL_SetTextureBlendMode(entry.owner.get(), SDL_BLENDMODE_BLEND);
    picture.texture = entry.owner.get();
    FindCore(pixels, picture.width, picture.height, picture);
    if (!picture.HasCore()) return true;
    entry.coreOwner.reset(SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                            picture.coreWidth, picture.coreHeight));
    const std::uint32_t* first =
        pixels + static_cast<std::ptrdiff_t>(picture.coreY) * picture.width + picture.coreX;
    if (!entry.coreOwner || SDL_UpdateTexture(entry.coreOwner.get(), nullptr, first, picture.width * 4) != 0) {
        // Still drawn whole, blended.
        picture.coreWidth = picture.coreHeight = 0;
        entry.coreOwner.reset();
        return true;
    }
    SDL_SetTextureBlendMode(entry.coreOwner.get(), SDL_BLENDMODE_NONE);
    picture.core = entry.coreOwner.get();
    return true;
}

void SpriteTextures::Warn(const Sprite& sprite, const std::string& what) {
    if (std::find(m_warned.begin(), m_warned.end(), sprite.Serial()) != m_warned.end()) return;
    m_warned.push_back(sprite.Serial());
    Log("Render: " + sprite.DisplayName() + ": " + what + "; drawn as triangles where it can be");
}

}  // namespace platform
