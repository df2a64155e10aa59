// The cost of drawing a frame off-screen with SDL's software renderer, on one core: the main scene at
// 1280 x 720, and 500 vector sprites at 960 x 540. Each is set against a bare SDL loop in the same run
// that draws the very same textured quads (the same textures' pixels, the same count, the same
// destination rectangles and turns, the same blending) with plain SDL calls on a renderer of its own:
// SDL_RenderCopy for an upright rectangle, SDL_RenderGeometry for a turned one. The report gives the
// ratio, heap allocations per frame of the engine (C++) and of SDL itself (its malloc, counted through
// SDL_SetMemoryFunctions).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "bench/main_scene.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "allocation_counter.hpp"
#include "game/game_manager.hpp"
#include "game/game_types.hpp"
#include "platform/app/platform_types.hpp"
#include "platform/app/services.hpp"
#include "platform/core/engine.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/frame_batch.hpp"
#include "platform/render/render_service.hpp"
#include "platform/render/sprite.hpp"
#include "platform/render/sprite_textures.hpp"

namespace {

using namespace platform;

// ---- SDL's own allocations

std::atomic<long long> g_sdlAllocations{0};
// SDL's original memory functions. CountSdlAllocations fills these four before it installs the
// wrappers; until then they are null and no wrapper may run.
SDL_malloc_func g_malloc;
SDL_calloc_func g_calloc;
SDL_realloc_func g_realloc;
SDL_free_func g_free;

// Relaxed order is enough here and in the other wrappers: the counter orders no other data, and
// the measuring loops just subtract two readings.
void* CountedMalloc(size_t size) {
    g_sdlAllocations.fetch_add(1, std::memory_order_relaxed);
    return g_malloc(size);
}
void* CountedCalloc(size_t count, size_t size) {
    g_sdlAllocations.fetch_add(1, std::memory_order_relaxed);
    return g_calloc(count, size);
}
// Counts one allocation per call, even when the block is resized in place.
void* CountedRealloc(void* p, size_t size) {
    g_sdlAllocations.fetch_add(1, std::memory_order_relaxed);
    return g_realloc(p, size);
}
// Frees leave the counter alone, so it only rises, and the difference of two readings is the
// number of allocations requested between them.
void CountedFree(void* p) {
    g_free(p);
}

// The originals must be fetched before the wrappers go in. A second call would save the wrappers
// as the originals, and each would then call itself without end. Since the wrappers forward to the
// same allocator, blocks made before the switch can still be freed after it.
void CountSdlAllocations() {
    SDL_GetMemoryFunctions(&g_malloc, &g_calloc, &g_realloc, &g_free);
    SDL_SetMemoryFunctions(CountedMalloc, CountedCalloc, CountedRealloc, CountedFree);
}

// ---- Scenes

using bench::kAssets;

/// The main scene, headless at 1280 x 720, with a run under way.
struct MainScene {
    MainScene() : engine(Clock::Fixed(1.0 / 60)) {
        bench::AddHeadlessServices(engine);
        render = &engine.AddService(bench::EveryFrameRenderer("render_bench"));
        bench::StartRun(engine, *bench::LoadMainScene(engine));
    }
    Engine engine;
    // Borrowed: the engine holds the service, so this pointer lasts as long as the engine above.
    RenderService* render = nullptr;
};

// A few drawings of the kinds the game has: round things with rims, crates, spikes, clouds, gems.
const char* const kDrawings[] = {
    R"({"shapes": [
        {"type": "circle", "radius": 0.5, "fill": "#f5c518", "outline": {"color": "#8a6d00", "width": 0.08}},
        {"type": "circle", "center": [-0.1, 0.1], "radius": 0.22, "fill": "#fff2a8"}]})",
    R"({"shapes": [
        {"type": "roundrect", "size": [1, 1], "radius": 0.12, "fill": "#9c6b30",
         "outline": {"color": "#4a2f10", "width": 0.07}},
        {"type": "polygon", "points": [[-0.4, -0.3], [0.3, 0.4], [0.4, 0.3], [-0.3, -0.4]],
         "fill": "#6e4a20"}]})",
    R"({"shapes": [
        {"type": "polygon", "points": [[-0.5, -0.4], [0, 0.6], [0.5, -0.4]], "fill": "#c0c6cc",
         "outline": {"color": "#50565c", "width": 0.06}}]})",
    R"({"shapes": [
        {"type": "circle", "center": [-0.35, 0], "radius": 0.3, "fill": "#ffffff"},
        {"type": "circle", "center": [0.05, 0.15], "radius": 0.4, "fill": "#ffffff"},
        {"type": "ellipse", "center": [0.2, -0.05], "radii": [0.55, 0.28], "fill": "#f0f4ff"}]})",
    R"({"shapes": [
        {"type": "polygon", "points": [[0, 0.55], [0.45, 0.15], [0.3, -0.45], [-0.3, -0.45], [-0.45, 0.15]],
         "fill": "#3dd6c6", "outline": {"color": "#0e6e66", "width": 0.05}}]})",
};

