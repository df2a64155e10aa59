// The drawing service: every frame it draws the scene's renderables, in sorting order, as the main camera
// sees them, into a letterboxed window or into an image in memory for headless runs and screenshots.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/engine.hpp"
#include "platform/reflect/variant.hpp"
#include "platform/render/frame_batch.hpp"
#include "platform/render/png.hpp"
#include "platform/render/sdl_handles.hpp"
#include "platform/render/sprite.hpp"
#include "platform/render/sprite_textures.hpp"

union SDL_Event;

namespace platform {

class RenderTarget;

/// A rectangle of pixels, from its top-left corner.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

/// The largest rectangle of the shape `aspectWidth` : `aspectHeight` centred in an `outerWidth` x
/// `outerHeight` area: where the game draws, with black bars on the two sides it does not fill. A shape
/// that is not positive fills the whole area; an area that is not positive gives an empty rectangle.
PixelRect Letterbox(int outerWidth, int outerHeight, int aspectWidth, int aspectHeight);

/// A scene's "display" section: {"referenceResolution": [1280, 720], "title": "Ardo Run"}. The reference
/// resolution fixes the shape of the drawing area and the window's first size.
struct DisplaySettings {
    int referenceWidth = 1280;
    int referenceHeight = 720;
    std::string title = "Ardo Run";
    /// The shapes (width over height) the drawing area may take to fill the window; a window outside
    /// the range gets bars. Both 0: always the reference resolution's shape.
    float minAspect = 0, maxAspect = 0;

    /// The drawing area inside an output of that many pixels.
    PixelRect DrawingArea(int outputWidth, int outputHeight) const;

    static const DisplaySettings& Current();
    static void Set(DisplaySettings settings);
    /// Reads a section; null gives the defaults. Throws `FieldError` for bad data.
    static DisplaySettings FromJson(const Json& section);
};

/// Reads a "sortingLayers" section (names, back to front); null gives the default layer alone. Throws
/// `FieldError` for bad data.
std::vector<std::string> SortingLayersFromJson(const Json& section);

/// Reads a sprite file (the format of vector_art.hpp) as the "sprites" asset kind does. On failure none,
/// with `error` saying what is wrong where, as "<json pointer>: <what>"; the caller names the file.
std::unique_ptr<Sprite> LoadSpriteFile(const std::string& fullPath, std::string& error);

/// Something drawn in the drawing area's pixels over the world, after every renderable (the interface).
/// The renderer's viewport is the drawing area, so (0, 0) is its top-left corner.
class ScreenOverlay {
public:
    virtual ~ScreenOverlay() = default;
    virtual void DrawOverlay(SDL_Renderer* renderer, const PixelRect& area, SpriteTextures& textures) = 0;
};

class RenderService final : public Service {
    struct Key {
        explicit Key() = default;
    };

public:
    struct Options {
        /// Draw into an image in memory of width x height pixels: no window, no display needed.
        bool headless = false;
        /// The off-screen image's size. A window opens at the scene's reference resolution instead.
        int width = 1280, height = 720;
        /// Writes frame `screenshotFrame` (Time::FrameCount()) to this PNG file, when not empty.
        std::string screenshotPath;
        long long screenshotFrame = 0;
        /// Ask for presenting in step with the display (windowed only). Without it, frames are paced
        /// to the display's refresh rate (60 a second when it does not say).
        bool vsync = true;
        /// Headless only: false draws just the screenshot frame and skips the others, which nobody sees
        /// (SDL's software renderer takes about a microsecond a triangle). Cameras still learn the
        /// drawing area every frame.
        bool drawEveryFrame = true;
        /// Read the platform's event queue in BeginFrame; only for runs that have no input service,
        /// which otherwise does it.
        bool pollEvents = false;
    };

    /// The service, or none with `error` saying why (no display, no renderer, a bad size).
    static std::unique_ptr<RenderService> Create(const Options& options, std::string& error);

    /// Whether a windowed run can expect a screen: DISPLAY or WAYLAND_DISPLAY is set, or SDL_VIDEODRIVER
    /// names a driver that shows something. When not, `why` says what is missing ("DISPLAY is not set").
    static bool DisplayAvailable(std::string& why);

    RenderService(Key, const Options& options);
    ~RenderService() override;
    RenderService(const RenderService&) = delete;
    RenderService& operator=(const RenderService&) = delete;

    void BeginFrame() override;
    void Render() override;
    void Shutdown() override;

