// The second character: opens every run by trotting, then sprinting, off to the right; it cannot die.
#pragma once

#include "characters/runner_character.hpp"

namespace Tolvane::Characters {

class zibbo final : public RunnerCharacter {
public:
    static constexpr float SPRINT_FROM_X = 32.85f;
    static constexpr float LEAVE_AFTER_X = 37.0f;

    zibbo() : RunnerCharacter("zibbo.OnDead") {}

    /// Ignores the axis: runs right at its own pace and leaves past LEAVE_AFTER_X.
    void Move(float horizontalAxis) override;
    using RunnerCharacter::Die;
    /// Does nothing: zibbo cannot die.
    void Die(bool blood) override;

    void Awake() override;
    void Update() override;

private:
    void GameManager_OnReset() override;
};

}  // namespace Tolvane::Characters
