/*
 * Turns the scene's live renderables into one presented image per frame. Create checks for a
 * display and opens a window or an off-screen target. From then on each Render settles the drawing
 * area, paints bars and background, collects, sorts and batches the renderables, lets the overlays
 * draw on top, takes a due screenshot, presents and, with a window, paces the loop. Display
 * settings live in one process-wide object that scene sections replace and Render reads afresh
 * each frame. Window events reach the service through a listener that only marks the area as
 * unknown or asks the application to quit; the next Render does the rest.
 */
#include "platform/render/render_service.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <set>
#include <string_view>
#include <tuple>

#include "platform/core/application.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/render/event_pump.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/window.hpp"

namespace platform {
namespace {

// Largest side accepted for a reference resolution. The failure message in FromJson spells the
// number out, so the two must change together.
constexpr int kMaxSide = 16384;
// Without a display that paces presenting, the loop would spin as fast as it can and burn a core: it
// keeps to the screen's own rate instead.
// No display refreshes this fast: frames that come quicker show that presenting does not wait.
constexpr double kFasterThanAnyDisplay = 1.0 / 480.0;
// The fast frames must come in an unbroken run: one slower frame sets the count back to zero, so a
// short burst does not cost the display its trust.
constexpr int kFastFramesBeforeDistrust = 30;

// Flush passes the batch's vertex array to SDL through a reinterpret_cast. A field moved or
// resized in BatchVertex has to stop the build here, or colours and texture coordinates would be
// read from the wrong bytes.
static_assert(sizeof(BatchVertex) == sizeof(SDL_Vertex) && offsetof(BatchVertex, color) == offsetof(SDL_Vertex, color) &&
                  offsetof(BatchVertex, u) == offsetof(SDL_Vertex, tex_coord) && sizeof(RGBA8) == sizeof(SDL_Color),
              "the batch hands its vertices to SDL as they are");

// Built on first use and shared by the whole process, so a scene can set it before a render
// service exists.
DisplaySettings& CurrentDisplay() {
    static DisplaySettings settings;
    return settings;
}

// Adding a half before the cast rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1
// gives 255.5, cut to 255. Without the clamp, a channel outside 0 to 1 could leave the range of
// Uint8, where the conversion is undefined.
Uint8 ToByte(float channel) {
    return static_cast<Uint8>(Mathf::Clamp01(channel) * 255.0f + 0.5f);
}

// A variable that is set but empty counts as not set.
bool NonEmpty(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace

// ---- Letterbox and scene sections

PixelRect Letterbox(int outerWidth, int outerHeight, int aspectWidth, int aspectHeight) {
    if (outerWidth <= 0 || outerHeight <= 0) return {};
    if (aspectWidth <= 0 || aspectHeight <= 0) return {0, 0, outerWidth, outerHeight};
    // Products are taken in 64 bits because DrawingArea passes shapes scaled by 65536: a shape of
    // 8 is 524288, and times a height of 4320 that already exceeds a 32-bit int.
    const long long ow = outerWidth, oh = outerHeight, aw = aspectWidth, ah = aspectHeight;
    long long w = ow, h = oh;
    // Cross-multiplying compares the two shapes without dividing. For 1000 x 500 and 4:3, 3000 >
    // 2000, so the width becomes (2000 + 1) / 3 = 667; adding half the divisor rounds to nearest.
    // The left bar is 333 / 2 = 166 pixels and the odd pixel goes to the right. The clamp keeps at
    // least one pixel even for extreme shapes.
    if (ow * ah > oh * aw)
        w = std::clamp((oh * aw + ah / 2) / ah, 1LL, ow);  // wider than the game: bars left and right
    else
        h = std::clamp((ow * ah + aw / 2) / aw, 1LL, oh);  // taller: bars above and below
    return {static_cast<int>((ow - w) / 2), static_cast<int>((oh - h) / 2), static_cast<int>(w),
            static_cast<int>(h)};
}

PixelRect DisplaySettings::DrawingArea(int outputWidth, int outputHeight) const {
    // Either bound left at zero turns the flexible range off. Bad output sizes also leave here,
    // before the division below, and Letterbox answers them with an empty rectangle.
    if (minAspect <= 0 || maxAspect <= 0 || outputWidth <= 0 || outputHeight <= 0)
        return Letterbox(outputWidth, outputHeight, referenceWidth, referenceHeight);
    // std::clamp needs the lower bound not to exceed the upper one, so settings built by hand must
    // keep minAspect <= maxAspect.
    const double shape = std::clamp(static_cast<double>(outputWidth) / outputHeight, double{minAspect}, double{maxAspect});
    // The shape as a ratio of whole numbers fine enough to be exact to the pixel at any window size.
    constexpr int kDenominator = 1 << 16;
    // With a range of 1.5 to 1.8, a 2000 x 1000 output is held to 1.8, passed as 117965 : 65536,
    // and gets an area 1800 wide starting at x = 100. An output of 1700 x 1000 lies inside the
    // range and is filled completely.
    return Letterbox(outputWidth, outputHeight, static_cast<int>(std::lround(shape * kDenominator)), kDenominator);
}

const DisplaySettings& DisplaySettings::Current() {
    return CurrentDisplay();
}
// Replaces all settings at once. A running service needs no call: it compares title and shape with
// what it last applied at its next Render.
void DisplaySettings::Set(DisplaySettings settings) {
    CurrentDisplay() = std::move(settings);
}

DisplaySettings DisplaySettings::FromJson(const Json& section) {
    // Keys missing from the section keep these defaults, not the values of the scene before.
    DisplaySettings settings;
    if (section.is_null()) return settings;
    const JsonReader in(section);
    in.Object(R"({"referenceResolution": [width, height], "title": "...", "aspectRange": [min, max]})")
        .OnlyKeys({"referenceResolution", "title", "aspectRange"}, "the display section");
    if (auto resolution = in.Find("referenceResolution")) {
        // Tests the raw JSON value, so a fraction or a string is refused before the value is
        // converted to a long long.
        const auto side = [&](std::size_t i) {
            const Json& v = resolution->Value()[i];
            return v.is_number_integer() && v.get<long long>() >= 1 && v.get<long long>() <= kMaxSide;
        };
        // The order matters: side() indexes the array without a check of its own, so the array and
        // size tests must come first.
        if (!resolution->Value().is_array() || resolution->Value().size() != 2 || !side(0) || !side(1))
            resolution->Fail("expected [width, height] in whole pixels from 1 to 16384");
        settings.referenceWidth = resolution->Item(0).Integer<int>();
        settings.referenceHeight = resolution->Item(1).Integer<int>();
    }
    if (auto title = in.Find("title")) {
        if (!title->Value().is_string()) title->Fail("expected the window's title as a string");
        settings.title = title->String();
    }
    if (auto range = in.Find("aspectRange")) {
        if (!range->Value().is_array() || range->Value().size() != 2)
            range->Fail("expected [min, max]: the narrowest and the widest shape (width over height) to fill");
        settings.minAspect = range->Item(0).Float(0.25f, 8.0f);
        // The minimum just read is the lower bound for the maximum, which keeps the range in the
        // order DrawingArea's clamp relies on.
        settings.maxAspect = range->Item(1).Float(settings.minAspect, 8.0f);
    }
    return settings;
}

// The order of the list is kept, since a layer's place in it decides what is drawn over what.
std::vector<std::string> SortingLayersFromJson(const Json& section) {
    if (section.is_null()) return {"Default"};
    const JsonReader in(section);
    const std::size_t count = in.List("a list of sorting layer names, back to front");
    std::vector<std::string> names;
    std::set<std::string, std::less<>> seen;
    for (std::size_t i = 0; i < count; ++i) {
        const JsonReader item = in.Item(i);
        if (!item.Value().is_string() || item.String().empty()) item.Fail("expected a sorting layer name");
        const std::string& name = item.String();
        // A repeated name would have two places in the order, leaving it unclear where its
        // renderables belong.
        if (!seen.insert(name).second) item.Fail("the sorting layer " + Quoted(name) + " is named twice");
        names.push_back(name);
    }
    return names;
}

// ---- The service

bool RenderService::DisplayAvailable(std::string& why) {
#if defined(__linux__) && !defined(__ANDROID__)
    // A driver list that is set decides alone: with only "offscreen" or "dummy" in it, the answer
    // is no even when DISPLAY is set.
    if (const char* drivers = std::getenv("SDL_VIDEODRIVER"); drivers && *drivers) {
        // SDL tries a comma-separated list in order; one driver that shows something is enough.
        std::string_view list(drivers);
        // For "dummy,x11" the first pass skips "dummy" and keeps "x11", which then answers yes.
        // Empty names between commas are skipped, and the last name empties the list, ending the
        // loop.
        while (!list.empty()) {
            const auto comma = list.find(',');
            const std::string_view name = list.substr(0, comma);
            if (!name.empty() && name != "offscreen" && name != "dummy") return true;
            list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        }
        why = std::string("SDL_VIDEODRIVER is ") + drivers + ", which shows nothing";
        return false;
    }
    if (NonEmpty("DISPLAY") || NonEmpty("WAYLAND_DISPLAY")) return true;
    why = "DISPLAY is not set";
    return false;
#else
    (void)why;
    return true;  // desktops and phones elsewhere always have a screen
#endif
}

std::unique_ptr<RenderService> RenderService::Create(const Options& options, std::string& error) {
    if (!options.headless) {
        std::string why;
        // Asked before anything is opened, so a machine without a screen gets this reason instead
        // of a failure from deeper down.
        if (!DisplayAvailable(why)) {
            error = "no display found (" + why + ")";
            return nullptr;
        }
    }
    // make_unique needs a public constructor; the private Key type keeps other code from calling
    // it and ending up with a service that was never opened.
    auto service = std::make_unique<RenderService>(Key{}, options);
    if (!service->Open(error)) return nullptr;
    return service;
}

// The target exists from here on but is not open yet; Render returns at once until it is.
RenderService::RenderService(Key, const Options& options)
    : m_options(options), m_target(std::make_unique<RenderTarget>()) {}

RenderService::~RenderService() {
    // The listener holds a bare `this`, so it must go before the object does. Zero means none was
    // added, as in headless runs or after a failed Open.
    if (m_eventListener) EventPump::RemoveListener(m_eventListener);
    // Textures go before the renderer that made them.
    m_textures.reset();
    m_white.reset();
}

bool RenderService::OpenTextures(std::string& error) {
    SDL_Renderer* renderer = m_target->Renderer();
    // SDL multiplies a texture's colour by the vertex colour, so one white pixel leaves plain
    // triangles exactly as coloured.
    m_white.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1));
    const Uint32 white = 0xffffffff;
    if (!m_white || SDL_UpdateTexture(m_white.get(), nullptr, &white, 4) != 0) {
        error = std::string("cannot make a texture: ") + SDL_GetError();
        return false;
    }
    // Flush never sets a blend mode, so without this line translucent plain triangles would be
    // drawn solid.
    SDL_SetTextureBlendMode(m_white.get(), SDL_BLENDMODE_BLEND);
    m_textures = std::make_unique<SpriteTextures>(renderer);
    return true;
}

bool RenderService::Open(std::string& error) {
    // A headless run takes its size from the options, listens to no window events and leaves
    // m_vsyncTrusted false.
    if (m_options.headless)
        return m_target->OpenOffscreen(m_options.width, m_options.height, error) && OpenTextures(error);
    const DisplaySettings& display = DisplaySettings::Current();
    if (!m_target->OpenWindow(display.title, display.referenceWidth, display.referenceHeight, m_options.vsync,
                              error) ||
        !OpenTextures(error))
        return false;
    // Starts from what the renderer claims; Pace withdraws the trust if frame times contradict it.
    m_vsyncTrusted = m_target->VSync();
    m_eventListener = EventPump::AddListener([this](const SDL_Event& event) { OnEvent(event); });
    return true;
}

const std::string& RenderService::RendererName() const {
    return m_target->RendererName();
}
bool RenderService::VSync() const {
    return m_target->VSync() && m_vsyncTrusted;
}

void RenderService::OnEvent(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
        Application::Quit();
        return;
    }
    // Events for other windows in the process are ignored; SDL_QUIT above belongs to no window and
    // is handled first.
    if (event.type != SDL_WINDOWEVENT || event.window.windowID != m_target->WindowId()) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            Application::Quit();
            break;
        // The drawing area itself is measured every frame; a new size can also mean a new pixel density
        // (moved to another screen), so the listener hears about it even when the area stays the same.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Only a mark: the area is worked out, and the listener called, in the next Render,
            // even if the rectangle comes out the same.
            m_areaKnown = false;
            break;
        default:
            break;
    }
}

