// The game controller in a small fixture scene with a test character.
#include <gtest/gtest.h>

#include "game/game_manager.hpp"
#include "game/game_types.hpp"
#include "platform/audio/listener.hpp"
#include "platform/core/engine.hpp"
#include "platform/reflect/loader.hpp"
#include "support/probe.hpp"
#include "support/test_character.hpp"
#include "ui/ui_manager.hpp"
#include "ui/ui_window.hpp"
#include "world/collectables/coin.hpp"

namespace {

using Tolvane::GameManager;

class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tolvane::RegisterGameTypes();
        test::RegisterTestTypes();
        platform::AudioListener::SetVolume(1);
        const std::string fixtures = std::string(ARDO_SOURCE_DIR) + "/tests/fixtures";
        platform::ContentLoader loader(engine.GetScene(), fixtures);
        loader.LoadScene(fixtures + "/scenes/game.scene.json");
        game = GameManager::Singleton();
        runner = engine.GetScene().FindObjectOfType<test::TestCharacter>();
        ASSERT_NE(game, nullptr);
        ASSERT_NE(runner, nullptr);
        GameManager::OnScoreChanged.Subscribe(scoreHandler);
        GameManager::OnReset.Subscribe(resetHandler);
    }
    void TearDown() override {
        GameManager::OnScoreChanged.Unsubscribe(scoreHandler);
        GameManager::OnReset.Unsubscribe(resetHandler);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame();
    }

    platform::Engine engine{platform::Clock::Fixed(1.0 / 60)};
    GameManager* game = nullptr;
    test::TestCharacter* runner = nullptr;
    std::vector<std::array<float, 3>> scores;
    int resets = 0;
    GameManager::ScoreHandler scoreHandler{[this](float s, float h, float l) { scores.push_back({s, h, l}); }};
    GameManager::ResetHandler resetHandler{[this] { ++resets; }};
};

TEST_F(GameManagerTest, StartsFrozenAndStartGameRemovesTheLoadingCover) {
    EXPECT_EQ(platform::Time::TimeScale(), 0);
    EXPECT_FALSE(game->gameStarted());
    EXPECT_FALSE(game->gameRunning());
    EXPECT_TRUE(game->audioEnabled());
    EXPECT_TRUE(game->isZibboIsMoving());
    EXPECT_FLOAT_EQ(game->StartScoreX(), 2);
    ASSERT_NE(platform::FindWithTag("Loading"), nullptr);

    game->StartGame();
    EXPECT_TRUE(game->gameStarted() && game->gameRunning());
    EXPECT_EQ(platform::Time::TimeScale(), 1);
    Frames(1);
    EXPECT_EQ(platform::FindWithTag("Loading"), nullptr);
    game->StartGame();  // no cover any more: only the flags and the time scale
    EXPECT_EQ(platform::Time::TimeScale(), 1);
}

TEST_F(GameManagerTest, FlagsAndTimeScaleFollowEachOperation) {
    struct Step {
        const char* operation;
        bool started, running;
        float scale;
    } steps[] = {
        {"StartGame", true, true, 1}, {"StopGame", true, false, 0}, {"ResumeGame", true, true, 1},
        {"EndGame", false, false, 0}, {"ResumeGame", false, true, 1}, {"StartGame", true, true, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.operation);
        std::string error;
        ASSERT_TRUE(platform::TypeRegistry::Global().Invoke(*game, s.operation, {}, error)) << error;
        EXPECT_EQ(game->gameStarted(), s.started);
        EXPECT_EQ(game->gameRunning(), s.running);
        EXPECT_EQ(platform::Time::TimeScale(), s.scale);
    }
}

TEST_F(GameManagerTest, TheScoreIsTheFarthestPositionRightOfTheStart) {
    game->StartGame();
    runner->SetX(1);
    Frames(1);
    EXPECT_TRUE(scores.empty()) << "left of the start position";
    runner->SetX(5);
    Frames(1);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0], (std::array<float, 3>{5, 0, 0})) << "the raw position, not 3";
    runner->SetX(4);
    Frames(2);
    EXPECT_EQ(scores.size(), 1u) << "moving back changes nothing";
    game->StopGame();
    runner->SetX(9);
    Frames(1);
    EXPECT_EQ(scores.size(), 1u) << "paused";
    EXPECT_FLOAT_EQ(game->Score(), 5);
}

