// Where an object is: local position, z rotation in degrees and scale under a parent, and where that
// puts it in the world, kept until it or a transform above it changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/transform_watcher.hpp"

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

    // A write that changes nothing leaves the version alone, so physics does not teleport a body for it.
    // Inline: the animators write dozens a frame.
    Vector3 LocalPosition() const {
        SettleOwedPose();
        return m_localPosition;
    }
    void SetLocalPosition(Vector3 p) {
        SettleOwedPose();
        if (Identical(p, m_localPosition)) return;
        m_localPosition = p;
        Touch();
    }
    float LocalRotation() const {
        SettleOwedPose();
        return m_localRotation;
    }
    void SetLocalRotation(float degrees) {
        SettleOwedPose();
        if (degrees == m_localRotation) return;
        m_localRotation = degrees;
        Touch();
    }
    Vector3 LocalScale() const {
        SettleOwedPose();
        return m_localScale;
    }
    void SetLocalScale(Vector3 s) {
        SettleOwedPose();
        if (Identical(s, m_localScale)) return;
        m_localScale = s;
        Touch();
    }

    Vector3 Position() const {
        const Affine2D& m = World().matrix;
        return {m.tx, m.ty, m.tz};
    }
    void SetPosition(Vector3 world);
    /// World z rotation in degrees: the sum of the rotations up the hierarchy.
    float Rotation() const { return World().rotation; }
    void SetRotation(float worldDegrees);
    Vector3 LossyScale() const { return World().scale; }

    Affine2D LocalToWorld() const { return World().matrix; }
    Vector3 TransformPoint(Vector3 local) const { return LocalToWorld().Apply(local); }
    Vector3 InverseTransformPoint(Vector3 world) const { return LocalToWorld().Inverse().Apply(world); }

    Transform* Parent() const { return m_parent; }
    /// Re-parents, keeping the world position (and rotation) when `keepWorld` is true.
    void SetParent(Transform* parent, bool keepWorld = true);
    /// A transform's children; the list's memory is recycled as copies come and go.
    using ChildList = std::vector<Transform*, detail::PoolAllocator<Transform*>>;
    const ChildList& Children() const { return m_children; }
    std::size_t ChildCount() const { return m_children.size(); }
    Transform* GetChild(std::size_t i) const { return m_children.at(i); }
    /// A descendant by a path of names ("Body/LeftArm"), or none.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;

    /// Drawn trailing the camera (parallax): while set, the drawing puts this transform's local x at
    /// TrailX(factor, lead, camera x, the parent's world x) instead of its own, so far scenery moves with
    /// a share of the camera's travel without a write a frame. Nothing else sees it: the transform's own
    /// position, version and world matrix stay as they are.
    void SetCameraTrail(float factor, float lead);
    void ClearCameraTrail();
    bool HasCameraTrail() const { return m_trail; }
    /// The local x a trail gives for the camera at cameraX and the parent at anchorX.
    static float TrailX(float factor, float lead, float cameraX, float anchorX) {
        return factor * (cameraX - anchorX) - lead;
    }
    /// Where the drawing puts this transform with the camera at cameraX: LocalToWorld, with the trail
    /// of this transform or of one above it applied, worked out by the very sums a transform whose local
    /// x had been written would make.
    Affine2D DrawnToWorld(float cameraX) const {
        const WorldState& w = World();
        return w.trails ? TrailedToWorld(cameraX) : w.matrix;
    }
    Vector3 DrawnPosition(float cameraX) const {
        const Affine2D m = DrawnToWorld(cameraX);
        return {m.tx, m.ty, m.tz};
    }

    /// Counts every change of this transform or of one above it; physics uses it to notice moves.
    std::uint64_t Version() const { return World().version; }

    /// Marks the transform as one whose pose and children someone keeps a copy of (the interface's
    /// kept layout): while any keeper watches it, their changes are counted, on this thread, by the two
    /// counts below. Each keeper unwatches what it watched once it stops keeping the copy, so a pose
    /// nobody keeps (an animated widget of a page faded out) may be put off again.
    void Watch() const { ++m_watchCount; }
    void Unwatch() const {
        ARDO_ASSERT(m_watchCount > 0 && "a transform unwatched more often than watched");
        --m_watchCount;
    }
    /// Changes of a watched transform's local position, rotation or scale.
    static std::uint64_t WatchedPoseChanges() { return s_watchedPoses; }
    /// Which watched transform made pose change number `change` (counted from 0), for one of the last
    /// `kRecentPoses` changes: whoever kept up with the count learns what moved without a look at the rest.
    static constexpr std::size_t kRecentPoses = 8;
    static const Transform* RecentPose(std::uint64_t change) { return s_recentPoses[change % kRecentPoses]; }
    /// Changes of a watched transform's children: one coming, going, or moving to the end.
    static std::uint64_t WatchedChildrenChanges() { return s_watchedChildren; }
    bool Watched() const { return m_watchCount != 0; }

    /// A pose put off: whoever writes poses (the animators, in frames nobody sees) may leave a pose unwritten
    /// and mark the transforms it would write. The first look at a marked transform (its local pose, a
    /// write to it, its world pose or version, or the world pose of one under it) has `settle` write every
    /// pose put off, first, so nobody can tell it was put off. Marking makes the transform and those under
    /// it stale, so that their world reads come through the refresh, which settles first.
    void OwePose(void (*settle)()) {
        s_settle = settle;
        if (m_poseOwed) return;
        m_poseOwed = true;
        MarkStale();
    }
    /// Settling unmarks what it writes before writing it.
    void ClearOwedPose() { m_poseOwed = false; }
    bool PoseOwed() const { return m_poseOwed; }

