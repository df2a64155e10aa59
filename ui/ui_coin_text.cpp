/*
 * Two events drive this text separately: a changed total rewrites the number, and a collected coin
 * sets the trigger. A total that changes without a coin being collected therefore updates the
 * number with no animation.
 */
#include "ui/ui_coin_text.hpp"

#include "game/game_manager.hpp"
#include "platform/reflect/fields.hpp"
#include "ui/collect_trigger.hpp"
#include "world/collectables/coin.hpp"

namespace Tolvane::UI {

void UICoinText::Awake() {
    GameManager::OnCoinChanged.Subscribe({this, &UICoinText::GameManager_OnCoinChanged});
    Collectables::Coin::OnCoinCollected.Subscribe({this, &UICoinText::Coin_OnCoinCollected});
    UIText::Awake();
}

// The event brings the new total, so the manager is not asked for it.
void UICoinText::GameManager_OnCoinChanged(int coin) { SetText(FormatCount(m_CoinTextFormat, coin)); }

void UICoinText::Coin_OnCoinCollected(Collectables::Coin* /*coin*/) { SetCollectTrigger(*this); }

void UICoinText::Describe(platform::Fields& fields) {
    UIText::Describe(fields);
    fields.Field("m_CoinTextFormat", m_CoinTextFormat);
}

}  // namespace Tolvane::UI
