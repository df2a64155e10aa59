/*
 * Drives a run through its stages and tells the rest of the game about them through static events.
 * Awake claims the singleton and holds time at zero, Start raises the loaded event after a wait,
 * and StartGame lets time run, after which Update raises the score as the main character advances.
 * Death fixes the last and high score at once, while the end events follow after a pause. From
 * there a run either continues from where the character died, through the respawn methods, or
 * starts over with the score at zero. The time scale and the running flag change together, so
 * pausing and resuming should go through these methods.
 */
#include "game/game_manager.hpp"

#include "ads/interstitial_ad_manager.hpp"
#include "characters/character.hpp"
#include "platform/audio/listener.hpp"
#include "platform/core/application.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "platform/reflect/fields.hpp"
#include "terrain/terrain_generator.hpp"
#include "ui/ui_manager.hpp"
#include "ui/ui_screen.hpp"
#include "ui/ui_window.hpp"
#include "world/collectables/coin.hpp"

namespace Tolvane {

GameManager::GameManager() {
    m_AudioEnabled = true;
    zibboIsMoving = true;
}

void GameManager::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_MainCharacter", m_MainCharacter, platform::Required);
    f.Field("m_InGameScreen", m_InGameScreen, platform::Required);
    // Not marked Required, unlike the two above; ShowRateUsPrompt does without the window when
    // none is set.
    f.Field("rateUsWindow", rateUsWindow);
    f.Field("m_OnLoaded", m_OnLoaded);
    // Code keeps these; they are described so that a headless script can set up a run to test.
    f.Field("m_HighScore", m_HighScore, platform::Limits{0, 1e9});
    f.Field("m_Coin", m_Coin, platform::Limits{0, 1e9});
    f.Operation("StartGame", &GameManager::StartGame);
    f.Operation("StopGame", &GameManager::StopGame);
    f.Operation("ResumeGame", &GameManager::ResumeGame);
    f.Operation("EndGame", &GameManager::EndGame);
    f.Operation("Reset", &GameManager::Reset);
    f.Operation("ExitGame", &GameManager::ExitGame);
    f.Operation("ToggleAudioEnabled", &GameManager::ToggleAudioEnabled);
    f.Operation("SetAudioEnabled", &GameManager::SetAudioEnabled);
    f.Operation("SaveGameScores", &GameManager::SaveGameScores);
    f.Operation("hideNoadsButton", &GameManager::hideNoadsButton);
    f.Operation("setZibboIsMoving", &GameManager::setZibboIsMoving);
    f.Operation("openRewardedVideo", &GameManager::openRewardedVideo);
    f.Operation("rewardedVideoClosed", &GameManager::rewardedVideoClosed);
    f.Operation("useCoinsForRespawn", &GameManager::useCoinsForRespawn);
    f.Operation("RespawnMainCharacter", &GameManager::RespawnMainCharacter);
    f.Operation("resetGameAfterRewardedVideo", &GameManager::resetGameAfterRewardedVideo);
}

void GameManager::Awake() {
    // The first controller stays and a later one removes its whole game object. The flag makes
    // Start, Update and OnApplicationQuit do nothing on the duplicate, should they still be
    // called.
    if (m_Singleton && m_Singleton.Get() != this) {
        m_IsDuplicate = true;
        platform::Destroy(&gameObject());
        return;
    }
    m_Singleton = this;
    m_GameStarted = false;
    m_GameRunning = false;
    platform::Time::SetTimeScale(0);
    m_Score = 0;
    Collectables::Coin::OnCoinCollected.Subscribe({this, &GameManager::Coin_OnCoinCollected});
    // Coins are not cleared here as the score is; raising the event gives listeners that already
    // subscribed the starting count.
    OnCoinChanged.Raise(m_Coin);
    m_MainCharacter->SubscribeOnDead({this, &GameManager::MainCharacter_OnDead});
    m_StartScoreX = m_MainCharacter->transform().Position().x;
}

void GameManager::Start() {
    if (m_IsDuplicate) return;
    StartRoutine(Load());
}

platform::Routine GameManager::Load() {
    // Has to count real time: Awake set the time scale to 0, and a scaled wait would not advance.
    co_await platform::WaitForSecondsRealtime(LOAD_WAIT);
    m_OnLoaded.Raise();
}

// The score is the furthest x reached, not the distance from the start: a runner that starts at 2
// and reaches 7 scores 7. Falling back from 12 to 11 leaves 12 and raises nothing.
void GameManager::Update() {
    if (!m_GameRunning || m_IsDuplicate) return;
    const float x = m_MainCharacter->transform().Position().x;
    if (x <= m_StartScoreX) return;
    if (x <= m_Score) return;
    m_Score = x;
    OnScoreChanged.Raise(m_Score, m_HighScore, m_LastScore);
}

void GameManager::OnApplicationQuit() {
    if (!m_IsDuplicate) SaveGameScores();
}

void GameManager::Coin_OnCoinCollected(Collectables::Coin* /*coin*/) {
    ++m_Coin;
    OnCoinChanged.Raise(m_Coin);
}

void GameManager::setZibboIsMoving(bool isMoving) {
    // Listeners hear of real changes only. Writing the public field directly would bypass the
    // event.
    if (isMoving == zibboIsMoving) return;
    zibboIsMoving = isMoving;
    OnZibboMovingChanged.Raise(isMoving);
}

// Does not clear the score; that is left to Reset.
void GameManager::StartGame() {
    m_GameStarted = true;
    m_GameRunning = true;
    platform::Time::SetTimeScale(1);
    if (platform::GameObject* loading = platform::FindWithTag("Loading")) platform::Destroy(loading);
    ShowRateUsPrompt();
}

