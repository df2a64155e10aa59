// The one game controller: the run's state, time scale, score, best and last score, coins and sound.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/object.hpp"
#include "platform/reflect/wired_event.hpp"

namespace Tolvane {
namespace Characters {
class Character;
}
namespace Collectables {
class Coin;
}
namespace UI {
class UIScreen;
class UIWindow;
}  // namespace UI

class GameManager final : public platform::Component {
public:
    using ResetHandler = platform::Handler<>;
    using EndGameHandler = platform::Handler<float>;
    using CoinHandler = platform::Handler<int>;
    using ScoreHandler = platform::Handler<float, float, float>;
    using CoinChangedHandler = platform::Handler<int>;
    using AudioEnabledHandler = platform::Handler<bool>;
    using RewardHandler = platform::Handler<>;
    using LoadEvent = platform::WiredEvent<>;

    static inline platform::Event<> OnReset{"GameManager.OnReset"};
    static inline platform::Event<float> OnEnd{"GameManager.OnEnd"};
    static inline platform::Event<int> OnGameEnd{"GameManager.OnGameEnd"};
    static inline platform::Event<float, float, float> OnScoreChanged{"GameManager.OnScoreChanged"};
    static inline platform::Event<int> OnCoinChanged{"GameManager.OnCoinChanged"};
    static inline platform::Event<bool> OnAudioEnabled{"GameManager.OnAudioEnabled"};
    static inline platform::Event<> OnRewardLoaded{"GameManager.OnRewardLoaded"};
    /// Raised when the second character starts or stops opening the run.
    static inline platform::Event<bool> OnZibboMovingChanged{"GameManager.zibboIsMoving"};
    /// Raised where a respawned character is put down (x, y), so a run's second chances can be read back.
    static inline platform::Event<float, float> OnCharacterRespawned{"GameManager.RespawnCharacter"};
    /// Raised when the end of a run asks for an interstitial advert.
    static inline platform::Event<> OnInterstitialRequested{"GameManager.RequestInterstitial"};

    static constexpr int RESPAWN_PRICE = 100;
    static constexpr float END_OF_RUN_PAUSE = 1.2f;
    static constexpr float LOAD_WAIT = 3.0f;
    /// Where a respawned character lands, from the position of the terrain piece under it.
    static constexpr float RESPAWN_OFFSET_X = 1.28f;
    static constexpr float RESPAWN_OFFSET_Y = 2.56f;

    GameManager();

    /// The one live controller, or none.
    static GameManager* Singleton() { return m_Singleton.Get(); }

    int coin() const { return m_Coin; }
    bool gameStarted() const { return m_GameStarted; }
    bool gameRunning() const { return m_GameRunning; }
    bool audioEnabled() const { return m_AudioEnabled; }
    bool isZibboIsMoving() const { return zibboIsMoving; }
    /// A change raises `OnZibboMovingChanged`.
    void setZibboIsMoving(bool isMoving);
    float Score() const { return m_Score; }
    float HighScore() const { return m_HighScore; }
    float LastScore() const { return m_LastScore; }
    float StartScoreX() const { return m_StartScoreX; }
    Characters::Character* MainCharacter() const { return m_MainCharacter.Get(); }

    void StartGame();
    void StopGame();
    void ResumeGame();
    void EndGame();
    void Reset();
    void ExitGame();
    void ToggleAudioEnabled();
    void SetAudioEnabled(bool active);
    void SaveGameScores();
    void hideNoadsButton();

    // The end of a run and the second chance.
    bool coinsUsableForRespawn() const { return m_Coin > RESPAWN_PRICE - 1; }
    bool isHighScoreAchieved() const { return highScoreAchieved; }
    /// Spends the price of a second chance and puts the main character back; below the price it
    /// does nothing, so a second tap on a closing page cannot charge twice.
    void useCoinsForRespawn();
    /// Keeps the score where the main character is, puts it back on its piece and opens the in-game page.
    void RespawnMainCharacter();
    /// Puts `character` on the terrain piece under the generator's character and brings it back to
    /// life; without a piece under it, nothing happens to it.
    void RespawnCharacter(Characters::Character* character);
    /// The hook where a rewarded video would be asked for; no video service is wired.
    void openRewardedVideo() {}
    void rewardedVideoClosed();
    /// Starts over from the beginning after a rewarded video and opens the in-game page.
    void resetGameAfterRewardedVideo();

    /// The second character's opening run is under way; the runner waits while it is.
    bool zibboIsMoving = true;

    void Describe(platform::Fields& fields) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;

private:
    void Coin_OnCoinCollected(Collectables::Coin* coin);
    void MainCharacter_OnDead();
    platform::Routine Load();
    platform::Routine onDeadGameEnded();
    /// The one place the end of a run asks for an interstitial advert: of the `InterstitialAdManager`
    /// on this object.
    void RequestInterstitial();
    void OpenInGameScreen();
    void ShowRateUsPrompt();

    static inline platform::Ref<GameManager> m_Singleton;

    platform::Ref<Characters::Character> m_MainCharacter;
    platform::Ref<UI::UIScreen> m_InGameScreen;
    platform::Ref<UI::UIWindow> rateUsWindow;
    LoadEvent m_OnLoaded;
    float m_StartScoreX = 0;
    float m_HighScore = 0;
    float m_LastScore = 0;
    float m_Score = 0;
    int m_Coin = 0;
    bool m_GameStarted = false;
    bool m_GameRunning = false;
    bool m_AudioEnabled = true;
    bool highScoreAchieved = false;
    // The rate-us prompt opens once per launch, at the start of a run after one has ended.
    bool gamePlayedBefore = false;
    bool rateUsPopped = false;
    bool m_IsDuplicate = false;
};

}  // namespace Tolvane
