// Stands in for the end-of-run displays in fixture scenes: it listens to the end of a run, so the
// game controller announces it, and keeps what it heard.
#pragma once

#include "game/game_manager.hpp"

namespace test {

class EndListener : public platform::Component {
public:
    void Awake() override;

    int ends = 0;
    float lastScore = 0;
    int coin = 0;

private:
    void GameManager_OnEnd(float lastScore);
    void GameManager_OnGameEnd(int coin);
};

}  // namespace test