void RenderService::BeginFrame() {
    if (m_options.pollEvents) EventPump::Poll();
}

void RenderService::AddOverlay(ScreenOverlay& overlay) {
    // Adding an overlay twice keeps its first place and draws it once. Only the address is stored;
    // the caller keeps ownership.
    if (std::find(m_overlays.begin(), m_overlays.end(), &overlay) == m_overlays.end()) m_overlays.push_back(&overlay);
}

void RenderService::RemoveOverlay(const ScreenOverlay& overlay) {
    std::erase(m_overlays, &overlay);
}

void RenderService::SetDrawingAreaListener(std::function<void(const PixelRect&)> listener) {
    m_areaListener = std::move(listener);
    // A listener that comes late is told the known area at once. Otherwise the next Render calls
    // it, so it need not be set before the first frame.
    if (m_areaListener && m_areaKnown) m_areaListener(m_area);
}

Vector2 RenderService::WindowToDrawingArea(Vector2 windowPoint) const {
    const float density = m_target->PixelDensity();
    // Scaling comes first because the area is measured in pixels, not window units: at density 2
    // with the area starting at x = 100, a point at x = 500 becomes 500 * 2 - 100 = 900.
    return {windowPoint.x * density - static_cast<float>(m_area.x),
            windowPoint.y * density - static_cast<float>(m_area.y)};
}

