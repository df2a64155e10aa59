// The coins owned, written into an authored format ("x {0}"), with "Collect" played per coin taken.
#pragma once

#include <string>

#include "ui/ui_text.hpp"

namespace Tolvane::Collectables {
class Coin;
}

namespace Tolvane::UI {

class UICoinText : public UIText {
public:
    const std::string& CoinTextFormat() const { return m_CoinTextFormat; }

    void Awake() override;
    void Describe(platform::Fields& fields) override;

private:
    void GameManager_OnCoinChanged(int coin);
    void Coin_OnCoinCollected(Collectables::Coin* coin);

    std::string m_CoinTextFormat = "x {0}";
};

}  // namespace Tolvane::UI
