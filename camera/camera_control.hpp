// Glides the camera rig to a new place and shakes the view; idle (no per-frame work) otherwise.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace platform {
class Transform;
}

class CameraControl final : public platform::Component {
public:
    float MoveSpeed = 10;
    float SnapDistance = 0.25f;
    platform::Ref<platform::Transform> MainAxis;
    platform::Ref<platform::Transform> ShakeAxis;

    /// Glides the main axis by (x, y) from this object's position; a speed not above 0 means MoveSpeed.
    void Move(float x, float y, float speed);
    /// Puts the main axis at (x, y) at once, keeping its z.
    void SetPosition(platform::Vector2 position);
    /// A shake of `shakes` legs to random points up to `intensity` from the local origin, then home.
    void Shake(float intensity, int shakes, float speed);

    bool IsMoving() const { return m_IsMoving; }
    bool IsShaking() const { return _isShaking; }
    int ShakeCount() const { return _shakeCount; }
    platform::Vector3 NextShakePosition() const { return _nextShakePosition; }

    void Describe(platform::Fields& fields) override;
    void Start() override;
    void Update() override;

private:
    void DetermineNextShakePosition();

    platform::Vector3 _newPosition;
    float _currentMoveSpeed = 0;
    bool _isShaking = false;
    int _shakeCount = 0;
    float _shakeIntensity = 0;
    float _shakeSpeed = 0;
    float _baseX = 0;
    float _baseY = 0;
    platform::Vector3 _nextShakePosition;
    bool m_IsMoving = false;
};
