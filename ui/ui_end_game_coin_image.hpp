// The end screen's coin picture: shown (alpha 1) when the run is announced over, hidden (alpha 0)
// by a reset; only the alpha ever changes, the authored colour stays.
#pragma once

#include "platform/ui/ui_image.hpp"

namespace Tolvane::UI {

class UIEndGameCoinImage : public platform::UiImage {
public:
    /// Alpha 0, colour kept; for scene wiring and animations.
    void hide();

    void Awake() override;
    void Describe(platform::Fields& fields) override;

private:
    void GameManager_OnGameEnd(int coin);
    void GameManager_OnReset();
    void SetAlpha(float alpha);
};

}  // namespace Tolvane::UI
