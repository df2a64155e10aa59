/*
 * Carries an object along a path by moving it a little each frame towards the enumerator's current
 * point. On arrival Update starts the MoveNext routine, which waits out the pause and only then
 * advances the enumerator. A separate routine measures velocity at the end of each frame.
 * m_Stopped links these parts: arrival and outside callers set it, and Update clears it, for a
 * smart follower only when a character is in range.
 */
#include "world/paths/path_follower.hpp"

#include "characters/character.hpp"
#include "game/game_manager.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/physics_2d.hpp"
#include "platform/reflect/fields.hpp"
#include "world/paths/path_point.hpp"

namespace Tolvane::Utilities {

void PathFollower::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_PathDefinition", m_PathDefinition);
    f.Field("m_Step", m_Step);
    f.Field("m_FollowSpeeds", m_FollowSpeeds);
    f.Field("m_Speed", m_Speed);
    f.Field("m_FollowDelays", m_FollowDelays);
    f.Field("m_Delay", m_Delay);
    f.Field("m_Smart", m_Smart);
    f.Field("m_RangeSize", m_RangeSize);
    f.Field("m_RangeOffset", m_RangeOffset);
}

void PathFollower::Awake() {
    // A smart follower begins stopped and waits for a character; a plain one begins free to move.
    m_Stopped = m_Smart;
    m_charactersMask = platform::Layers::GetMask({"Characters"});
    m_inRange.reserve(kExpectedInRange);  // with the copy, not when a character first comes in range
}

void PathFollower::Start() {
    Utilities::PathDefinition* path = m_PathDefinition.Get();
    if (!path) return;
    m_CurrentPoint = path->GetPathEnumerator();
    m_CurrentPoint->MoveNext();
    const PathPoint* first = m_CurrentPoint->Current();
    if (!first) return;
    transform().SetPosition(first->transform().Position());
    // Reached only when the path gave a first point, so without one the velocity stays at zero.
    StartRoutine(CalcVelocity());
}

void PathFollower::Update() {
    if (m_Smart) WatchRange();
    else m_Stopped = false;
    const PathPoint* point = CurrentPoint();
    if (!point || m_Stopped) return;
    const GameManager* game = GameManager::Singleton();
    if (!game || !game->gameRunning()) return;
    Move(*point);
    const platform::Vector3 target = point->transform().Position();
    // Squared lengths are compared to spare a square root: a step of 0.1 means arrival within a
    // squared distance of 0.01.
    if ((transform().Position() - target).SqrMagnitude() < m_Step * m_Step) {
        m_Stopped = true;
        // m_Stopped can be cleared while the pause still runs, and this point is then reached
        // again. The flag keeps a second routine from starting and skipping a point.
        if (!m_IsMovingNext) StartRoutine(MoveNext());
    }
}

void PathFollower::WatchRange() {
    const platform::Vector3 centre = transform().Position() + m_RangeOffset;
    const platform::Vector2 size{m_RangeSize.x, m_RangeSize.y};
    // Only a character in the box sets the follower going: when no collider that could be listed carries
    // one, or it goes already, the query could not change that.
    if (!m_near.MayShowOtherBox(gameObject().scene(), centre.XY(), size, m_charactersMask, nullptr) || !m_Stopped) return;
    platform::Physics2D::OverlapBox(centre.XY(), size, 0, m_inRange, m_charactersMask);
    for (const platform::Collider2D* c : m_inRange)
        if (c->gameObject().GetComponent<Characters::Character>()) m_Stopped = false;
}

void PathFollower::Move(const PathPoint& point) {
    const platform::Vector3 target = point.transform().Position();
    platform::Vector3 pos = transform().Position();
    const float dt = platform::Time::DeltaTime();
    // At 0.02 seconds and speed 3 this is 0.06: that many units for MoveTowards, but 6% of the
    // remaining distance for Lerp.
    const float step = dt * (m_FollowSpeeds ? point.speed : m_Speed);
    switch (point.moveType) {
        case PathPoint::MoveType::MoveTowards: pos = platform::MoveTowards(pos, target, step); break;
        case PathPoint::MoveType::Lerp: pos = pos + (target - pos) * platform::Mathf::Clamp01(step); break;
        case PathPoint::MoveType::SmoothDamp:
            // Without time the smoothing has no rate to work out; the follower simply waits.
            if (dt > 0) pos = platform::SmoothDamp(pos, target, m_SmoothVelocity, point.smoothTime, dt);
            break;
        case PathPoint::MoveType::Acceleration:
            // This step is per frame and not scaled by time. It starts at 0, so the first frame
            // stays put; with acceleration 1 the next ones move 1, then 2, up to maxSpeed.
            pos = platform::MoveTowards(pos, target, m_OverTimeSpeed);
            m_OverTimeSpeed = std::min(m_OverTimeSpeed + point.acceleration, point.maxSpeed);
            break;
    }
    transform().SetPosition(pos);
}

platform::Routine PathFollower::MoveNext() {
    m_IsMovingNext = true;
    float pause = m_Delay;
    if (m_FollowDelays) {
        const Utilities::PathDefinition* path = m_PathDefinition.Get();
        // The enumerator has not advanced yet, so this is still the point just arrived at and its
        // own delay applies.
        const PathPoint* reached = CurrentPoint();
        if (path && path->UseGlobalDelay()) pause = path->GlobalDelay();
        else pause = reached ? reached->delay : 0;
    }
    co_await platform::WaitForSeconds(pause);
    m_OverTimeSpeed = 0;
    if (m_CurrentPoint) m_CurrentPoint->MoveNext();
    m_IsMovingNext = false;
}

platform::Routine PathFollower::CalcVelocity() {
    for (;;) {
        m_LastPosition = transform().Position();
        co_await platform::EndOfFrame();
        // Moving from x 2 to 2.1 in 0.02 seconds gives -5, the sign Mace::IsMaul relies on.
        const float dt = platform::Time::DeltaTime();
        // A frozen frame has no time to divide by: the last measurement stands.
        if (dt > 0) m_Velocity = (m_LastPosition - transform().Position()) / dt;
    }
}

}  // namespace Tolvane::Utilities
