// The end screen's coin count: filled in when the run is announced over, emptied by a reset.
#pragma once

#include <string>

#include "ui/ui_text.hpp"

namespace Tolvane::UI {

class UIEndGameCoinText : public UIText {
public:
    const std::string& CoinTextFormat() const { return m_CoinTextFormat; }

    void Awake() override;
    void Describe(platform::Fields& fields) override;

private:
    void GameManager_OnGameEnd(int coin);
    void GameManager_OnReset();

    std::string m_CoinTextFormat = "x {0}";
};

}  // namespace Tolvane::UI
