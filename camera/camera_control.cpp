/*
 * Moves two transforms apart from each other: MainAxis glides towards a stored target, while
 * ShakeAxis jitters around the local x and y recorded at Start. Move and Shake only store their
 * parameters and enable the component; Update then advances both motions by elapsed time. Each
 * motion disables the component when it ends, unless the other is still running.
 */
#include "camera/camera_control.hpp"

#include "platform/core/random.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"
#include "platform/reflect/fields.hpp"

void CameraControl::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("MoveSpeed", MoveSpeed);
    f.Field("SnapDistance", SnapDistance);
    f.Field("MainAxis", MainAxis, platform::Required);
    f.Field("ShakeAxis", ShakeAxis, platform::Required);
    f.Operation("Move", &CameraControl::Move);
    f.Operation("Shake", &CameraControl::Shake);
}

void CameraControl::Start() {
    SetEnabled(false);
    const platform::Vector3 rest = ShakeAxis->LocalPosition();
    _baseX = rest.x;
    _baseY = rest.y;
}

// The target is fixed at the call, so a later Move replaces the glide under way.
void CameraControl::Move(float x, float y, float speed) {
    _currentMoveSpeed = speed > 0 ? speed : MoveSpeed;
    const platform::Vector3 own = transform().Position();
    _newPosition = {own.x + x, own.y + y, own.z};
    m_IsMoving = true;
    SetEnabled(true);
}

void CameraControl::SetPosition(platform::Vector2 position) {
    const platform::Vector3 p = MainAxis->Position();
    MainAxis->SetPosition({position.x, position.y, p.z});
}

// Calling this during a shake restarts the count, but the return point stays the one recorded in
// Start.
void CameraControl::Shake(float intensity, int shakes, float speed) {
    SetEnabled(true);
    _isShaking = true;
    _shakeCount = shakes;
    _shakeIntensity = intensity;
    _shakeSpeed = speed;
    DetermineNextShakePosition();
}

void CameraControl::DetermineNextShakePosition() {
    const float x = platform::Random::Range(-_shakeIntensity, _shakeIntensity);
    const float y = platform::Random::Range(-_shakeIntensity, _shakeIntensity);
    _nextShakePosition = {x, y, ShakeAxis->LocalPosition().z};
}

void CameraControl::Update() {
    const float dt = platform::Time::DeltaTime();
    if (m_IsMoving) {
        platform::Transform& main = *MainAxis;
        main.SetPosition(platform::MoveTowards(main.Position(), _newPosition, dt * _currentMoveSpeed));
        // Only x and y count for arrival; the last stretch, under SnapDistance, is covered in one
        // jump.
        if (platform::Distance(main.Position().XY(), _newPosition.XY()) < SnapDistance) {
            main.SetPosition(_newPosition);
            m_IsMoving = false;
            if (!_isShaking) SetEnabled(false);
        }
    }
    if (_isShaking) {
        platform::Transform& shake = *ShakeAxis;
        shake.SetLocalPosition(platform::MoveTowards(shake.LocalPosition(), _nextShakePosition, dt * _shakeSpeed));
        if (platform::Distance(shake.LocalPosition().XY(), _nextShakePosition.XY()) < _shakeIntensity / 5) {
            // With shakes = 3, arrivals leave 2 (another random point), 1 (the rest point becomes
            // the target) and 0 (stop). With shakes = 1, the single random leg ends in a jump
            // home.
            --_shakeCount;
            if (_shakeCount <= 0) {
                _isShaking = false;
                shake.SetLocalPosition({_baseX, _baseY, shake.LocalPosition().z});
                if (!m_IsMoving) SetEnabled(false);
            } else if (_shakeCount == 1) {
                _nextShakePosition = {_baseX, _baseY, shake.LocalPosition().z};
            } else {
                DetermineNextShakePosition();
            }
        }
    }
}
