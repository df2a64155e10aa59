// A box that screen-point rays can hit (the on-screen buttons that live in the world), and the ray test.
#pragma once

#include <string>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/render/camera.hpp"

namespace platform {

/// The box is `m_Size` around `m_Center`, in the object's local space: it turns with the object's z
/// rotation and grows with its lossy scale. A size of 0 in z makes a flat card, which rays still hit.
class BoxCollider3D : public Component {
public:
    Vector3 Center() const { return m_Center; }
    void SetCenter(Vector3 center) { m_Center = center; }
    Vector3 Size() const { return m_Size; }
    void SetSize(Vector3 size) { m_Size = size; }

    /// Where along `ray` (in world units from its origin) it enters the box; false when it misses or
    /// the box lies wholly behind the origin. A ray starting inside hits at 0.
    bool Intersect(const Ray3& ray, float& distance) const;

    void Describe(Fields& fields) override;

private:
    Vector3 m_Center;
    Vector3 m_Size = Vector3::One();
};

struct RaycastHit3D {
    Ref<GameObject> gameObject;
    Ref<BoxCollider3D> collider;
    std::string name;
    std::string tag;
    Vector3 point;
    float distance = 0;
};

/// The nearest box of `scene` on the ray; on a tie, the one made first. Inactive objects and disabled
/// colliders are not hit.
bool RaycastBoxes(const Ray3& ray, const Scene& scene, RaycastHit3D& hit);
/// The same along the main camera's ray through a screen point of the active scene; false without a camera.
bool RaycastBoxes(Vector2 screenPoint, RaycastHit3D& hit);

}  // namespace platform
