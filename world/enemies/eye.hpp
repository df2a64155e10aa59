// A decorative watching eye: its pupil turns towards a character that comes near, drifts back when it
// goes, and settles on a place kept for death once the character has died.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "world/utilities/characters_near.hpp"

namespace platform {
class Collider2D;
class Transform;
}  // namespace platform

namespace Tolvane {
namespace Characters {
class Character;
}

namespace Enemies {

/// Sits on a child of the eye's body: the body's position is the centre of detection, the eye's own
/// position the centre of the pupil's movement. Steps are per frame, so the pupil moves alike at any
/// frame rate or time scale, frozen runs included.
class Eye : public platform::Component {
public:
    static constexpr const char* CHARACTERS_LAYER = "Characters";

    virtual float Radius() const { return m_Radius; }
    virtual void SetRadius(float radius) { m_Radius = radius; }
    virtual platform::Transform* Pupil() const { return m_Pupil.Get(); }
    virtual platform::Vector3 InitialPosition() const { return m_InitialPosition; }
    virtual platform::Vector3 PupilDestination() const { return m_PupilDestination; }
    virtual float Speed() const { return m_Speed; }
    /// The character last detected; once seen, it is never forgotten while it lives.
    Characters::Character* LatestCharacter() const { return m_LatestCharacter.Get(); }

    void Describe(platform::Fields& fields) override;
    void Awake() override;
    void Update() override;

protected:
    /// Works out where the pupil is heading and moves it one step there.
    virtual void SetupPupil();

    float m_Radius = 1;
    platform::Ref<platform::Transform> m_Pupil;
    platform::Ref<platform::Transform> m_Eyelid;  // held for the scene's sake only
    float m_MaximumDistance = 5;
    platform::Ref<Characters::Character> m_LatestCharacter;
    platform::Vector3 m_InitialPosition;
    float m_Speed = 0.01f;
    float m_DeadSpeed = 0.005f;
    platform::Vector3 m_DeadPosition;
    platform::Vector3 m_PupilDestination;

private:
    /// The body's position; the eye's own when it stands alone.
    platform::Vector3 DetectionCentre() const;

    static constexpr std::size_t kExpectedFinds = 4;
    std::uint32_t m_characterMask = 0;
    // Read at once after the query, so plain pointers; kept between frames: no allocation.
    std::vector<platform::Collider2D*> m_found;
    Utilities::CharactersNear m_near;
};

}  // namespace Enemies
}  // namespace Tolvane
