// Texts rendered by SDL2_ttf into textures, kept per string and pixel size so that a text that does not
// change costs no rendering; the colour is applied when drawing, so a fade re-renders nothing either.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/sdl_handles.hpp"

struct SDL_Renderer;
typedef struct _TTF_Font TTF_Font;

namespace platform {
namespace detail {
struct FontLibrary;
}

/// The font files tried in order: a rounded display face, then DejaVu Sans. Settable (tests, another
/// system's paths); an empty list restores these.
class UiFonts {
public:
    static const std::vector<std::string>& SearchPaths();
    static void SetSearchPaths(std::vector<std::string> paths);
    static const std::vector<std::string>& DefaultPaths();
};

struct TextTexture {
    SDL_Texture* texture = nullptr;  // none: nothing to draw (an empty text, or no font)
    int width = 0, height = 0;
};

class TextCache {
public:
    /// Textures for `renderer`, which must outlive this.
    explicit TextCache(SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// Once a frame: texts unused for a while are let go.
    void BeginFrame();
    /// The white picture of `text` at `pixelSize`, made when missing. Without a usable font: none, and
    /// one log line for the whole run.
    TextTexture Get(const std::string& text, int pixelSize);

    /// Texts rendered since the start, and kept now.
    std::size_t Renders() const { return m_renders; }
    std::size_t Kept() const;
    /// Whether `text` at `pixelSize` is kept now.
    bool Has(const std::string& text, int pixelSize) const;
    /// Whether any font file could be opened (known after the first Get).
    bool HasFont() const { return m_fontPath.size() > 0; }
    const std::string& FontPath() const { return m_fontPath; }

private:
    struct Entry {
        TexturePtr owner;
        TextTexture picture;
        long long lastUsed = 0;
    };
    struct Size {
        int pixels;
        TTF_Font* font;
        std::unordered_map<std::string, Entry> texts;
    };

    TTF_Font* FontFor(int pixelSize);
    bool FindFont();
    TextTexture Render(TTF_Font* font, const std::string& text, Entry& entry);

    SDL_Renderer* m_renderer;
    const detail::FontLibrary* m_ttf = nullptr;  // once the font library has started
    bool m_searched = false;
    std::string m_fontPath;
    std::vector<Size> m_sizes;
    long long m_frame = 0;
    std::size_t m_renders = 0;
};

}  // namespace platform
