/*
 * Tests rays against boxes placed in the scene and reports the nearest hit. `Intersect` moves the
 * ray into the box's own frame and clips it against three pairs of parallel faces. `RaycastBoxes`
 * runs that test over a scene's live colliders and copies the winner into the hit, while its
 * screen-point form first builds the ray from the main camera.
 */
#include "platform/input/box_collider_3d.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "platform/core/scene.hpp"
#include "platform/reflect/fields.hpp"

namespace platform {

bool BoxCollider3D::Intersect(const Ray3& ray, float& distance) const {
    const float length = ray.direction.Magnitude();
    // Written as a negation so that a NaN length is rejected too, before the division by it below.
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    const Transform& t = transform();
    const Vector3 scale = t.LossyScale();
    const Vector3 half{std::abs(m_Size.x * scale.x) * 0.5f, std::abs(m_Size.y * scale.y) * 0.5f,
                       std::abs(m_Size.z * scale.z) * 0.5f};
    // Into the box's own frame, where it is axis-aligned: undo the z rotation about its centre.
    const float radians = -t.Rotation() * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const Vector3 offset = ray.origin - t.TransformPoint(m_Center);
    // With a unit direction the t values below are world distances, whatever length the caller's
    // direction had.
    const Vector3 dir = ray.direction / length;
    const float origin[3] = {c * offset.x - s * offset.y, s * offset.x + c * offset.y, offset.z};
    const float direction[3] = {c * dir.x - s * dir.y, s * dir.x + c * dir.y, dir.z};
    const float extent[3] = {half.x, half.y, half.z};

    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces, where dividing would blow up: the ray misses if it
        // starts outside them and is otherwise not limited on this axis.
        if (std::abs(direction[i]) < 1e-9f) {
            if (std::abs(origin[i]) > extent[i]) return false;
            continue;
        }
        // With extent 1, origin 5 and direction -1 these come out as 6 and 4 and are swapped, so
        // that `t0` is the entry.
        float t0 = (-extent[i] - origin[i]) / direction[i];
        float t1 = (extent[i] - origin[i]) / direction[i];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    if (leave < 0.0f) return false;
    distance = std::max(enter, 0.0f);
    return true;
}

void BoxCollider3D::Describe(Fields& f) {
    Component::Describe(f);
    f.Field("m_Center", m_Center);
    f.Field("m_Size", m_Size);
}

bool RaycastBoxes(const Ray3& ray, const Scene& scene, RaycastHit3D& hit) {
    BoxCollider3D* nearest = nullptr;
    float best = 0;
    for (GameObject* o : scene.AllObjects()) {
        if (!o->ActiveInHierarchy()) continue;
        for (BoxCollider3D* box : o->GetComponents<BoxCollider3D>()) {
            float distance = 0;
            if (!box->IsActiveAndEnabled() || !box->Intersect(ray, distance)) continue;
            if (!nearest || distance < best) {
                nearest = box;
                best = distance;
            }
        }
    }
    // On a miss `hit` is left as the caller passed it.
    if (!nearest) return false;
    GameObject& object = nearest->gameObject();
    hit.gameObject = &object;
    hit.collider = nearest;
    hit.name = object.Name();
    hit.tag = object.Tag();
    hit.distance = best;
    hit.point = ray.origin + ray.direction.Normalized() * best;
    return true;
}

bool RaycastBoxes(Vector2 screenPoint, RaycastHit3D& hit) {
    Scene* scene = Scene::Active();
    const Camera* camera = Camera::Main();
    if (!scene || !camera) return false;
    return RaycastBoxes(camera->ScreenPointToRay(screenPoint), *scene, hit);
}

}  // namespace platform