/// 500 sprites scattered over the view at 960 x 540, some turned, tinted or flipped.
struct ManySprites {
    ManySprites() : engine(Clock::Fixed(1.0 / 60)) {
        RegisterRenderTypes();
        SortingLayers::Define({"Default"});
        DisplaySettings::Set({});
        RenderService::Options options;
        options.headless = true;
        options.width = 960;
        options.height = 540;
        std::string error;
        auto service = RenderService::Create(options, error);
        // Without a service there is nothing to measure, so the whole program ends with the reason
        // on stderr.
        if (!service) {
            std::fprintf(stderr, "render_bench: %s\n", error.c_str());
            std::exit(1);
        }
        render = &engine.AddService(std::move(service));
        Scene& scene = engine.GetScene();
        GameObject* cameraObject = scene.CreateObject("Camera");
        cameraObject->transform().SetPosition({0, 0, -10});
        cameraObject->AddComponent<Camera>();
        std::vector<Sprite*> sprites;
        for (const char* drawing : kDrawings) {
            std::optional<VectorArt> art = VectorArt::Parse(Json::parse(drawing), error);
            // The scene takes the sprite over; the local list keeps plain pointers for the loop
            // below to share out.
            sprites.push_back(static_cast<Sprite*>(scene.Adopt(std::make_unique<Sprite>("bench", std::move(*art)))));
        }
        // The fixed seed makes every run of one build scatter the same sprites. The draws share
        // one sequence, so adding, removing or reordering a draw in the loop changes all the
        // sprites after it.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(-8.5f, 8.5f), y(-4.6f, 4.6f), turn(-30, 30), size(0.6f, 1.6f),
            unit(0, 1);
        for (int i = 0; i < 500; ++i) {
            GameObject* o = scene.CreateObject("Sprite" + std::to_string(i));
            const float s = size(random);
            o->transform().SetPosition({x(random), y(random), 0});
            // Sprites 0, 3, 6 up to 498 are turned, 167 of the 500. A turn is drawn from the
            // sequence for those alone.
            o->transform().SetRotation(i % 3 == 0 ? turn(random) : 0);
            // A negative x scale mirrors every seventh sprite, 72 in all, and keeps its size.
            o->transform().SetLocalScale({i % 7 == 0 ? -s : s, s, 1});
            auto* r = o->AddComponent<SpriteRenderer>();
            // The five drawings are dealt in turn, 100 sprites to each.
            r->SetSprite(sprites[static_cast<std::size_t>(i) % sprites.size()]);
            // Tints 100 sprites, with alpha from 0.6 to 1. As there are also five drawings, the
            // tinted ones all show the first, the rimmed circle; a sixth drawing would spread the
            // tints over the others.
            if (i % 5 == 0) r->SetColor({unit(random), unit(random), unit(random), 0.6f + 0.4f * unit(random)});
        }
        engine.RunFrame();  // makes every picture, as the first frame of a game does
    }
    Engine engine;
    RenderService* render = nullptr;
};

