// What the world tells views that look at it every frame: how often the colliders that stand on bodies
// of their own changed, and which bodies may move by themselves. Kept by the world, read by ViewOverlap.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class b2Body;

namespace platform::physics_detail {

struct ViewLog {
    /// Counts every change to a standing collider's fixtures or pose: made, destroyed, reshaped, moved.
    std::uint64_t standingChanges = 0;
    /// The switched-on bodies of Rigidbody2Ds: whatever is on them may move without a word.
    std::vector<b2Body*> movingBodies;
    /// Counts the changes to that list and to the fixtures on those bodies.
    std::uint64_t movingChanges = 0;
    /// Tells one world's log from another's that took its place at the same address.
    std::uint64_t serial = NextSerial();

    void StandingChanged() { ++standingChanges; }
    void FixturesChanged(bool standing) { ++(standing ? standingChanges : movingChanges); }
    void BodyOn(b2Body* body) {
        movingBodies.push_back(body);
        ++movingChanges;
    }
    void BodyOff(b2Body* body) {
        if (std::erase(movingBodies, body) > 0) ++movingChanges;
    }

private:
    static std::uint64_t NextSerial() {
        static std::uint64_t next = 0;
        return ++next;
    }
};

}  // namespace platform::physics_detail