void GameManager::ShowRateUsPrompt() {
    // The first run of a launch never prompts, since gamePlayedBefore is set by a death.
    // rateUsPopped is set only once the window has been opened, so a missing UI manager or window
    // leaves the prompt for a later run.
    if (!gamePlayedBefore || rateUsPopped) return;
    UI::UIManager* ui = UI::UIManager::Singleton();
    UI::UIWindow* window = rateUsWindow.Get();
    if (!ui || !window) return;
    ui->OpenWindow(window);
    rateUsPopped = true;
}

// Leaves m_GameStarted as it is, which is what separates a paused run from one closed by EndGame.
void GameManager::StopGame() {
    m_GameRunning = false;
    platform::Time::SetTimeScale(0);
}

void GameManager::ResumeGame() {
    m_GameRunning = true;
    platform::Time::SetTimeScale(1);
}

void GameManager::EndGame() {
    m_GameStarted = false;
    m_GameRunning = false;
    platform::Time::SetTimeScale(0);
}

// Clears only the score; coins, high score, last score, run flags and time scale keep their
// values.
void GameManager::Reset() {
    m_Score = 0;
    OnReset.Raise();
}

void GameManager::ExitGame() { platform::Application::Quit(); }

void GameManager::ToggleAudioEnabled() { SetAudioEnabled(!m_AudioEnabled); }

void GameManager::SetAudioEnabled(bool active) {
    m_AudioEnabled = active;
    platform::AudioListener::SetVolume(active ? 1.0f : 0.0f);
    // Raised even when the setting did not change, unlike the event in setZibboIsMoving.
    OnAudioEnabled.Raise(active);
}

void GameManager::SaveGameScores() {
    // Updates the value in memory only. Through OnApplicationQuit, a run cut short by quitting
    // counts here too.
    if (m_Score > m_HighScore) m_HighScore = m_Score;
}

void GameManager::hideNoadsButton() {
    for (platform::GameObject* object : scene().AllObjects()) {
        // Stops at the first object with the tag; others with the same tag stay visible.
        if (object->CompareTag("NoAdsButton")) {
            object->SetActive(false);
            return;
        }
    }
}

void GameManager::MainCharacter_OnDead() {
    m_LastScore = m_Score;
    // Compared before m_HighScore is overwritten, or no record would ever show. Equalling the best
    // is not a record: 80 against 80 gives false.
    if (m_HighScore < m_Score) {
        highScoreAchieved = true;
        m_HighScore = m_Score;
    } else {
        highScoreAchieved = false;
    }
    gamePlayedBefore = true;
    OnScoreChanged.Raise(m_Score, m_HighScore, m_Score);
    StartRoutine(onDeadGameEnded());
}

platform::Routine GameManager::onDeadGameEnded() {
    // Both events need a subscriber; if either has none, the run ends without the advert request,
    // the pause or the two events.
    if (!OnEnd.HasSubscribers() || !OnGameEnd.HasSubscribers()) co_return;
    RequestInterstitial();
    co_await platform::WaitForSecondsRealtime(END_OF_RUN_PAUSE);
    // Uses the score stored at death, so a Reset or respawn during the pause does not alter it,
    // whereas the coin count is read as it stands after the pause.
    OnEnd.Raise(m_LastScore);
    OnGameEnd.Raise(m_Coin);
}

void GameManager::RequestInterstitial() {
    // Whether an advert is shown is the advert component's business; the end of the run never waits for it.
    OnInterstitialRequested.Raise();
    if (InterstitialAdManager* ads = gameObject().GetComponent<InterstitialAdManager>()) {
        ads->ShowAd();
    } else {
        platform::Log("GameManager: no InterstitialAdManager on " + gameObject().Name() + ", so no advert");
    }
}

void GameManager::useCoinsForRespawn() {
    if (!coinsUsableForRespawn()) return;
    // Exactly 100 coins is enough and leaves 0. Listeners hear of the new count only after the
    // respawn.
    m_Coin -= RESPAWN_PRICE;
    RespawnMainCharacter();
    OnCoinChanged.Raise(m_Coin);
}

void GameManager::RespawnMainCharacter() {
    Characters::Character* character = m_MainCharacter.Get();
    if (!character) return;
    // The score resumes from the death position; it is announced again once the runner passes it.
    m_Score = character->transform().Position().x;
    // Must come after the score is taken, because it overwrites the character's position.
    RespawnCharacter(character);
    OpenInGameScreen();
}

void GameManager::RespawnCharacter(Characters::Character* character) {
    TerrainGeneration::TerrainGenerator* generator = TerrainGeneration::TerrainGenerator::Singleton();
    if (!character || !generator) return;
    const TerrainGeneration::Block* block = generator->GetCharacterBlock();
    if (!block) return;
    const platform::Vector3 piece = block->transform().Position();
    // A piece at x 30, y 0 puts the character at 31.28, 2.56, with the piece's own z.
    const platform::Vector3 at{piece.x + RESPAWN_OFFSET_X, piece.y + RESPAWN_OFFSET_Y, piece.z};
    character->transform().SetPosition(at);
    character->Reset();
    OnCharacterRespawned.Raise(at.x, at.y);
}

void GameManager::rewardedVideoClosed() { OnRewardLoaded.Raise(); }

// Unlike RespawnMainCharacter, this gives up the score of the ended run.
void GameManager::resetGameAfterRewardedVideo() {
    Reset();
    OpenInGameScreen();
}

void GameManager::OpenInGameScreen() {
    UI::UIManager* ui = UI::UIManager::Singleton();
    // Without a UI manager or an in-game page the current page simply stays open.
    if (ui && m_InGameScreen) ui->OpenScreen(m_InGameScreen.Get());
}

}  // namespace Tolvane
