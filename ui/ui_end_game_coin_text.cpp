/*
 * Writes the coin count carried by the game-end event into the authored format and clears it on a
 * reset.
 */
#include "ui/ui_end_game_coin_text.hpp"

#include "game/game_manager.hpp"
#include "platform/reflect/fields.hpp"

namespace Tolvane::UI {

void UIEndGameCoinText::Awake() {
    GameManager::OnGameEnd.Subscribe({this, &UIEndGameCoinText::GameManager_OnGameEnd});
    GameManager::OnReset.Subscribe({this, &UIEndGameCoinText::GameManager_OnReset});
    UIText::Awake();
}

void UIEndGameCoinText::GameManager_OnGameEnd(int coin) { SetText(FormatCount(m_CoinTextFormat, coin)); }

// Sets an empty string rather than a formatted zero, so not even the format's fixed part remains.
void UIEndGameCoinText::GameManager_OnReset() { SetText({}); }

void UIEndGameCoinText::Describe(platform::Fields& fields) {
    UIText::Describe(fields);
    fields.Field("m_CoinTextFormat", m_CoinTextFormat);
}

}  // namespace Tolvane::UI
