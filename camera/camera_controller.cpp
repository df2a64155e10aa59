/*
 * Steps the rig towards its followee each frame, then reports the movement to onCameraTranslate.
 * Update compares the position with the one remembered from the previous frame, so movement made
 * by other code in between is reported too.
 */
#include "camera/camera_controller.hpp"

#include "camera/camera_control.hpp"
#include "platform/core/game_object.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/render/camera.hpp"

namespace Tolvane::Utilities {

void CameraController::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_Camera", m_Camera, platform::Required);
    f.Field("m_Followee", m_Followee, platform::Required);
    f.Field("m_MinY", m_MinY);
    f.Field("m_MinX", m_MinX);
    f.Field("m_FastMoveSpeed", m_FastMoveSpeed);
    f.Field("m_Speed", m_Speed);
    f.Operation("setFastMove", &CameraController::setFastMove);
}

void CameraController::Awake() {
    m_Singleton = this;
    m_ShakeControl = GetComponent<CameraControl>();
}

// Without this, the first Update would report a jump from the default position.
void CameraController::Start() { m_OldPosition = transform().Position(); }

void CameraController::Update() {
    Follow();
    const platform::Vector3 position = transform().Position();
    if (!(position == m_OldPosition)) {
        if (onCameraTranslate.HasSubscribers()) onCameraTranslate.Raise(m_OldPosition - position);
        // Updated even with no subscribers, so a late one is not handed movement from before it
        // joined.
        m_OldPosition = position;
    }
}

platform::Vector3 CameraController::Target() const {
    const platform::Camera& camera = *m_Camera;
    const platform::Vector3 followee = m_Followee->transform().Position();
    const float halfHeight = camera.OrthographicSize();
    const float halfWidth = halfHeight * camera.Aspect();
    // Keeps the view's left edge at or right of m_MinX: with a half width of 10 and a minimum of
    // 0, a followee at x = 4 gives 10, one at 12 gives 12.
    const float x = followee.x - halfWidth > m_MinX ? followee.x : m_MinX + halfWidth;
    const float y = followee.y - halfHeight > m_MinY ? followee.y : m_MinY + halfHeight;
    return {x, y, transform().Position().z};
}

void CameraController::Follow() {
    // A step per frame, not per second: the view keeps following while the run is frozen.
    const float step = m_FastMove ? m_FastMoveSpeed : m_Speed;
    transform().SetPosition(platform::MoveTowards(transform().Position(), Target(), step));
    if (m_FastMove && transform().Position() == m_Followee->transform().Position()) m_FastMove = false;
}

}  // namespace Tolvane::Utilities
