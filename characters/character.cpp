/*
 * Registers the operations shared by all characters by name, on top of those of Component.
 */
#include "characters/character.hpp"

#include "platform/reflect/fields.hpp"

namespace Tolvane::Characters {

void Character::Describe(platform::Fields& fields) {
    Component::Describe(fields);
    fields.Operation("Jump", &Character::Jump);
    // The casts choose between the two overloads, which share one operation name.
    fields.Operation("Die", static_cast<void (Character::*)()>(&Character::Die));
    fields.Operation("Die", static_cast<void (Character::*)(bool)>(&Character::Die));
    fields.Operation("EmitRunParticle", &Character::EmitRunParticle);
    fields.Operation("Reset", &Character::Reset);
}

}  // namespace Tolvane::Characters
