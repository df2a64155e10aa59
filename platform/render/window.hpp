// Where frames are drawn: a resizable desktop window with its renderer, or an image in memory for
// headless runs. The render service owns one; only it talks to SDL's video and renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/png.hpp"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace platform {

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    /// A hidden, resizable window (see `Show`) with an accelerated renderer, synchronised with the
    /// display when `vsync` and the driver allows it, else SDL's software renderer (also in place of
    /// an OpenGL that the processor emulates). False and `error`
    /// when there is no video system or no window can be made.
    bool OpenWindow(const std::string& title, int width, int height, bool vsync, std::string& error);
    /// An image of `width` x `height` pixels in memory drawn by SDL's software renderer: needs no display
    /// and no video system.
    bool OpenOffscreen(int width, int height, std::string& error);
    void Close();

    bool IsOpen() const { return m_renderer != nullptr; }
    bool HasWindow() const { return m_window != nullptr; }
    SDL_Renderer* Renderer() const { return m_renderer.get(); }
    std::uint32_t WindowId() const;
    /// SDL's name of the renderer ("opengl", "software").
    const std::string& RendererName() const { return m_rendererName; }
    /// Presenting waits for the display (as the renderer reports it; the driver may still not).
    bool VSync() const { return m_vsync; }
    /// Frames a second of the screen the window is on (60 when it does not say).
    double RefreshRate() const;

    /// The size of what is drawn, in pixels: larger than the window's size on high-density screens.
    void OutputSize(int& width, int& height) const;
    /// Pixels per window unit, for mouse and touch positions, which SDL gives in window units.
    float PixelDensity() const;

    void Show();
    bool Shown() const { return m_shown; }
    void SetTitle(const std::string& title);
    /// Resizes the window to `width` x `height` window units, shrunk (keeping its shape) to fit the
    /// screen it is on.
    void FitWindow(int width, int height);
    bool SetFullScreen(bool on);
    bool FullScreen() const;

    /// Everything drawn so far, as opaque RGBA. Call it before presenting: a window's back buffer is
    /// undefined afterwards.
    bool ReadPixels(Image& image, std::string& error) const;

private:
    struct WindowDeleter {
        void operator()(SDL_Window* window) const;
    };
    struct RendererDeleter {
        void operator()(SDL_Renderer* renderer) const;
    };
    struct SurfaceDeleter {
        void operator()(SDL_Surface* surface) const;
    };

    struct PixelsDeleter {
        void operator()(void* pixels) const;
    };

    // Declared in the order they must go: the renderer before what it draws into.
    bool m_videoStarted = false;
    std::unique_ptr<void, PixelsDeleter> m_pixels;  // the off-screen image's, zeroed only where touched
    std::unique_ptr<SDL_Surface, SurfaceDeleter> m_surface;
    std::unique_ptr<SDL_Window, WindowDeleter> m_window;
    std::unique_ptr<SDL_Renderer, RendererDeleter> m_renderer;
    std::string m_rendererName;
    bool m_vsync = false;
    bool m_shown = false;
};

}  // namespace platform
