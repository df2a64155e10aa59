// Makes the view follow the runner in fixed steps per frame, held inside a minimum x and y.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace platform {
class Camera;
class GameObject;
}  // namespace platform

class CameraControl;

namespace Tolvane::Utilities {

/// Sits on the camera rig's main axis and moves it; the camera itself hangs below the shake axis.
class CameraController final : public platform::Component {
public:
    using ParallaxCameraDelegate = platform::Handler<platform::Vector3>;

    /// Told of each camera movement with (position before − position after), for parallax scenery.
    platform::Event<platform::Vector3> onCameraTranslate;

    static CameraController* Singleton() { return m_Singleton.Get(); }

    bool fastMove() const { return m_FastMove; }
    void setFastMove(bool fast) { m_FastMove = fast; }
    /// One follow step; run by the controller itself once per frame.
    void Follow();
    /// Where the view wants to be for the followee's current position.
    platform::Vector3 Target() const;

    void Describe(platform::Fields& fields) override;
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    static inline platform::Ref<CameraController> m_Singleton;

    platform::Ref<platform::Camera> m_Camera;
    platform::Ref<platform::GameObject> m_Followee;
    float m_MinY = 0;
    float m_MinX = 0;
    platform::Ref<CameraControl> m_ShakeControl;
    float m_FastMoveSpeed = 10;
    float m_Speed = 1;
    bool m_FastMove = false;
    platform::Vector3 m_OldPosition;
};

}  // namespace Tolvane::Utilities