TEST_F(GameManagerTest, DeathRecordsLastAndBestScores) {
    struct Case {
        float best, score;
        bool newBest;
        float bestAfter;
    } cases[] = {{80, 50, false, 80}, {80, 80, false, 80}, {80, 80.5f, true, 80.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        // Set the best score through a run that ended with it.
        game->StartGame();
        runner->Reset();
        runner->SetX(c.best);
        Frames(1);
        game->SaveGameScores();
        game->Reset();
        runner->SetX(c.score);
        Frames(1);
        scores.clear();
        runner->Die();
        ASSERT_EQ(scores.size(), 1u);
        EXPECT_EQ(scores[0], (std::array<float, 3>{c.score, c.bestAfter, c.score}));
        EXPECT_EQ(game->isHighScoreAchieved(), c.newBest);
        EXPECT_FLOAT_EQ(game->LastScore(), c.score);
        runner->Die();
        EXPECT_EQ(scores.size(), 1u) << "a dead character does not die again";
        runner->SetX(0);
        game->Reset();
        runner->Reset();
        Frames(1);
    }
}

TEST_F(GameManagerTest, ResetKeepsCoinsAndBestScore) {
    game->StartGame();
    for (int i = 0; i < 250; ++i) Tolvane::Collectables::Coin::OnCoinCollected.Raise(nullptr);
    runner->SetX(80);
    Frames(1);
    game->SaveGameScores();
    resets = 0;
    game->Reset();
    EXPECT_EQ(resets, 1);
    EXPECT_FLOAT_EQ(game->Score(), 0);
    EXPECT_FLOAT_EQ(game->HighScore(), 80);
    EXPECT_EQ(game->coin(), 250);
    EXPECT_TRUE(game->coinsUsableForRespawn());
}

TEST_F(GameManagerTest, CoinsCountWhetherOrNotTheRunIsRunning) {
    std::vector<int> changes;
    GameManager::CoinChangedHandler h([&](int c) { changes.push_back(c); });
    GameManager::OnCoinChanged.Subscribe(h);
    game->EndGame();
    for (int i = 0; i < 99; ++i) Tolvane::Collectables::Coin::OnCoinCollected.Raise(nullptr);
    EXPECT_FALSE(game->coinsUsableForRespawn()) << "99 coins";
    Tolvane::Collectables::Coin::OnCoinCollected.Raise(nullptr);
    EXPECT_TRUE(game->coinsUsableForRespawn()) << "100 coins";
    EXPECT_EQ(changes.size(), 100u);
    EXPECT_EQ(changes.back(), 100);
    GameManager::OnCoinChanged.Unsubscribe(h);
}

TEST_F(GameManagerTest, TheSoundSwitchSetsTheListenerVolumeAndTells) {
    std::vector<bool> told;
    GameManager::AudioEnabledHandler h([&](bool on) { told.push_back(on); });
    GameManager::OnAudioEnabled.Subscribe(h);
    game->ToggleAudioEnabled();
    EXPECT_FALSE(game->audioEnabled());
    EXPECT_EQ(platform::AudioListener::Volume(), 0);
    game->ToggleAudioEnabled();
    EXPECT_TRUE(game->audioEnabled());
    EXPECT_EQ(platform::AudioListener::Volume(), 1);
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
    GameManager::OnAudioEnabled.Unsubscribe(h);
}

TEST_F(GameManagerTest, TheLoadWaitPassesInRealTimeWhileFrozen) {
    auto* watcher = engine.GetScene().Find("LoadWatcher")->GetComponent<test::Probe>();
    Frames(180);
    EXPECT_EQ(watcher->hits, 0) << "180 frames are exactly 3 s; the routine began before the first";
    Frames(1);
    EXPECT_EQ(watcher->hits, 1) << "m_OnLoaded once the 3 s have passed, although the time scale is 0";
    Frames(300);
    EXPECT_EQ(watcher->hits, 1) << "only once";
}

TEST_F(GameManagerTest, QuitSavesTheBestScoreInMemory) {
    game->StartGame();
    runner->SetX(100);
    Frames(1);
    runner->Die();  // best 100
    runner->Reset();
    game->Reset();
    runner->SetX(120);
    Frames(1);
    engine.GetScene().ApplicationQuit();
    EXPECT_FLOAT_EQ(game->HighScore(), 120);
    engine.Shutdown();
    EXPECT_EQ(GameManager::Singleton(), nullptr) << "nothing of it outlives the launch";
}

TEST_F(GameManagerTest, ASecondControllerRemovesItself) {
    auto* second = engine.GetScene().CreateObject("Second");
    second->AddComponent<GameManager>();
    Frames(1);
    EXPECT_EQ(GameManager::Singleton(), game);
    EXPECT_EQ(engine.GetScene().Find("Second"), nullptr);
}

TEST_F(GameManagerTest, HideNoadsButtonDeactivatesTheFirstTaggedObjectEvenIfInactive) {
    platform::GameObject* inactive = nullptr;
    platform::GameObject* active = nullptr;
    for (auto* o : engine.GetScene().AllObjects()) {
        if (o->Name() == "NoAds") inactive = o;
        if (o->Name() == "NoAds2") active = o;
    }
    ASSERT_TRUE(inactive && active);
    game->hideNoadsButton();
    EXPECT_FALSE(inactive->ActiveSelf());
    EXPECT_TRUE(active->ActiveSelf()) << "only the first one in the walk";
}

TEST_F(GameManagerTest, TheRateUsPromptOpensOnceAtTheStartOfALaterRun) {
    auto* ui = Tolvane::UI::UIManager::Singleton();
    ASSERT_NE(ui, nullptr);
    game->StartGame();
    EXPECT_EQ(ui->ActiveWindow(), nullptr) << "nothing has been played yet";
    runner->SetX(10);
    Frames(1);
    runner->Die();
    game->Reset();
    runner->Reset();
    game->StartGame();
    ASSERT_NE(ui->ActiveWindow(), nullptr);
    ui->CloseActiveWindow();
    runner->Die();
    game->StartGame();
    EXPECT_EQ(ui->ActiveWindow(), nullptr) << "once per launch";
}

}  // namespace
