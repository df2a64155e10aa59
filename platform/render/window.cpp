#include "platform/render/window.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {
namespace {

// SDL keeps a window on these drivers without showing it anywhere.
bool DrawsNowhere(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// An OpenGL that the processor emulates (Mesa's llvmpipe and the like, as under a virtual X server)
// spends several cores on what SDL's own software renderer does with textured rectangles in a few
// milliseconds on one.
bool EmulatedGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) return false;
    const std::string text(reinterpret_cast<const char*>(name));
    return text.find("llvmpipe") != std::string::npos || text.find("softpipe") != std::string::npos ||
           text.find("Software Rasterizer") != std::string::npos || text.find("SwiftShader") != std::string::npos;
}

}  // namespace

void RenderTarget::WindowDeleter::operator()(SDL_Window* window) const {
    SDL_DestroyWindow(window);
}
void RenderTarget::RendererDeleter::operator()(SDL_Renderer* renderer) const {
    SDL_DestroyRenderer(renderer);
}
void RenderTarget::SurfaceDeleter::operator()(SDL_Surface* surface) const {
    SDL_FreeSurface(surface);
}
void RenderTarget::PixelsDeleter::operator()(void* pixels) const {
    std::free(pixels);
}

RenderTarget::~RenderTarget() {
    Close();
}

void RenderTarget::Close() {
    m_renderer.reset();
    m_window.reset();
    m_surface.reset();
    m_pixels.reset();
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m_videoStarted = false;
    m_rendererName.clear();
    m_vsync = false;
    m_shown = false;
}

bool RenderTarget::OpenWindow(const std::string& title, int width, int height, bool vsync,
                              std::string& error) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return false;
    }
    m_videoStarted = true;
    // With no display SDL settles on its off-screen driver without a word; a window there is never seen.
    if (const char* driver = SDL_GetCurrentVideoDriver(); DrawsNowhere(driver)) {
        error = std::string("no display found (SDL's video driver is ") + driver + ")";
        Close();
        return false;
    }
    m_window.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    std::max(width, 1), std::max(height, 1),
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN));
    if (!m_window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        Close();
        return false;
    }
    const Uint32 vsyncFlag = vsync ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u;
    const Uint32 tries[] = {SDL_RENDERER_ACCELERATED | vsyncFlag, SDL_RENDERER_ACCELERATED,
                            SDL_RENDERER_SOFTWARE};
    for (Uint32 flags : tries) {
        m_renderer.reset(SDL_CreateRenderer(m_window.get(), -1, flags));
        if (m_renderer) break;
    }
    if (m_renderer && EmulatedGl(m_renderer.get())) {
        m_renderer.reset();
        // Else SDL shows the software renderer's pixels through that same emulated OpenGL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        m_renderer.reset(SDL_CreateRenderer(m_window.get(), -1, SDL_RENDERER_SOFTWARE));
        if (!m_renderer) m_renderer.reset(SDL_CreateRenderer(m_window.get(), -1, tries[0]));
    }
    if (!m_renderer) {
        error = std::string("cannot draw into the window: ") + SDL_GetError();
        Close();
        return false;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(m_renderer.get(), &info) == 0) {
        m_rendererName = info.name ? info.name : "";
        // SDL's software renderer cannot wait for the display, whatever its flags say.
        m_vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && m_rendererName != "software";
    }
    return true;
}

