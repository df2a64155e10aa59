#include "platform/render/camera.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/scene.hpp"
#include "platform/reflect/fields.hpp"

namespace platform {

namespace {
constexpr std::string_view kMainTag = "MainCamera";

// Every camera in existence, in creation order: the renderer asks for the main one every frame, and
// a walk over the few cameras is cheaper than one over every component of the scene.
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

// The last answer, asked for many times a frame (every parallax layer, the generator, the drawing).
// It stands while no camera came, went or was switched on or off, the active scene is the same, and
// it still carries the tag. Only a tagged camera that is the first live one is kept: no tag given to
// another camera can come before it, and whether a later one is tagged does not matter.
struct MainCache {
    std::uint64_t changes = 0;  // of the cameras: made, destroyed, switched on or off
    std::uint64_t seen = ~std::uint64_t{0};
    const Scene* scene = nullptr;
    Camera* camera = nullptr;
};

MainCache& Cache() {
    static MainCache cache;
    return cache;
}
}  // namespace

Camera::Camera() {
    Cameras().push_back(this);
    ++Cache().changes;
}
Camera::~Camera() {
    std::erase(Cameras(), this);
    ++Cache().changes;
}

void Camera::OnEnable() { ++Cache().changes; }
void Camera::OnDisable() { ++Cache().changes; }

Camera* Camera::Main() {
    MainCache& cache = Cache();
    const Scene* active = Scene::Active();
    if (cache.seen == cache.changes && cache.scene == active && cache.camera &&
        cache.camera->gameObject().CompareTag(kMainTag))
        return cache.camera;
    Camera* first = nullptr;
    for (Camera* camera : Cameras()) {
        if (!camera->IsActiveAndEnabled() || &camera->scene() != active) continue;
        if (camera->gameObject().CompareTag(kMainTag)) {
            const bool firstLive = !first;
            cache = {cache.changes, firstLive ? cache.changes : ~std::uint64_t{0}, active, firstLive ? camera : nullptr};
            return camera;
        }
        if (!first) first = camera;
    }
    cache.seen = ~std::uint64_t{0};
    return first;
}

void Camera::SetPixelSize(Vector2 size) {
    if (size.x <= 0 || size.y <= 0) return;
    m_PixelSize = size;
    m_Aspect = size.x / size.y;
}

Vector3 Camera::ScreenToWorldPoint(Vector2 screen) const {
    const float halfH = m_OrthographicSize;
    const float halfW = halfH * m_Aspect;
    const Vector3 local{(screen.x / m_PixelSize.x * 2.0f - 1.0f) * halfW, (1.0f - screen.y / m_PixelSize.y * 2.0f) * halfH, 0};
    // The camera's own rotation and position (shake, follow) apply; its scale does not zoom.
    const Transform& t = transform();
    const Affine2D m = Affine2D::Compose(t.Position(), t.Rotation(), Vector3::One());
    return m.Apply(local);
}

Vector2 Camera::WorldToScreenPoint(Vector3 world) const {
    const Transform& t = transform();
    const Affine2D m = Affine2D::Compose(t.Position(), t.Rotation(), Vector3::One()).Inverse();
    const Vector3 local = m.Apply(world);
    const float halfH = m_OrthographicSize;
    const float halfW = halfH * m_Aspect;
    return {(local.x / halfW + 1.0f) * 0.5f * m_PixelSize.x, (1.0f - local.y / halfH) * 0.5f * m_PixelSize.y};
}

Ray3 Camera::ScreenPointToRay(Vector2 screen) const {
    Vector3 origin = ScreenToWorldPoint(screen);
    origin.z = transform().Position().z;
    return {origin, {0, 0, 1}};
}

float Camera::WorldUnitsPerPixel() const { return 2.0f * m_OrthographicSize / m_PixelSize.y; }

void Camera::Describe(Fields& f) {
    Component::Describe(f);
    f.Field("m_OrthographicSize", m_OrthographicSize);
    f.Field("m_BackgroundColor", m_BackgroundColor);
}

}  // namespace platform