bool RenderService::IsFullScreen() const {
    return m_target->FullScreen();
}

bool RenderService::SetFullScreen(bool on) {
    if (!m_target->HasWindow()) return false;
    // Asking for the state already in force succeeds without touching the window or the known
    // area.
    if (on == IsFullScreen()) return true;
    if (!m_target->SetFullScreen(on)) {
        Log(std::string("Render: cannot switch full screen ") + (on ? "on" : "off") + ": " + SDL_GetError());
        return false;
    }
    m_areaKnown = false;
    return true;
}

void RenderService::ApplyDisplaySettings() {
    if (!m_target->HasWindow()) return;
    const DisplaySettings& display = DisplaySettings::Current();
    // Remembering the last title set saves a call to the window system in every frame.
    if (display.title != m_appliedTitle) {
        m_target->SetTitle(display.title);
        m_appliedTitle = display.title;
    }
    // The window waits, hidden, for the scene to say its reference size; after that the size is the player's.
    if (!m_target->Shown()) {
        // Fitted before it is shown, so the player does not see the window jump from the size it
        // was opened with.
        m_target->FitWindow(display.referenceWidth, display.referenceHeight);
        m_target->Show();
    }
}

void RenderService::Render() {
    if (!m_target->IsOpen()) return;
    SDL_Renderer* renderer = m_target->Renderer();
    ApplyDisplaySettings();

    int outputWidth = 0, outputHeight = 0;
    m_target->OutputSize(outputWidth, outputHeight);
    const DisplaySettings& display = DisplaySettings::Current();
    // The area is worked out again only when what it comes from changed (it takes a rounding and divisions).
    const AreaInputs inputs{outputWidth,           outputHeight,      display.referenceWidth,
                            display.referenceHeight, display.minAspect, display.maxAspect};
    if (!m_areaKnown || !(inputs == m_areaInputs)) {
        const PixelRect area = display.DrawingArea(outputWidth, outputHeight);
        // Must be worked out before the members are overwritten. An unknown area counts as changed
        // even when equal, which is how OnEvent and SetFullScreen force a call to the listener.
        const bool changed = !m_areaKnown || area != m_area;
        m_area = area;
        m_areaInputs = inputs;
        m_areaKnown = true;
        // Called after the members are updated, so a listener that asks DrawingArea() gets the new
        // rectangle.
        if (changed && m_areaListener) m_areaListener(m_area);
    }
    const PixelRect area = m_area;
    // Reset before the early return below, so a skipped frame reports zeros and not the numbers of
    // an earlier one.
    m_drawCalls = 0;
    m_triangles = 0;
    m_picturesDrawn = 0;
    m_opaqueQuads = 0;
    if (!DrawsThisFrame()) {
        // Game code may convert between screen and world in frames nobody sees, so the camera
        // learns its size here too.
        if (Camera* camera = Camera::Main(); camera && !area.Empty())
            camera->SetPixelSize({static_cast<float>(area.w), static_cast<float>(area.h)});
        return;
    }

    // Clearing ignores the viewport: this paints the bars, when there are any.
    SDL_RenderSetViewport(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    // Without bars the clear is left out, because the background fill below covers every pixel.
    if (area.w != outputWidth || area.h != outputHeight) SDL_RenderClear(renderer);
    if (!area.Empty()) {
        const SDL_Rect viewport{area.x, area.y, area.w, area.h};
        SDL_RenderSetViewport(renderer, &viewport);
        Camera* camera = Camera::Main();
        const Color background = camera ? camera->BackgroundColor() : Color{0, 0, 0, 1};
        SDL_SetRenderDrawColor(renderer, ToByte(background.r), ToByte(background.g), ToByte(background.b),
                               255);
        // With no rectangle given, SDL fills the current viewport, so the bars stay black.
        SDL_RenderFillRect(renderer, nullptr);
        if (camera) {
            camera->SetPixelSize({static_cast<float>(area.w), static_cast<float>(area.h)});
            DrawScene(*camera, area);
            // Cleared once a camera is back, so each stretch without one is logged once and not
            // every frame.
            m_warnedNoCamera = false;
        } else if (!m_warnedNoCamera) {
            Log("Render: the scene has no live camera, so nothing is drawn");
            m_warnedNoCamera = true;
        }
        // By index: an overlay may add or remove overlays while it draws, and a steady frame allocates nothing.
        for (std::size_t i = 0; i < m_overlays.size(); ++i) m_overlays[i]->DrawOverlay(renderer, area, *m_textures);
    }
    // Pixels must be read before presenting, since SDL leaves the back buffer's content undefined
    // afterwards.
    TakeScreenshot();
    SDL_RenderPresent(renderer);
    ++m_framesPresented;
    // Off-screen runs are not held to a display's rate and go as fast as they can.
    if (m_target->HasWindow()) Pace();
}

void RenderService::DrawScene(const Camera& camera, const PixelRect& area) {
    // Clearing keeps the capacity, so a frame with no more items than before allocates nothing.
    m_drawList.clear();
    // Another engine's scene may be alive at the same time (tools, tests); only the one in play is drawn.
    const Scene* scene = &camera.scene();
    const std::vector<Renderable*>& all = Renderable::All();
    for (std::size_t i = 0; i < all.size(); ++i) {
        Renderable* r = all[i];
        if (!r->IsActiveAndEnabled() || r->gameObject().IsTemplate() || &r->scene() != scene) continue;
        // All() keeps creation order, so the position there breaks ties between equal sorting keys.
        m_drawList.push_back({SortingLayers::IndexOf(r->SortingLayerName()), r->SortingOrder(), i, r});
    }
    // Every key is distinct, so an unstable sort gives the same order as a stable one and needs no buffer.
    std::sort(m_drawList.begin(), m_drawList.end(), [](const DrawItem& a, const DrawItem& b) {
        // Layer outranks order, and order outranks creation: layer 0 with order 5 is drawn before
        // layer 1 with order 0, and so lies beneath it.
        return std::tie(a.layer, a.order, a.created) < std::tie(b.layer, b.order, b.created);
    });
    m_batch.Begin(camera, area.w, area.h, m_textures.get());
    for (const DrawItem& item : m_drawList) item.renderable->Draw(m_batch);
    // Read before Flush, which empties the batch.
    m_picturesDrawn = m_batch.Pictures();
    m_opaqueQuads = m_batch.OpaqueQuads();
    Flush();
    m_batch.End();
}

// Sends the batch to SDL with one geometry call per run, in run order, since later runs must cover
// earlier ones.
void RenderService::Flush() {
    if (m_batch.Empty()) return;
    SDL_Renderer* renderer = m_target->Renderer();
    const std::span<const BatchVertex> vertices = m_batch.Vertices();
    const std::span<const int> indices = m_batch.Indices();
    const auto* sdlVertices = reinterpret_cast<const SDL_Vertex*>(vertices.data());
    for (const BatchRun& run : m_batch.Runs()) {
        if (run.indexCount == 0) continue;
        // Each texture keeps the one blend mode it was made with.
        SDL_Texture* texture = run.texture ? run.texture : m_white.get();
        // Every run gets the whole vertex array, so indices count from its start and only the
        // slice of the index array differs.
        const int status = SDL_RenderGeometry(renderer, texture, sdlVertices, static_cast<int>(vertices.size()),
                                              indices.data() + run.firstIndex, run.indexCount);
        // Logged once for the service's lifetime, as a lasting failure would otherwise fill the
        // log; the remaining runs are still tried.
        if (status != 0 && !m_warnedDrawFailure) {
            Log(std::string("Render: SDL refused to draw the frame: ") + SDL_GetError());
            m_warnedDrawFailure = true;
        }
        ++m_drawCalls;
        m_triangles += static_cast<std::size_t>(run.indexCount) / 3;
    }
    m_batch.Clear();
}

bool RenderService::DrawsThisFrame() const {
    return m_target->IsOpen() && (!m_options.headless || m_options.drawEveryFrame || ScreenshotDue());
}

bool RenderService::ScreenshotDue() const {
    // The frame number must match exactly: if that frame is never rendered, no later one stands in
    // for it, and Shutdown reports it.
    return !m_options.screenshotPath.empty() && !m_screenshotTaken &&
           Time::FrameCount() == m_options.screenshotFrame;
}

void RenderService::TakeScreenshot() {
    if (!ScreenshotDue()) return;
    // Set before the attempt, so a failed screenshot is not tried again.
    m_screenshotTaken = true;
    Image image;
    std::string error;
    // The file is written only if the pixels were read, and either step fills `error`. The stride
    // is 4 * width because Image rows have no padding.
    if (m_target->ReadPixels(image, error) && WritePng(m_options.screenshotPath, image.width, image.height,
                                                       image.rgba.data(), image.width * 4, error)) {
        m_screenshotWritten = true;
        return;
    }
    m_screenshotError = error;
    Log("Render: screenshot " + m_options.screenshotPath + " not written: " + error);
}

void RenderService::Pace() {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 now = SDL_GetPerformanceCounter();
    // Zero means nothing was presented yet, so the first frame only sets the starting point.
    if (m_lastPresent != 0) {
        const double elapsed = static_cast<double>(now - m_lastPresent) / frequency;
        // Drivers may claim to wait for the display and not do it (switched off in their settings, or no
        // real screen behind them): a run of frames faster than any display refreshes gives them away.
        if (m_vsyncTrusted) {
            m_fastFrames = elapsed < kFasterThanAnyDisplay ? m_fastFrames + 1 : 0;
            if (m_fastFrames >= kFastFramesBeforeDistrust) {
                m_vsyncTrusted = false;
                Log("Render: presenting does not wait for the display; pacing frames to its refresh rate");
            }
        }
        const double shortestFrame = 1.0 / m_target->RefreshRate();
        // While vsync is trusted the wait has already happened inside presenting, and a second one
        // here could miss the next refresh.
        if (!m_vsyncTrusted && elapsed < shortestFrame) {
            // SDL_Delay takes whole milliseconds and the cast drops the fraction: at 60 Hz with 10
            // ms gone, 6.67 becomes 6.
            SDL_Delay(static_cast<Uint32>((shortestFrame - elapsed) * 1000.0));
            // Read again so that the next frame is timed from the end of the sleep; otherwise the
            // sleep would count towards it and shorten its wait.
            now = SDL_GetPerformanceCounter();
        }
    }
    m_lastPresent = now;
}

void RenderService::Shutdown() {
    if (!m_options.screenshotPath.empty() && !m_screenshotTaken) {
        m_screenshotError = "the run ended before frame " + std::to_string(m_options.screenshotFrame);
        Log("Render: screenshot " + m_options.screenshotPath + " not written: " + m_screenshotError);
        // Marks the matter as settled, so a second Shutdown does not log it again.
        m_screenshotTaken = true;
    }
}

// ---- Components and registration

void ScreenControls::ToggleFullScreen() {
    // Looked up at each call and not kept, so a key binding does nothing when no engine or render
    // service is running.
    Engine* engine = Engine::Current();
    RenderService* render = engine ? engine->GetService<RenderService>() : nullptr;
    if (!render) return;
    render->ToggleFullScreen();
}

void ScreenControls::Describe(Fields& f) {
    Component::Describe(f);
    f.Operation("ToggleFullScreen", &ScreenControls::ToggleFullScreen);
}

void RegisterRenderTypes() {
    TypeRegistry& registry = TypeRegistry::Global();
    registry.Register<Camera>("Camera");
    registry.Register<SpriteRenderer>("SpriteRenderer");
    registry.Register<ScreenControls>("ScreenControls");
    RegisterAssetKind("sprites",
                      [](const std::string& fullPath, std::string& error) -> std::unique_ptr<Object> {
                          return LoadSpriteFile(fullPath, error);
                      });
    // This section and the display one are read in full before anything is stored, so bad data
    // throws and leaves the earlier settings in force.
    RegisterSceneSection("sortingLayers",
                         [](const Json& section) { SortingLayers::Define(SortingLayersFromJson(section)); });
    RegisterSceneSection(
        "display", [](const Json& section) { DisplaySettings::Set(DisplaySettings::FromJson(section)); });
}

}  // namespace platform
