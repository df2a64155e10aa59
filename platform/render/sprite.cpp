#include "platform/render/sprite.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/reflect/content_file.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render_service.hpp"

namespace platform {
namespace {

// Zooming and scaling change the fringe a little every frame; quarter-octave steps keep the mesh until
// the fringe is off by about a tenth, and a bounded cache stops a long zoom from piling meshes up.
constexpr std::size_t kMaxMeshesPerSprite = 16;
constexpr float kFringeStepsPerOctave = 4;
constexpr float kSmallestFringe = 1.0f / 65536;
constexpr float kLargestFringe = 65536;

float QuantiseFringe(float fringe) {
    if (!std::isfinite(fringe) || fringe <= 0) return 0;
    fringe = Mathf::Clamp(fringe, kSmallestFringe, kLargestFringe);
    return std::exp2(std::round(std::log2(fringe) * kFringeStepsPerOctave) / kFringeStepsPerOctave);
}

// References from scene data name sprites from the asset root ("sprites/coin.json"); keep that form so
// that messages and written-back data read the same.
std::string AssetPathOf(const std::string& fullPath) {
    if (fullPath.starts_with("sprites/")) return fullPath;
    const auto at = fullPath.rfind("/sprites/");
    return at == std::string::npos ? fullPath : fullPath.substr(at + 1);
}

}  // namespace

std::uint64_t NextSerial() {
    // Sprites may be built on the loader's worker threads.
    static std::atomic<std::uint64_t> serial = 0;
    return ++serial;
}

Sprite::Sprite(std::string path, VectorArt art)
    : m_path(std::move(path)), m_serial(NextSerial()), m_art(std::move(art)) {}
Sprite::Sprite(std::string path, SpriteImage image)
    : m_path(std::move(path)), m_serial(NextSerial()), m_image(std::move(image)) {}

const VectorMesh& Sprite::Mesh(float fringe) const {
    static const VectorMesh kNone;
    if (!m_art) return kNone;
    const float key = QuantiseFringe(fringe);
    for (const auto& [width, mesh] : m_meshes)
        if (width == key) return mesh;
    if (m_meshes.size() >= kMaxMeshesPerSprite) m_meshes.erase(m_meshes.begin());
    m_meshes.emplace_back(key, m_art->Tessellate(key));
    return m_meshes.back().second;
}

void DrawSpriteTriangles(RenderContext& context, const Sprite& sprite, const Affine2D& toWorld, Color tint) {
    // The mesh is in the sprite's own units, so one pixel of fringe there shrinks as the sprite grows.
    // Sized by the more stretched axis, the fringe stays within a pixel on both, also for a sprite
    // squashed nearly flat (a closing eye), which the area would blow up into a streak.
    const float stretch = std::max(std::hypot(toWorld.a, toWorld.c), std::hypot(toWorld.b, toWorld.d));
    const VectorMesh& mesh = sprite.Mesh(context.WorldUnitsPerPixel() / stretch);
    context.DrawTriangles(mesh.vertices, mesh.indices, toWorld, tint);
}

void SpriteRenderer::Draw(RenderContext& context) {
    const Sprite* sprite = m_Sprite.Get();
    if (!sprite) return;
    const Affine2D toWorld = transform().DrawnToWorld(context.ViewCamera().transform().Position().x);
    const float area = std::fabs(toWorld.a * toWorld.d - toWorld.b * toWorld.c);
    if (!(area > 0)) return;  // scaled flat: nothing to see
    const Vector2 axes{std::hypot(toWorld.a, toWorld.c), std::hypot(toWorld.b, toWorld.d)};
    const bool settled = m_lastAxes.x < 0 || (axes.x == m_lastAxes.x && axes.y == m_lastAxes.y);
    m_lastAxes = axes;
    context.DrawSprite(*sprite, toWorld, m_Color, settled);
}

void SpriteRenderer::Describe(Fields& f) {
    Renderable::Describe(f);
    f.Field("m_Sprite", m_Sprite);
    f.Field("m_Color", m_Color);
}

std::unique_ptr<Sprite> LoadSpriteFile(const std::string& fullPath, std::string& error) {
    if (fullPath.ends_with(".png") || fullPath.ends_with(".svg")) {
        std::optional<SpriteImage> image = SpriteImage::Load(fullPath, error);
        if (!image) return nullptr;
        return std::make_unique<Sprite>(AssetPathOf(fullPath), std::move(*image));
    }
    const auto text = ReadContentFile(fullPath, error);
    if (!text) return nullptr;
    if (std::optional<VectorArt> art = VectorArt::ReadPlain(*text))
        return std::make_unique<Sprite>(AssetPathOf(fullPath), std::move(*art));
    const auto document = ParseContentJson(*text, error);
    if (!document) return nullptr;
    if (document->is_object() && document->contains("image")) {
        const auto slash = fullPath.rfind('/');
        std::optional<SpriteImage> image = SpriteImage::FromJson(
            *document, slash == std::string::npos ? "." : fullPath.substr(0, slash), error);
        if (!image) return nullptr;
        return std::make_unique<Sprite>(AssetPathOf(fullPath), std::move(*image));
    }
    std::optional<VectorArt> art = VectorArt::Parse(*document, error);
    if (!art) return nullptr;
    return std::make_unique<Sprite>(AssetPathOf(fullPath), std::move(*art));
}

}  // namespace platform
