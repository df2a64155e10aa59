/*
 * Finds one usable font file, opens it once per pixel size, and turns strings into white textures
 * that are handed out again while they stay in use. Get drives this: FontFor opens the size,
 * running FindFont on the first need to start the font library, and Render fills a new entry.
 * Failures are remembered like successes, so a missing font is not looked for again on every
 * frame. BeginFrame advances the count by which entries age, so without it nothing is let go.
 */
#include "platform/ui/text_cache.hpp"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

#include "platform/core/log.hpp"
#include "platform/ui/detail/font_library.hpp"

namespace platform {
namespace {

// A text left undrawn this many frames is let go; a page shown again renders it again.
constexpr long long kUnusedFrames = 600;
// Get lowers larger requests to this, so sizes 2000 and 1024 share one font and one picture.
constexpr int kMaxPixelSize = 1024;

std::vector<std::string>& Paths() {
    static std::vector<std::string> paths = UiFonts::DefaultPaths();
    return paths;
}

// One message per list of fonts tried, however many canvases look.
void LogMissingOnce(const std::string& message) {
    static std::mutex mutex;
    static std::set<std::string> said;
    const std::lock_guard lock(mutex);
    if (said.insert(message).second) Log(message);
}

}  // namespace

const std::vector<std::string>& UiFonts::DefaultPaths() {
    // Built on the first call, so a later change to the environment variable is not seen.
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> list;
        // ARDO_FONT names a face to use before the installed ones (another system's layout, a test).
        if (const char* chosen = std::getenv("ARDO_FONT"); chosen && *chosen) list.emplace_back(chosen);
        list.emplace_back("/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf");
        list.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        list.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        return list;
    }();
    return paths;
}

const std::vector<std::string>& UiFonts::SearchPaths() {
    return Paths();
}

void UiFonts::SetSearchPaths(std::vector<std::string> paths) {
    Paths() = paths.empty() ? DefaultPaths() : std::move(paths);
}

TextCache::TextCache(SDL_Renderer* renderer) : m_renderer(renderer) {}

// The fonts must be closed before TTF_Quit. m_ttf is set only after a successful TTF_Init, so a
// start is paired with one quit.
TextCache::~TextCache() {
    for (Size& size : m_sizes) {
        size.texts.clear();
        if (size.font) m_ttf->TTF_CloseFont(size.font);
    }
    if (m_ttf) m_ttf->TTF_Quit();
}

void TextCache::BeginFrame() {
    ++m_frame;
    // Entries are swept every 60th frame only: a text last used in frame 5 survives the sweep at
    // 600 (age 595) and goes at 660 (age 655).
    if (m_frame % 60 != 0) return;
    for (Size& size : m_sizes)
        std::erase_if(size.texts, [&](const auto& item) { return m_frame - item.second.lastUsed > kUnusedFrames; });
}

std::size_t TextCache::Kept() const {
    std::size_t n = 0;
    for (const Size& size : m_sizes) n += size.texts.size();
    return n;
}

bool TextCache::Has(const std::string& text, int pixelSize) const {
    for (const Size& size : m_sizes)
        if (size.pixels == pixelSize) return size.texts.contains(text);
    return false;
}

bool TextCache::FindFont() {
    if (m_searched) return !m_fontPath.empty();
    // Set before the work, so a failed search also counts as done; search paths set afterwards do
    // not reach this cache.
    m_searched = true;
    std::string why;
    const detail::FontLibrary* ttf = detail::Fonts(why);
    if (ttf && ttf->TTF_Init() != 0) {
        why = TTF_GetError();
        ttf = nullptr;
    }
    if (!ttf) {
        LogMissingOnce("UI: the font library cannot start (" + why + "); text is not drawn");
        return false;
    }
    m_ttf = ttf;
    std::string tried;
    for (const std::string& path : UiFonts::SearchPaths()) {
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) {
            // A regular file need not be a font, so it is opened once at a trial size; only its
            // path is kept.
            if (TTF_Font* probe = m_ttf->TTF_OpenFont(path.c_str(), 16)) {
                m_ttf->TTF_CloseFont(probe);
                m_fontPath = path;
                return true;
            }
        }
        tried += (tried.empty() ? "" : ", ") + path;
    }
    LogMissingOnce("UI: no font could be opened (tried " + (tried.empty() ? std::string("none") : tried) +
                   "); text is not drawn");
    return false;
}

TTF_Font* TextCache::FontFor(int pixelSize) {
    for (Size& size : m_sizes)
        if (size.pixels == pixelSize) return size.font;
    if (!FindFont()) return nullptr;
    TTF_Font* font = m_ttf->TTF_OpenFont(m_fontPath.c_str(), pixelSize);
    if (!font) LogMissingOnce("UI: the font " + m_fontPath + " cannot be opened at " + std::to_string(pixelSize) +
                              " pixels (" + TTF_GetError() + ")");
    // Stored even when the font is null, so a size that failed to open is not tried again.
    m_sizes.push_back({pixelSize, font, {}});
    return font;
}

TextTexture TextCache::Get(const std::string& text, int pixelSize) {
    if (text.empty() || pixelSize < 1 || !m_renderer) return {};
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    TTF_Font* font = FontFor(pixelSize);
    if (!font) return {};
    // Looked up only after FontFor, which may grow m_sizes and move its elements. A font that is
    // not null has its entry there, so the search succeeds.
    Size* size = nullptr;
    for (Size& s : m_sizes)
        if (s.pixels == pixelSize) size = &s;
    auto found = size->texts.find(text);
    if (found == size->texts.end()) {
        // The entry exists before the rendering, so a text that fails to render is kept with an
        // empty picture and not retried until it is let go.
        Entry& entry = size->texts[text];
        entry.lastUsed = m_frame;
        return Render(font, text, entry);
    }
    found->second.lastUsed = m_frame;
    return found->second.picture;
}

TextTexture TextCache::Render(TTF_Font* font, const std::string& text, Entry& entry) {
    ++m_renders;
    // White, so that drawing can colour and fade it without another rendering.
    SurfacePtr surface(m_ttf->TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255}));
    if (!surface) return {};
    entry.owner.reset(SDL_CreateTextureFromSurface(m_renderer, surface.get()));
    if (!entry.owner) return {};
    SDL_SetTextureBlendMode(entry.owner.get(), SDL_BLENDMODE_BLEND);
    entry.picture = {entry.owner.get(), surface->w, surface->h};
    return entry.picture;
}

}  // namespace platform
