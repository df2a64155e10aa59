// Decides every frame whether its character stands on ground, and tells when it lands.
#pragma once

#include <cstdint>

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/object.hpp"
#include "platform/physics/ray_neighbourhood.hpp"

namespace platform {
class Collider2D;
}

namespace Tolvane::Utilities {

class GroundCheck final : public platform::Component {
public:
    static constexpr const char* GROUND_TAG = "Ground";
    static constexpr const char* GROUND_LAYER_NAME = "Ground";
    using GroundedHandler = platform::Handler<>;

    bool IsGrounded() const { return m_IsGrounded; }
    /// Raised when ground is found after a frame without; listeners still read IsGrounded as false.
    platform::Event<> OnGrounded{"GroundCheck.OnGrounded", this};

    void Describe(platform::Fields& fields) override;
    void Awake() override;
    void Update() override;

private:
    platform::Ref<platform::Collider2D> m_Collider2D;
    float m_RayDistance = 0.5f;
    bool m_IsGrounded = false;
    std::uint32_t m_groundMask = 0;  // the layer named GROUND_LAYER_NAME, looked up once
    platform::RayNeighbourhood m_near;  // the ground found under the feet lately
};

}  // namespace Tolvane::Utilities