bool RenderTarget::OpenOffscreen(int width, int height, std::string& error) {
    Close();
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        error = "the off-screen image must be 1 to 16384 pixels a side, not " + std::to_string(width) +
                " x " + std::to_string(height);
        return false;
    }
    // SDL would clear a surface it allocates, touching every page of it, although a headless run draws
    // nothing until a screenshot is due: memory that the system hands out zeroed is touched only when
    // drawn into. ARGB8888 is the layout SDL's software blitters are fastest on.
    const int pitch = width * 4;
    m_pixels.reset(std::calloc(static_cast<std::size_t>(height), static_cast<std::size_t>(pitch)));
    if (m_pixels)
        m_surface.reset(SDL_CreateRGBSurfaceWithFormatFrom(m_pixels.get(), width, height, 32, pitch,
                                                           SDL_PIXELFORMAT_ARGB8888));
    if (!m_surface) {
        error = std::string("cannot make the off-screen image: ") + SDL_GetError();
        return false;
    }
    m_renderer.reset(SDL_CreateSoftwareRenderer(m_surface.get()));
    if (!m_renderer) {
        error = std::string("cannot draw off-screen: ") + SDL_GetError();
        Close();
        return false;
    }
    m_rendererName = "software";
    return true;
}

std::uint32_t RenderTarget::WindowId() const {
    return m_window ? SDL_GetWindowID(m_window.get()) : 0;
}

void RenderTarget::OutputSize(int& width, int& height) const {
    // The off-screen image never changes size, so it is not asked through SDL every frame.
    if (!m_window && m_surface && m_renderer) {
        width = m_surface->w;
        height = m_surface->h;
        return;
    }
    width = height = 0;
    if (m_renderer && SDL_GetRendererOutputSize(m_renderer.get(), &width, &height) != 0) width = height = 0;
}

float RenderTarget::PixelDensity() const {
    if (!m_window) return 1;
    int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(m_window.get(), &windowWidth, &windowHeight);
    OutputSize(pixelWidth, pixelHeight);
    if (windowWidth <= 0 || pixelWidth <= 0) return 1;
    return static_cast<float>(pixelWidth) / static_cast<float>(windowWidth);
}

double RenderTarget::RefreshRate() const {
    SDL_DisplayMode mode{};
    if (m_window && SDL_GetWindowDisplayMode(m_window.get(), &mode) == 0 && mode.refresh_rate >= 30)
        return mode.refresh_rate;
    return 60;
}

void RenderTarget::Show() {
    if (m_window && !m_shown) SDL_ShowWindow(m_window.get());
    m_shown = true;
}

void RenderTarget::SetTitle(const std::string& title) {
    if (m_window) SDL_SetWindowTitle(m_window.get(), title.c_str());
}

void RenderTarget::FitWindow(int width, int height) {
    if (!m_window || width <= 0 || height <= 0) return;
    SDL_Rect usable{};
    const int display = SDL_GetWindowDisplayIndex(m_window.get());
    if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // Leave room for the window's frame.
        const double room = std::min(0.9 * usable.w / width, 0.9 * usable.h / height);
        if (room < 1) {
            width = std::max(1, static_cast<int>(width * room));
            height = std::max(1, static_cast<int>(height * room));
        }
    }
    SDL_SetWindowSize(m_window.get(), width, height);
    SDL_SetWindowPosition(m_window.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

bool RenderTarget::SetFullScreen(bool on) {
    if (!m_window) return false;
    return SDL_SetWindowFullscreen(m_window.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool RenderTarget::FullScreen() const {
    return m_window && (SDL_GetWindowFlags(m_window.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool RenderTarget::ReadPixels(Image& image, std::string& error) const {
    if (!m_renderer) {
        error = "nothing to read: no renderer";
        return false;
    }
    int width = 0, height = 0;
    OutputSize(width, height);
    if (width <= 0 || height <= 0) {
        error = "nothing to read: the drawing surface is empty";
        return false;
    }
    // SDL reads the viewport, not the target, so open it up to the whole target for the read.
    SDL_Rect viewport{};
    SDL_RenderGetViewport(m_renderer.get(), &viewport);
    SDL_RenderSetViewport(m_renderer.get(), nullptr);
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const int status =
        SDL_RenderReadPixels(m_renderer.get(), nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), width * 4);
    SDL_RenderSetViewport(m_renderer.get(), &viewport);
    if (status != 0) {
        error = std::string("cannot read the frame back: ") + SDL_GetError();
        return false;
    }
    // What shows on screen is opaque whatever alpha the target kept.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return true;
}

}  // namespace platform
