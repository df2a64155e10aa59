/*
 * Subscribes to both end-of-run events on Awake and keeps the latest score and coins, counting
 * only the OnEnd calls.
 */
#include "support/end_listener.hpp"

namespace test {

void EndListener::Awake() {
    Tolvane::GameManager::OnEnd.Subscribe({this, &EndListener::GameManager_OnEnd});
    Tolvane::GameManager::OnGameEnd.Subscribe({this, &EndListener::GameManager_OnGameEnd});
}

void EndListener::GameManager_OnEnd(float score) {
    ++ends;
    lastScore = score;
}

void EndListener::GameManager_OnGameEnd(int coins) { coin = coins; }

}  // namespace test
