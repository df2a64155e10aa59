// Moves its object from point to point of a path, pausing at each, and measures its own velocity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/routine.hpp"
#include "world/paths/path_definition.hpp"
#include "world/utilities/characters_near.hpp"

namespace platform {
class Collider2D;
}

namespace Tolvane::Utilities {

class PathFollower : public platform::Component {
public:
    /// True suspends the movement: a plain follower until its next frame, a smart one until a character
    /// comes into its range box.
    virtual bool Stopped() const { return m_Stopped; }
    virtual void SetStopped(bool stopped) { m_Stopped = stopped; }
    /// The previous frame's end position minus this frame's, per second: against the motion. A frame
    /// without time (a frozen run) keeps the last measurement.
    virtual platform::Vector3 Velocity() const { return m_Velocity; }

    Utilities::PathDefinition* PathDefinition() const { return m_PathDefinition.Get(); }
    float Step() const { return m_Step; }
    bool FollowSpeeds() const { return m_FollowSpeeds; }
    float Speed() const { return m_Speed; }
    bool FollowDelays() const { return m_FollowDelays; }
    float Delay() const { return m_Delay; }
    bool Smart() const { return m_Smart; }
    platform::Vector3 RangeSize() const { return m_RangeSize; }
    platform::Vector3 RangeOffset() const { return m_RangeOffset; }
    bool IsMovingNext() const { return m_IsMovingNext; }
    float OverTimeSpeed() const { return m_OverTimeSpeed; }
    /// The point travelled towards, or none.
    PathPoint* CurrentPoint() const { return m_CurrentPoint ? m_CurrentPoint->Current() : nullptr; }

    void Describe(platform::Fields& fields) override;
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    /// Any character inside the range box sets the follower going.
    void WatchRange();
    void Move(const PathPoint& point);
    platform::Routine CalcVelocity();
    platform::Routine MoveNext();

    platform::Ref<Utilities::PathDefinition> m_PathDefinition;
    float m_Step = 0.1f;
    bool m_FollowSpeeds = true;
    float m_Speed = 1;
    bool m_FollowDelays = true;
    float m_Delay = 0;
    bool m_Smart = false;
    platform::Vector3 m_RangeSize{4, 4, 4};
    platform::Vector3 m_RangeOffset;
    bool m_Stopped = false;
    std::optional<Utilities::PathDefinition::Enumerator> m_CurrentPoint;
    bool m_IsMovingNext = false;
    platform::Vector3 m_LastPosition;
    platform::Vector3 m_Velocity;
    platform::Vector3 m_SmoothVelocity;
    float m_OverTimeSpeed = 0;

    static constexpr std::size_t kExpectedInRange = 4;  // both characters and more
    std::uint32_t m_charactersMask = 0;
    std::vector<platform::Collider2D*> m_inRange;  // read at once after the query; reused every frame
    CharactersNear m_near;
};

}  // namespace Tolvane::Utilities