// ---- The floor: the same quads through plain SDL calls

/// One frame of the scene as plain SDL draws on a software renderer of its own, made once from a frame
/// batch filled the way the render service fills it.
class BareFloor {
public:
    // Does all the preparation once, outside the timed loop: it lays the scene out into a frame
    // batch, then turns the batch into the flat list of draws that Frame replays. Later changes to
    // the scene don't reach the floor. The width and height must be those the scene's own service
    // renders at, or the two costs are not comparable.
    BareFloor(Engine& engine, int width, int height) {
        m_surface.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
        m_renderer = SDL_CreateSoftwareRenderer(m_surface.get());
        m_textures = std::make_unique<SpriteTextures>(m_renderer);
        // One white pixel stands in for runs without a texture: multiplying a vertex colour by
        // white leaves it as it is.
        m_white.reset(SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1));
        const Uint32 white = 0xffffffff;
        // The pitch is 4 bytes, one row of a single 32-bit pixel.
        SDL_UpdateTexture(m_white.get(), nullptr, &white, 4);
        Camera* camera = Camera::Main();
        m_sky = camera->BackgroundColor();

        // The render service's order: sorting layer, order, creation.
        std::vector<std::tuple<int, int, std::size_t, Renderable*>> order;
        const std::vector<Renderable*>& all = Renderable::All();
        for (std::size_t i = 0; i < all.size(); ++i) {
            Renderable* r = all[i];
            // The list of renderables is not tied to an engine, and both benchmark scenes can be
            // alive at once, so those of another scene are left out here, along with templates and
            // whatever is switched off.
            if (!r->IsActiveAndEnabled() || r->gameObject().IsTemplate() || &r->scene() != &engine.GetScene())
                continue;
            order.emplace_back(SortingLayers::IndexOf(r->SortingLayerName()), r->SortingOrder(), i, r);
        }
        // The position i is different in each tuple, so it settles every tie in layer and order,
        // and the pointers behind it are never compared.
        std::sort(order.begin(), order.end());
        FrameBatch batch;
        batch.Begin(*camera, width, height, m_textures.get());
        for (auto& item : order) std::get<3>(item)->Draw(batch);
        // Take copies the vertices out, because the batch is local and gone when the constructor
        // returns. The textures are not copied: the draws point at those held by m_textures and
        // m_white.
        for (const BatchRun& run : batch.Runs()) Take(batch, run);
        batch.End();
    }
    // Textures belong to a renderer and are destroyed with it, so both owners let go before
    // SDL_DestroyRenderer; the other order would destroy them twice. The surface the renderer
    // draws into is a member, released after this body has run.
    ~BareFloor() {
        m_textures.reset();
        m_white.reset();
        SDL_DestroyRenderer(m_renderer);
    }

    // Replays the stored draws in order. It changes nothing in the list, so each call does the
    // same work.
    void Frame() {
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
        // The 0 to 1 channels are cut down to bytes, not rounded: 0.5 becomes 127.5 and then 127.
        // The sky's own alpha is ignored.
        SDL_SetRenderDrawColor(m_renderer, static_cast<Uint8>(m_sky.r * 255), static_cast<Uint8>(m_sky.g * 255),
                               static_cast<Uint8>(m_sky.b * 255), 255);
        SDL_RenderClear(m_renderer);
        for (const Draw& d : m_draws) {
            // The blend mode stays with the texture between calls, and one texture can serve both
            // opaque and blended draws, so it is set for each draw.
            SDL_SetTextureBlendMode(d.texture, d.blend);
            if (d.rectangle) {
                // SDL_RenderCopyF takes its tint from the texture, so it must be set anew for each
                // rectangle. SDL_RenderGeometry reads the vertex colours and ignores this tint.
                SDL_SetTextureColorMod(d.texture, d.color.r, d.color.g, d.color.b);
                SDL_SetTextureAlphaMod(d.texture, d.color.a);
                SDL_RenderCopyF(m_renderer, d.texture, &d.source, &d.destination);
            } else {
                SDL_RenderGeometry(m_renderer, d.texture, d.vertices, 4, kQuad, 6);
            }
        }
        // SDL may queue the calls above. Presenting runs what is still queued, which keeps the
        // cost of drawing inside the timed call.
        SDL_RenderPresent(m_renderer);
    }
    // A plain triangle counts as one quad here, since Take stores each as a draw of its own.
    std::size_t Quads() const { return m_draws.size(); }
    std::size_t Rectangles() const {
        return static_cast<std::size_t>(std::count_if(m_draws.begin(), m_draws.end(), [](const Draw& d) { return d.rectangle; }));
    }

