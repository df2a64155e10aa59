// Where an object is: local position, z rotation in degrees and scale under a parent.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace platform {

class GameObject;

/// A 2D affine map with a z offset: what a transform does to points of its children.
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1;  // x' = a x + b y + tx, y' = c x + d y + ty
    float tx = 0, ty = 0, tz = 0, sz = 1;

    Vector3 Apply(Vector3 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty, tz + sz * p.z}; }
    Vector2 ApplyVector(Vector2 v) const { return {a * v.x + b * v.y, c * v.x + d * v.y}; }
    Affine2D operator*(const Affine2D& o) const;
    Affine2D Inverse() const;
    static Affine2D Compose(Vector3 position, float rotationDegrees, Vector3 scale);
};

class Transform final : public Object {
public:
    explicit Transform(GameObject& owner) : m_gameObject(&owner) {}

    GameObject& gameObject() const { return *m_gameObject; }
    const std::string& DisplayName() const override;

    Vector3 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(Vector3 p);
    float LocalRotation() const { return m_localRotation; }
    void SetLocalRotation(float degrees);
    Vector3 LocalScale() const { return m_localScale; }
    void SetLocalScale(Vector3 s);

    Vector3 Position() const;
    void SetPosition(Vector3 world);
    /// World z rotation in degrees: the sum of the rotations up the hierarchy.
    float Rotation() const;
    void SetRotation(float worldDegrees);
    Vector3 LossyScale() const;

    Affine2D LocalToWorld() const;
    Vector3 TransformPoint(Vector3 local) const { return LocalToWorld().Apply(local); }
    Vector3 InverseTransformPoint(Vector3 world) const { return LocalToWorld().Inverse().Apply(world); }

    Transform* Parent() const { return m_parent; }
    /// Re-parents, keeping the world position (and rotation) when `keepWorld` is true.
    void SetParent(Transform* parent, bool keepWorld = true);
    const std::vector<Transform*>& Children() const { return m_children; }
    std::size_t ChildCount() const { return m_children.size(); }
    Transform* GetChild(std::size_t i) const { return m_children.at(i); }
    /// A descendant by a path of names ("Body/LeftArm"), or none.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;

    /// Counts every change of this transform or of one above it; physics uses it to notice moves.
    std::uint64_t Version() const;

private:
    friend class Scene;
    void Touch() { ++m_version; }

    GameObject* m_gameObject;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    Vector3 m_localPosition;
    float m_localRotation = 0;
    Vector3 m_localScale = Vector3::One();
    std::uint64_t m_version = 0;
};

}  // namespace platform
