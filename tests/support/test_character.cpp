/*
 * Moves the character by writing its transform directly, without a physics body, and announces its
 * death once until it is reset.
 */
#include "support/test_character.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/reflect/fields.hpp"

namespace test {

void TestCharacter::Die(bool /*blood*/) {
    if (m_IsDead) return;
    // Raised before the flag is set, so a listener still reads IsDead() as false during the call.
    m_OnDead.Raise();
    m_IsDead = true;
}

void TestCharacter::SetX(float x) {
    auto p = transform().Position();
    p.x = x;
    transform().SetPosition(p);
}

void TestCharacter::Update() {
    if (m_Velocity != 0) SetX(transform().Position().x + m_Velocity * platform::Time::DeltaTime());
}

void TestCharacter::Describe(platform::Fields& f) {
    Character::Describe(f);
    f.Field("m_Velocity", m_Velocity);
    f.Operation("SetX", &TestCharacter::SetX);
}

}  // namespace test