private:
    // Two triangles that share the diagonal from corner 0 to corner 2, for corners listed in order
    // round the quad.
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    // One SDL draw call. When rectangle is set, Frame uses color, source and destination;
    // otherwise it uses the four vertices. The texture is borrowed.
    struct Draw {
        SDL_Texture* texture;
        SDL_BlendMode blend;
        bool rectangle;
        SDL_Color color;
        SDL_Rect source;
        SDL_FRect destination;
        SDL_Vertex vertices[4];
    };

    // The batch writes four corners and six indices a quad; plain triangles (particles) go one
    // triangle at a time through SDL_RenderGeometry with the white texture, as the service does.
    void Take(const FrameBatch& batch, const BatchRun& run) {
        // This cast relies on the batch's vertex having exactly the layout of SDL_Vertex:
        // position, colour, texture coordinates. A change to either type breaks it without a
        // compile error.
        const auto* v = reinterpret_cast<const SDL_Vertex*>(batch.Vertices().data());
        const int* indices = batch.Indices().data() + run.firstIndex;
        SDL_Texture* texture = run.texture ? run.texture : m_white.get();
        const SDL_BlendMode blend = run.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        if (!run.texture) {
            for (int i = 0; i + 2 < run.indexCount; i += 3) {
                Draw d{texture, blend, false, {}, {}, {}, {}};
                for (int k = 0; k < 3; ++k) d.vertices[k] = v[indices[i + k]];
                // Repeating the third corner gives the second triangle of kQuad no area, so it
                // draws nothing and a triangle can go through the same call as a quad.
                d.vertices[3] = d.vertices[2];
                m_draws.push_back(d);
            }
            return;
        }
        int w = 0, h = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
        for (int i = 0; i + 5 < run.indexCount; i += 6) {
            Draw d{texture, blend, false, {}, {}, {}, {}};
            // Relies on a quad's corners being consecutive vertices, its first index naming the
            // first of them. With indices 8, 9, 10, 8, 10, 11 the corners are vertices 8 to 11.
            for (int k = 0; k < 4; ++k) d.vertices[k] = v[indices[i] + k];
            const SDL_Vertex& a = d.vertices[0];
            const SDL_Vertex& c = d.vertices[2];
            // Upright means corners 0 and 1 are exactly level, corners 0 and 3 are exactly in
            // line, and corner 2 lies right of and below corner 0. A quad that fails, by a turn or
            // by corners running the other way, keeps its four vertices and goes through
            // SDL_RenderGeometry.
            d.rectangle = a.position.y == d.vertices[1].position.y && a.position.x == d.vertices[3].position.x &&
                          c.position.x > a.position.x && c.position.y > a.position.y;
            // A copied rectangle has one tint, so the first corner's colour stands for all four.
            d.color = a.color;
            // Rounds to the nearest texel, because a coordinate such as 63.9999 after the
            // multiplication means 64 and a plain cast would give 63.
            const auto texel = [](float f, int side) { return static_cast<int>(std::lround(f * static_cast<float>(side))); };
            // The size is the difference of the rounded edges. On a texture 128 wide, coordinates
            // 0.25 to 0.75 give edges 32 and 96, so x is 32 and the width 64.
            d.source = {texel(a.tex_coord.x, w), texel(a.tex_coord.y, h), texel(c.tex_coord.x, w) - texel(a.tex_coord.x, w),
                        texel(c.tex_coord.y, h) - texel(a.tex_coord.y, h)};
            d.destination = {a.position.x, a.position.y, c.position.x - a.position.x, c.position.y - a.position.y};
            m_draws.push_back(d);
        }
    }

    SurfacePtr m_surface;
    SDL_Renderer* m_renderer = nullptr;
    std::unique_ptr<SpriteTextures> m_textures;
    TexturePtr m_white;
    Color m_sky;
    // Filled by the constructor alone. Its texture pointers are good while m_textures and m_white
    // hold their textures.
    std::vector<Draw> m_draws;
};

