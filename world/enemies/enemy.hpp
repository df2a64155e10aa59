// The base of every hazard: something with a collider that kills a character in its own way.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"

namespace platform {
class Collider2D;
}

namespace Tolvane {
namespace Characters {
class Character;
}

namespace Enemies {

class Enemy : public platform::Component {
public:
    virtual platform::Collider2D* Collider2D() const = 0;
    /// Kills `target` in this hazard's way.
    virtual void Kill(Characters::Character& target) = 0;

protected:
    /// `killTraceName` ("Saw.Kill") names the kills in the headless trace.
    explicit Enemy(const char* killTraceName) : m_Killed(killTraceName, this) {}

    /// The character a touch is about: the Character on the other collider's own object, or none.
    static Characters::Character* FindVictim(const platform::Collider2D* other);
    /// True when the other collider's object carries the runner's tag.
    static bool IsPlayer(const platform::Collider2D* other);
    /// Writes the kill to the trace, with the victim's object name.
    void TraceKill(Characters::Character& target) { m_Killed.Raise(&target); }

private:
    // Nobody listens: it exists so that a run's kills can be read back from its trace.
    platform::Event<Characters::Character*> m_Killed;
};

}  // namespace Enemies
}  // namespace Tolvane
