// The runner the player controls: runs, jumps, guards, fires and rolls, and dies into a ragdoll.
#pragma once

#include "characters/runner_character.hpp"

namespace Tolvane::Characters {

class ArdoCharacter final : public RunnerCharacter {
public:
    ArdoCharacter() : RunnerCharacter("ArdoCharacter.OnDead") {}

    void Move(float horizontalAxis) override;
    using RunnerCharacter::Die;
    void Die(bool blood) override;

    void Update() override;

private:
    void GameManager_OnReset() override;
    platform::Routine tworeset();
};

}  // namespace Tolvane::Characters