// ---- Measuring

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    // Puts just the middle value in its place, which is cheaper than a full sort. An even count
    // gives the upper of the two middle values: 1, 2, 3, 4 gives 3. The vector is a copy, so the
    // caller's order is kept.
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Works on any type with a render pointer, which both scene structs have. The parameter's name
// hides platform's Scene inside this function.
template <class Scene>
void ServiceFrames(benchmark::State& state, Scene& scene) {
    RenderService& render = *scene.render;
    render.Render();  // buffers at their steady size
    std::vector<double> times;
    // Room for 65,536 times is taken before the loop, so storing one doesn't allocate. Frames
    // beyond that still count towards the allocation averages but not the median.
    times.reserve(1 << 16);
    long long frames = 0, ours = 0, sdl = 0;
    for (auto _ : state) {
        // The counters are read outside the two clock readings, so reading them is not part of the
        // frame's time.
        const long long oursBefore = g_allocations.load(std::memory_order_relaxed);
        const long long sdlBefore = g_sdlAllocations.load(std::memory_order_relaxed);
        const auto start = std::chrono::steady_clock::now();
        render.Render();
        const auto end = std::chrono::steady_clock::now();
        ours += g_allocations.load(std::memory_order_relaxed) - oursBefore;
        sdl += g_sdlAllocations.load(std::memory_order_relaxed) - sdlBefore;
        if (times.size() < times.capacity()) times.push_back(std::chrono::duration<double>(end - start).count());
        ++frames;
    }
    state.counters["median_frame_ms"] = Median(times) * 1000;
    // At least one frame is assumed, so the division holds even if the loop never ran.
    state.counters["engine_allocs_per_frame"] = static_cast<double>(ours) / static_cast<double>(std::max(frames, 1LL));
    state.counters["sdl_allocs_per_frame"] = static_cast<double>(sdl) / static_cast<double>(std::max(frames, 1LL));
    // This and the next two counters are read once, after the loop, and so describe the last frame
    // rendered.
    state.counters["sprites"] = static_cast<double>(render.PicturesDrawn());
    state.counters["opaque_quads"] = static_cast<double>(render.OpaqueQuads());
    state.counters["sdl_calls"] = static_cast<double>(render.DrawCalls());
}

// The counterpart of ServiceFrames, with the same warm-up frame, clock and limit on stored times,
// so the two medians can be set side by side. A change to one loop belongs in the other too.
void FloorFrames(benchmark::State& state, BareFloor& floor) {
    floor.Frame();
    std::vector<double> times;
    times.reserve(1 << 16);
    long long frames = 0, sdl = 0;
    for (auto _ : state) {
        const long long sdlBefore = g_sdlAllocations.load(std::memory_order_relaxed);
        const auto start = std::chrono::steady_clock::now();
        floor.Frame();
        const auto end = std::chrono::steady_clock::now();
        sdl += g_sdlAllocations.load(std::memory_order_relaxed) - sdlBefore;
        if (times.size() < times.capacity()) times.push_back(std::chrono::duration<double>(end - start).count());
        ++frames;
    }
    state.counters["median_frame_ms"] = Median(times) * 1000;
    state.counters["sdl_allocs_per_frame"] = static_cast<double>(sdl) / static_cast<double>(std::max(frames, 1LL));
    state.counters["quads"] = static_cast<double>(floor.Quads());
    state.counters["rectangles"] = static_cast<double>(floor.Rectangles());
}