private:
    friend class Scene;
    friend class TransformWatcher;
    /// What the hierarchy makes of this transform, worked out when first asked after a change.
    struct WorldState {
        Affine2D matrix;
        float rotation = 0;
        Vector3 scale = Vector3::One();
        std::uint64_t version = 0;  // this transform's count of changes plus those above it
        bool trails = false;        // this transform or one above it trails the camera
    };

    /// Exactly equal: Vector3's == forgives small differences, and a small move is still a move.
    static bool Identical(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    const WorldState& World() const {
        if (m_stale) Refresh();
        return m_world;
    }
    void Refresh() const;
    void SettleOwedPose() const {
        if (m_poseOwed) [[unlikely]]
            Settle();
    }
    // Out of line and cold: the reads and writes that check stay as tight as they were.
    [[gnu::cold, gnu::noinline]] static void Settle();
    Affine2D TrailedToWorld(float cameraX) const;
    void Touch() {
        ++m_version;
        if (m_watchCount != 0) s_recentPoses[s_watchedPoses++ % kRecentPoses] = this;
        MarkStale();
    }
    /// A stale transform's descendants are all stale too (whatever is worked out works out its
    /// ancestors first), so marking stops at the first one already marked.
    void MarkStale() {
        if (m_stale) return;
        m_stale = true;
        for (TransformWatcher* w = m_watchers; w; w = w->m_next) w->TransformChanged();
        for (Transform* child : m_children) child->MarkStale();
    }

    GameObject* m_gameObject;
    Transform* m_parent = nullptr;
    ChildList m_children;
    Vector3 m_localPosition;
    float m_localRotation = 0;
    Vector3 m_localScale = Vector3::One();
    bool m_poseOwed = false;  // a pose put off would write this transform; beside what its reads read
    std::uint64_t m_version = 0;
    mutable WorldState m_world;
    mutable bool m_stale = true;
    mutable std::uint16_t m_watchCount = 0;  // the keepers watching it
    bool m_trail = false;
    float m_trailFactor = 0;
    float m_trailLead = 0;
    mutable TransformWatcher* m_watchers = nullptr;
    static inline void (*s_settle)() = nullptr;
    static inline thread_local std::uint64_t s_watchedPoses = 0;
    static inline thread_local std::uint64_t s_watchedChildren = 0;
    static inline thread_local const Transform* s_recentPoses[kRecentPoses] = {};
};

}  // namespace platform
