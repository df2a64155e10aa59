#include "platform/render/camera.hpp"

#include <vector>

#include "platform/core/scene.hpp"
#include "platform/reflect/fields.hpp"

namespace platform {

namespace {
// Every camera in existence, in creation order: the renderer asks for the main one every frame, and
// a walk over the few cameras is cheaper than one over every component of the scene.
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

Camera::Camera() { Cameras().push_back(this); }
Camera::~Camera() { std::erase(Cameras(), this); }

Camera* Camera::Main() {
    Camera* first = nullptr;
    for (Camera* camera : Cameras()) {
        if (!camera->IsActiveAndEnabled() || &camera->scene() != Scene::Active()) continue;
        if (camera->gameObject().CompareTag("MainCamera")) return camera;
        if (!first) first = camera;
    }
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