// Built on first use, so a filtered run doesn't pay for a scene it leaves out. The library may
// call a benchmark function several times while it settles the iteration count; all those calls,
// and the bare loop, share this one scene.
MainScene& Main() {
    static MainScene scene;
    return scene;
}
ManySprites& Many() {
    static ManySprites scene;
    return scene;
}

void BM_MainSceneFrame(benchmark::State& state) {
    ServiceFrames(state, Main());
}
BENCHMARK(BM_MainSceneFrame)->Unit(benchmark::kMillisecond);

void BM_MainSceneBareSdl(benchmark::State& state) {
    // Made once and kept across calls. Main() finishes building the scene before the floor is
    // complete, so at exit the floor is destroyed first.
    static BareFloor floor(Main().engine, 1280, 720);
    FloorFrames(state, floor);
}
BENCHMARK(BM_MainSceneBareSdl)->Unit(benchmark::kMillisecond);

void BM_ManySpritesFrame(benchmark::State& state) {
    ServiceFrames(state, Many());
}
BENCHMARK(BM_ManySpritesFrame)->Unit(benchmark::kMillisecond);

void BM_ManySpritesBareSdl(benchmark::State& state) {
    // The size must match the options in ManySprites.
    static BareFloor floor(Many().engine, 960, 540);
    FloorFrames(state, floor);
}
BENCHMARK(BM_ManySpritesBareSdl)->Unit(benchmark::kMillisecond);

/// The console report, plus each scene's ratio to its floor once both have run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Prints as usual, then keeps one time for each benchmark function for Finalize to compare.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // The bare function name, without the suffixes a full run name can carry, so it
            // matches the names Finalize puts together.
            const std::string family = run.run_name.function_name;
            // With repetitions the median stands for the benchmark; alone, its only run does.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // Once a median is stored, single runs no longer replace it. With repetitions of 4, 5
            // and 9 ms the last one, 9, is held until the median arrives and puts 5 in its place.
            if (median || (run.run_type == Run::RT_Iteration && !m_medians.count(family))) {
                // This is the library's mean over the iterations, in the benchmark's own unit, not
                // the median_frame_ms counter. It includes the small bookkeeping of the measuring
                // loops.
                m_times[family] = run.GetAdjustedRealTime();
                if (median) m_medians[family] = true;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* scene : {"MainScene", "ManySprites"}) {
            const auto ours = m_times.find(std::string("BM_") + scene + "Frame");
            const auto bare = m_times.find(std::string("BM_") + scene + "BareSdl");
            // No ratio is printed when either half was filtered out or failed. Renaming a
            // benchmark has the same silent effect, as the names are built from strings above.
            if (ours == m_times.end() || bare == m_times.end() || bare->second <= 0) continue;
            // The figures are milliseconds because all four benchmarks are registered with that
            // unit. A service frame of 6 ms against a bare one of 4 ms prints a ratio of 1.50.
            std::printf("%s: render service %.3f ms a frame, bare SDL loop %.3f ms: ratio %.2f\n", scene,
                        ours->second, bare->second, ours->second / bare->second);
        }
    }

private:
    std::map<std::string, double> m_times;
    std::map<std::string, bool> m_medians;
};

}  // namespace

int main(int argc, char** argv) {
    // Comes before anything here uses SDL, so the counting covers both scenes and both floors from
    // the start.
    CountSdlAllocations();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