    bool Headless() const { return m_options.headless; }
    /// Whether this frame's Render will draw the world: always with a window; headless only when asked
    /// to draw every frame or for the screenshot's frame. What only shows need not be worked out otherwise.
    bool DrawsThisFrame() const;
    const std::string& RendererName() const;
    bool VSync() const;

    /// Where the last frame was drawn, in pixels of the window's drawing surface (or of the image).
    PixelRect DrawingArea() const { return m_area; }
    /// Called with the new drawing area whenever it changes, and at the first frame: the input service
    /// learns from it how large the screen is.
    void SetDrawingAreaListener(std::function<void(const PixelRect& area)> listener);
    /// A mouse or touch position in window units (as SDL's events give them) as pixels of the drawing
    /// area, the screen coordinates of `Camera`. Points on the black bars lie outside [0, size).
    Vector2 WindowToDrawingArea(Vector2 windowPoint) const;

    bool IsFullScreen() const;
    /// Switches between full screen (at the desktop's resolution) and a window; false when headless or
    /// when the system refuses.
    bool SetFullScreen(bool on);
    bool ToggleFullScreen() { return SetFullScreen(!IsFullScreen()); }

    long long FramesPresented() const { return m_framesPresented; }
    /// SDL geometry calls and triangles of the last frame.
    std::size_t DrawCalls() const { return m_drawCalls; }
    std::size_t Triangles() const { return m_triangles; }
    /// Sprites drawn as pictures in the last frame, and quads of them drawn without blending.
    std::size_t PicturesDrawn() const { return m_picturesDrawn; }
    std::size_t OpaqueQuads() const { return m_opaqueQuads; }
    /// The sprites' pictures (made and kept), or none before the service is open.
    const SpriteTextures* Textures() const { return m_textures.get(); }
    /// Overlays are drawn in the order they were added; one must be removed before it goes.
    void AddOverlay(ScreenOverlay& overlay);
    void RemoveOverlay(const ScreenOverlay& overlay);
    bool ScreenshotWritten() const { return m_screenshotWritten; }
    /// Why the screenshot was not written, once that is known (empty otherwise).
    const std::string& ScreenshotError() const { return m_screenshotError; }

private:
    struct DrawItem {
        int layer;
        int order;
        std::size_t created;
        Renderable* renderable;
    };

    bool Open(std::string& error);
    bool OpenTextures(std::string& error);
    void OnEvent(const SDL_Event& event);
    void ApplyDisplaySettings();
    void DrawScene(const Camera& camera, const PixelRect& area);
    void Flush();
    bool ScreenshotDue() const;
    void TakeScreenshot();
    void Pace();

    Options m_options;
    std::unique_ptr<RenderTarget> m_target;
    std::unique_ptr<SpriteTextures> m_textures;
    // Stands in for "no texture", so that plain triangles take SDL's textured path, which blends
    // without making a surface for every triangle.
    TexturePtr m_white;
    FrameBatch m_batch;
    std::vector<DrawItem> m_drawList;
    std::vector<ScreenOverlay*> m_overlays;
    PixelRect m_area;
    bool m_areaKnown = false;
    // What `m_area` was worked out from: the output's size and the display's shape settings.
    struct AreaInputs {
        int outputWidth, outputHeight, referenceWidth, referenceHeight;
        float minAspect, maxAspect;
        bool operator==(const AreaInputs&) const = default;
    };
    AreaInputs m_areaInputs{};
    std::function<void(const PixelRect&)> m_areaListener;
    int m_eventListener = 0;
    std::string m_appliedTitle;
    long long m_framesPresented = 0;
    std::size_t m_drawCalls = 0;
    std::size_t m_triangles = 0;
    std::size_t m_picturesDrawn = 0;
    std::size_t m_opaqueQuads = 0;
    bool m_screenshotTaken = false;
    bool m_screenshotWritten = false;
    std::string m_screenshotError;
    bool m_warnedNoCamera = false;
    bool m_warnedDrawFailure = false;
    // Pacing without a working vsync.
    std::uint64_t m_lastPresent = 0;
    int m_fastFrames = 0;
    bool m_vsyncTrusted = false;
};

/// Lets key bindings and buttons switch between full screen and a window ("ToggleFullScreen").
class ScreenControls : public Component {
public:
    void ToggleFullScreen();
    void Describe(Fields& fields) override;
};

/// Registers Camera, SpriteRenderer, ScreenControls, the "sprites" asset kind and the "sortingLayers"
/// and "display" scene sections. Calling it again changes nothing.
void RegisterRenderTypes();

}  // namespace platform
