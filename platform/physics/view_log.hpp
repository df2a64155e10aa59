// What the world tells views that look at it every frame: how often the standing colliders changed (on
// a static body: their own, or a Rigidbody2D's of the static type), and which bodies may move by
// themselves. Kept by the world, read by ViewOverlap.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include <box2d/box2d.h>

namespace platform::physics_detail {

struct ViewLog {
    /// Counts every change to a standing collider's fixtures or pose: made, destroyed, reshaped, moved,
    /// switched on or off with its body.
    std::uint64_t standingChanges = 0;
    /// The switched-on bodies of Rigidbody2Ds, the static ones too; whatever is on the others may move
    /// without a word.
    std::vector<b2Body*> movingBodies;
    /// Counts the changes to that list and to the fixtures on those bodies.
    std::uint64_t movingChanges = 0;
    /// Tells one world's log from another's that took its place at the same address.
    std::uint64_t serial = NextSerial();

    /// Whether what is on a body stands still unless moved by code: a collider's own body (no
    /// Rigidbody2D) or a static Rigidbody2D's.
    static bool Standing(const void* rigidbody, const b2Body* body) {
        return !rigidbody || (body && body->GetType() == b2_staticBody);
    }

    /// The latest changes to standing colliders, each at its count; `gone` names a collider whose fixtures
    /// were all destroyed, the one change a view can follow without walking again.
    struct Change {
        std::uint64_t at = 0;
        const void* gone = nullptr;
    };
    static constexpr std::size_t kKept = 16;
    std::array<Change, kKept> recent{};

    void StandingChanged(const void* gone = nullptr) {
        ++standingChanges;
        recent[standingChanges % kKept] = {standingChanges, gone};
    }
    void FixturesChanged(bool standing) {
        if (standing) StandingChanged();
        else ++movingChanges;
    }
    void FixturesGone(bool standing, const void* collider) {
        if (standing) StandingChanged(collider);
        else ++movingChanges;
    }
    /// A Rigidbody2D's body changed type: what stands and what moves changed.
    void TypeChanged() {
        StandingChanged();
        ++movingChanges;
    }
    /// Room for this many bodies, so that the few a later step brings (a chest's coins) fit.
    void KeepRoom(std::size_t bodies) {
        if (movingBodies.capacity() < bodies) movingBodies.reserve(bodies);
    }
    void BodyOn(b2Body* body) {
        movingBodies.push_back(body);
        TypeChanged();
    }
    void BodyOff(b2Body* body) {
        if (std::erase(movingBodies, body) > 0) TypeChanged();
    }

private:
    static std::uint64_t NextSerial() {
        static std::atomic<std::uint64_t> next{0};
        return ++next;
    }
};

}  // namespace platform::physics_detail
