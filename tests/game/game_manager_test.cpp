// The game controller in a small fixture scene with a test character; the end of a run and the second
// chance with the real runner, physics and terrain generator.
#include <gtest/gtest.h>

#include <optional>

#include "ads/interstitial_ad_manager.hpp"
#include "game/game_manager.hpp"
#include "game/game_types.hpp"
#include "platform/audio/listener.hpp"
#include "platform/core/engine.hpp"
#include "platform/reflect/loader.hpp"
#include "support/character_scene.hpp"
#include "support/game_engine.hpp"
#include "support/log_capture.hpp"
#include "support/probe.hpp"
#include "support/set_fields.hpp"
#include "support/test_character.hpp"
#include "terrain/default_terrain_generator.hpp"
#include "ui/ui_manager.hpp"
#include "ui/ui_screen.hpp"
#include "ui/ui_window.hpp"
#include "world/collectables/coin.hpp"

namespace {

using Tolvane::GameManager;

// Drives the game controller through its public calls and static events, and checks its flags,
// scores, coins, time scale and sound. GameManagerTest places a test character by hand, so a score
// is whatever x the test picks. EndOfRunTest further down puts the physical runner on generated
// floor, for the pause after a death, the adverts and the respawn. Both fixtures subscribe handler
// members to events that outlive a single test, so TearDown has to unsubscribe them before the
// fixture is destroyed.
class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both registrations come before the load, so that the component types are known when the
        // scene is read.
        Tolvane::RegisterGameTypes();
        test::RegisterTestTypes();
        // The volume is static state, so a value left by an earlier test would carry over into
        // this one.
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

    // The clock steps a fixed 1/60 s per frame, so tests measure time by counting frames: 60 are
    // one second, however fast the machine is.
    platform::Engine engine{platform::Clock::Fixed(1.0 / 60)};
    GameManager* game = nullptr;
    test::TestCharacter* runner = nullptr;
    // Each entry holds the score, the best score and the last score, in the order the event passes
    // them.
    std::vector<std::array<float, 3>> scores;
    int resets = 0;
    // The handlers are members because Unsubscribe needs the same object that Subscribe was given.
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
    // The cover is looked for only after a frame has run, which leaves room for a removal that is
    // put off until then.
    Frames(1);
    EXPECT_EQ(platform::FindWithTag("Loading"), nullptr);
    game->StartGame();  // no cover any more: only the flags and the time scale
    EXPECT_EQ(platform::Time::TimeScale(), 1);
}

// The steps share one controller and each starts from the state the one before left, so their
// order matters. ResumeGame after StopGame finds the game still started, while after EndGame it
// brings back running and the time scale but leaves started false.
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
        // Calling by name through the type registry also checks that each operation is registered
        // there and can be invoked without arguments.
        ASSERT_TRUE(platform::TypeRegistry::Global().Invoke(*game, s.operation, {}, error)) << error;
        EXPECT_EQ(game->gameStarted(), s.started);
        EXPECT_EQ(game->gameRunning(), s.running);
        EXPECT_EQ(platform::Time::TimeScale(), s.scale);
    }
}

// The score start is x 2 in this scene. The list grows only when the event is raised, so a size
// that stays at 1 shows that moving back to 4, and moving to 9 while stopped, announce nothing.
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
    // The best score survives Reset, so the case that raises it to 80.5 has to come last: a case
    // after it that expects a best of 80 would fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        // Set the best score through a run that ended with it.
        game->StartGame();
        runner->Reset();
        runner->SetX(c.best);
        Frames(1);
        game->SaveGameScores();
        // The score keeps the farthest x, so without this reset it would stay at 80 and the first
        // case could never record a score of 50.
        game->Reset();
        runner->SetX(c.score);
        Frames(1);
        // Drops the events raised by moving the runner, so that the single entry expected below
        // comes from the death.
        scores.clear();
        runner->Die();
        ASSERT_EQ(scores.size(), 1u);
        EXPECT_EQ(scores[0], (std::array<float, 3>{c.score, c.bestAfter, c.score}));
        EXPECT_EQ(game->isHighScoreAchieved(), c.newBest);
        EXPECT_FLOAT_EQ(game->LastScore(), c.score);
        runner->Die();
        EXPECT_EQ(scores.size(), 1u) << "a dead character does not die again";
        // The runner is moved away before the score is cleared, so that its old x is not scored
        // again by the frame that follows.
        runner->SetX(0);
        game->Reset();
        runner->Reset();
        Frames(1);
    }
}

TEST_F(GameManagerTest, ResetKeepsCoinsAndBestScore) {
    game->StartGame();
    // The event is raised with no coin object behind it, and each raise counts as one coin.
    for (int i = 0; i < 250; ++i) Tolvane::Collectables::Coin::OnCoinCollected.Raise(nullptr);
    runner->SetX(80);
    Frames(1);
    game->SaveGameScores();
    // Loading and setting up may raise resets too, so the count starts again just before the call
    // under test.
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
    // Ending the game first makes the coins arrive while no run is going on.
    game->EndGame();
    for (int i = 0; i < 99; ++i) Tolvane::Collectables::Coin::OnCoinCollected.Raise(nullptr);
    EXPECT_FALSE(game->coinsUsableForRespawn()) << "99 coins";
    Tolvane::Collectables::Coin::OnCoinCollected.Raise(nullptr);
    EXPECT_TRUE(game->coinsUsableForRespawn()) << "100 coins";
    // There is one change event for each coin, 99 + 1, and the last carries the new total.
    EXPECT_EQ(changes.size(), 100u);
    EXPECT_EQ(changes.back(), 100);
    // The handler and the vector it fills live on this stack frame, so a subscription left behind
    // would reach them after they are gone.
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

// StartGame is not called here, so the time scale stays 0 throughout and a wait counted in scaled
// time would not end.
TEST_F(GameManagerTest, TheLoadWaitPassesInRealTimeWhileFrozen) {
    auto* watcher = engine.GetScene().Find("LoadWatcher")->GetComponent<test::Probe>();
    Frames(180);
    EXPECT_EQ(watcher->hits, 0) << "180 frames are exactly 3 s; the routine began before the first";
    Frames(1);
    EXPECT_EQ(watcher->hits, 1) << "m_OnLoaded once the 3 s have passed, although the time scale is 0";
    Frames(300);
    EXPECT_EQ(watcher->hits, 1) << "only once";
}

// The first run sets the best score to 100 by a death. The second reaches 120 and is still going
// when the application quits, so only the quit can have recorded the 120.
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
    // The best score is read before this call, because the controller belongs to the engine's
    // scene and the pointer must not be used afterwards.
    engine.Shutdown();
    EXPECT_EQ(GameManager::Singleton(), nullptr) << "nothing of it outlives the launch";
}

// The later controller gives way and takes its whole object with it, not just the component, while
// the singleton goes on pointing to the one from the scene.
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
    // Walking over all objects reaches the inactive one too.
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
    EXPECT_TRUE(ui->ActiveWindow()->gameObject().ActiveSelf());
    ui->CloseActiveWindow();
    // Another run has now been played, so the start below meets the same condition as the one that
    // opened the prompt, and only the limit per launch holds it back.
    runner->Die();
    game->StartGame();
    EXPECT_EQ(ui->ActiveWindow(), nullptr) << "once per launch";
}

// The character scene with its hand-placed ground taken away and a generator laying 10-wide floor
// pieces from x 0 under the runner.
class EndOfRunTest : public test::CharacterScene {
protected:
    void SetUp() override {
        CharacterScene::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below would go on with a scene that is not set up.
        if (HasFatalFailure()) return;
        for (const char* name : {"Ground", "FarGround", "UntaggedLedge", "WrongLayer"})
            platform::Destroy(Object(name));
        // The loader has to exist before MakeGenerator, whose resolver loads the settings asset
        // through it.
        loader = std::make_unique<platform::ContentLoader>(engine->GetScene(), test::FixturesDir());
        generator = MakeGenerator();
        // Set before the coin handler is subscribed, because that handler reads this object on
        // every call.
        inGame = Object("InGame");
        GameManager::OnCoinChanged.Subscribe(coinHandler);
        GameManager::OnScoreChanged.Subscribe(scoreHandler);
        StartWithoutZibbo();
        Frames(30);  // the floor is laid and the runner stands on it
    }
    void TearDown() override {
        GameManager::OnCoinChanged.Unsubscribe(coinHandler);
        GameManager::OnScoreChanged.Unsubscribe(scoreHandler);
        // Only some tests subscribe the end and advert handlers, but they are removed here in any
        // case, so that a test left early by a failed ASSERT leaves none behind.
        GameManager::OnEnd.Unsubscribe(endHandler);
        GameManager::OnGameEnd.Unsubscribe(gameEndHandler);
        GameManager::OnInterstitialRequested.Unsubscribe(adHandler);
        // The loader was built on the engine's scene, so it goes before the base class takes the
        // engine down.
        loader.reset();
        CharacterScene::TearDown();
    }

    // Creates the generator inside a batch, so that its fields are filled before it wakes. The
    // type registry supplies each field's offset and read operation, and the resolver turns
    // "#Ardo" into the scene's runner and any other reference into a loaded asset.
    Tolvane::TerrainGeneration::TerrainGenerator* MakeGenerator() {
        class Resolver final : public platform::ReferenceResolver {
        public:
            explicit Resolver(EndOfRunTest& t) : m_test(t) {}
            platform::Object* Resolve(const std::string& ref) override {
                if (ref == "#Ardo") return m_test.Object("Ardo");
                return m_test.loader->LoadAsset(ref);
            }

        private:
            EndOfRunTest& m_test;
        } resolver(*this);
        platform::Scene& scene = engine->GetScene();
        scene.BeginBatch();
        auto* g = scene.CreateObject("TerrainGenerator")
                      ->AddComponent<Tolvane::TerrainGeneration::DefaultTerrainGenerator>();
        const platform::TypeInfo* info = platform::TypeRegistry::Global().FindFor(*g);
        // A dynamic_cast to void* gives the address of the complete object, the base to which the
        // field offsets are added below.
        char* base = static_cast<char*>(dynamic_cast<void*>(g));
        const platform::Json fields = {{"m_Settings", "settings/terrain/floor.json"}, {"m_Character", "#Ardo"}};
        for (const auto& [key, value] : fields.items()) {
            const platform::FieldInfo* field = info->FindField(key);
            field->ops->read(base + field->offset, value, resolver);
        }
        scene.EndBatch();
        return g;
    }

    // Raises one event per coin, then forgets the changes that caused, so that `coins` holds only
    // what the test brings about afterwards. The total in the controller keeps growing from call
    // to call.
    void GiveCoins(int n) {
        for (int i = 0; i < n; ++i) Tolvane::Collectables::Coin::OnCoinCollected.Raise(nullptr);
        coins.clear();
    }
    /// Puts the runner at x over the floor, lets it settle for a frame, and kills it.
    void DieAt(float x) {
        Teleport(&ardo->gameObject(), {x, 1.2f, 0});
        Frames(1);
        ardo->Die();
    }
    // The controller goes through its end only when both end events have a listener, so a test
    // that waits for an end must subscribe to both.
    void ListenToTheEnd() {
        GameManager::OnEnd.Subscribe(endHandler);
        GameManager::OnGameEnd.Subscribe(gameEndHandler);
        GameManager::OnInterstitialRequested.Subscribe(adHandler);
    }
    platform::Vector3 ArdoAt() const { return ardo->transform().Position(); }

    std::unique_ptr<platform::ContentLoader> loader;
    Tolvane::TerrainGeneration::TerrainGenerator* generator = nullptr;
    platform::GameObject* inGame = nullptr;

    // What each event carried, and what the world looked like when the coin count was told.
    struct CoinTold {
        int coin;
        platform::Vector3 at;
        bool dead;
        bool inGameOpen;
    };
    std::vector<CoinTold> coins;
    std::vector<float> scores, ends;
    std::vector<int> gameEnds;
    int adRequests = 0;
    // The position, the dead flag and the screen are read while the event is being raised. That
    // shows whether the respawn and the screen change came before it, which a look after the call
    // could not tell.
    GameManager::CoinChangedHandler coinHandler{
        [this](int c) { coins.push_back({c, ArdoAt(), ardo->IsDead(), inGame->ActiveSelf()}); }};
    GameManager::ScoreHandler scoreHandler{[this](float s, float, float) { scores.push_back(s); }};
    GameManager::EndGameHandler endHandler{[this](float last) { ends.push_back(last); }};
    GameManager::CoinHandler gameEndHandler{[this](int c) { gameEnds.push_back(c); }};
    GameManager::ResetHandler adHandler{[this] { ++adRequests; }};
};

TEST_F(EndOfRunTest, TheEndIsToldAfterTheRealTimePauseWithTheValuesOfThatMoment) {
    ListenToTheEnd();
    GiveCoins(3);
    DieAt(25);
    EXPECT_EQ(adRequests, 1) << "the advert is asked for at once";
    game->StopGame();  // frozen: the pause still passes, in real time
    Frames(70);
    EXPECT_TRUE(ends.empty()) << "70 frames are less than 1.2 s";
    GiveCoins(2);  // coins that arrive during the pause count
    // 1.2 s are 72 frames, so the end falls within these four, between frame 70 and frame 74. The
    // coin count is read at that moment: 3 + 2 = 5.
    Frames(4);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FLOAT_EQ(ends[0], game->LastScore());
    EXPECT_NEAR(ends[0], 25, 0.1);
    EXPECT_EQ(gameEnds, std::vector<int>{5});
    Frames(120);
    EXPECT_EQ(ends.size(), 1u) << "once per death";
    EXPECT_FALSE(game->gameRunning()) << "the end of a run leaves the flags to the scene";
    EXPECT_EQ(platform::Time::TimeScale(), 0);
}

TEST_F(EndOfRunTest, TheAdvertIsAskedOfTheComponentOnTheControllersObject) {
    ListenToTheEnd();
    test::LogCapture log;
    DieAt(25);
    EXPECT_EQ(log.Count("GameManager: no InterstitialAdManager on GameManager, so no advert"), 1u)
        << "without one, one line and the end goes on";
    Frames(80);
    EXPECT_EQ(ends.size(), 1u);

    engine->GetScene().BeginBatch();  // woken with its fields set, as a scene's are
    auto* ads = game->gameObject().AddComponent<InterstitialAdManager>();
    test::SetFields(*ads, {{"_androidAdUnitId", "Unit"}, {"_iOsAdUnitId", "Unit"}});
    engine->GetScene().EndBatch();
    // A dead runner does not die again, so it has to be brought back before the second death.
    ardo->Reset();
    Frames(1);
    log.Clear();
    DieAt(25);
    EXPECT_EQ(log.CountStartingWith("GameManager: no InterstitialAdManager"), 0u);
    // Which of the two lines is logged depends on whether adverts are switched on, so the test
    // asks for exactly one of them in total.
    EXPECT_EQ(log.Count("Showing Ad: Unit") + log.Count("Ads are switched off; not showing Ad: Unit"), 1u);
}

TEST_F(EndOfRunTest, WithoutListenersOnBothEndEventsNoAdvertAndNoEnd) {
    // Each pass subscribes just one of the two end events: OnGameEnd in the first, OnEnd in the
    // second.
    for (bool withEnd : {false, true}) {
        SCOPED_TRACE(withEnd);
        GameManager::OnInterstitialRequested.Subscribe(adHandler);
        if (withEnd) GameManager::OnEnd.Subscribe(endHandler);
        else GameManager::OnGameEnd.Subscribe(gameEndHandler);
        DieAt(25);
        // 100 frames are more than the 72 of the pause, so an end that had been started would have
        // been told by now.
        Frames(100);
        EXPECT_EQ(adRequests, 0);
        EXPECT_TRUE(ends.empty() && gameEnds.empty());
        EXPECT_FLOAT_EQ(game->LastScore(), game->Score()) << "the books are still closed";
        GameManager::OnEnd.Unsubscribe(endHandler);
        GameManager::OnGameEnd.Unsubscribe(gameEndHandler);
        GameManager::OnInterstitialRequested.Unsubscribe(adHandler);
        ardo->Reset();
    }
}

TEST_F(EndOfRunTest, ASecondChanceSpendsTheCoinsAndPutsTheRunnerBackOnItsPiece) {
    GiveCoins(130);
    // 47.3 lies on the piece placed at x 40. The respawn is measured from that piece and not from
    // the death: 40 + 1.28 = 41.28.
    DieAt(47.3f);
    const float deathX = ArdoAt().x;
    ASSERT_NEAR(deathX, 47.3f, 0.1f);
    ASSERT_NE(generator->GetCharacterBlock(), nullptr);
    ASSERT_FLOAT_EQ(generator->GetCharacterBlock()->transform().Position().x, 40);
    Frames(30);  // the ragdoll falls about; the root stays where it died
    scores.clear();

    game->useCoinsForRespawn();
    // A second chance costs 100 coins, so 130 leave 30.
    EXPECT_EQ(game->coin(), 30);
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_EQ(coins[0].coin, 30);
    EXPECT_FLOAT_EQ(coins[0].at.x, 41.28f) << "told after the respawn";
    EXPECT_FLOAT_EQ(coins[0].at.y, 2.56f);
    EXPECT_FALSE(coins[0].dead);
    EXPECT_TRUE(coins[0].inGameOpen) << "and after the screen change";
    EXPECT_FLOAT_EQ(game->Score(), deathX) << "the score is kept at the death position";
    EXPECT_TRUE(scores.empty()) << "and not announced";

    // It lands on the floor and runs on; the score grows again only right of the death position.
    float lastX = 0;
    // The limit of 240 frames, 4 s, makes a runner that never gets past its death position fail
    // the check below instead of looping forever.
    for (int i = 0; i < 240 && scores.empty(); ++i) {
        // Taken before the frame runs, so at the end of the loop it is the position just before
        // the first new score, which must not yet be past the death position.
        lastX = ArdoAt().x;
        Frames(1);
    }
    ASSERT_FALSE(scores.empty()) << "it runs past where it died";
    EXPECT_LE(lastX, deathX);
    EXPECT_GT(scores[0], deathX);
    EXPECT_NEAR(ArdoAt().y, 1.2f, 0.05f) << "standing on the piece";
    EXPECT_TRUE(ardo->GroundCheck()->IsGrounded());
}

TEST_F(EndOfRunTest, BelowThePriceASecondChanceTakesNothingAndRespawnsNothing) {
    // 99 coins, and a second tap on the page after a second chance from 150.
    for (int start : {99, 150}) {
        SCOPED_TRACE(start);
        // Tops the total up to the start value: the first pass gives 99, and the second only 51,
        // because the 99 were not spent.
        GiveCoins(start - game->coin());
        DieAt(25);
        if (start == 150) {
            // This takes 100 of the 150 coins, so the call after the second death finds 50 and
            // must refuse.
            game->useCoinsForRespawn();
            Frames(5);
            DieAt(25);
            coins.clear();
        }
        const int before = game->coin();
        const platform::Vector3 at = ArdoAt();
        game->useCoinsForRespawn();
        EXPECT_EQ(game->coin(), before);
        EXPECT_GE(game->coin(), 0);
        EXPECT_TRUE(coins.empty()) << "nothing to tell";
        EXPECT_TRUE(ardo->IsDead());
        EXPECT_EQ(ArdoAt(), at);
        ardo->Reset();
        Frames(1);
    }
}

TEST_F(EndOfRunTest, WithNoPieceUnderTheRunnerTheCoinsAreTakenAndTheScreenOpensButItStaysDown) {
    // Destroying the generator cannot be undone, so the pass that needs it comes first.
    for (bool withGenerator : {true, false}) {
        SCOPED_TRACE(withGenerator);
        GiveCoins(100);
        if (withGenerator) {
            DieAt(25);
            // The runner dies on the floor and is moved only afterwards, so what counts is that no
            // piece is under it when the second chance is used.
            Teleport(&ardo->gameObject(), {-20, 1.2f, 0});  // left of every piece
        } else {
            platform::Destroy(&generator->gameObject());
            Frames(1);
            DieAt(25);
        }
        const platform::Vector3 at = ArdoAt();
        // Closed beforehand, so that finding it open in the coin event shows that this call opened
        // it.
        inGame->SetActive(false);
        game->useCoinsForRespawn();
        EXPECT_EQ(game->coin(), 0);
        ASSERT_EQ(coins.size(), 1u);
        EXPECT_TRUE(coins[0].inGameOpen);
        EXPECT_TRUE(ardo->IsDead()) << "not reset";
        EXPECT_EQ(ArdoAt(), at) << "not moved";
        ardo->Reset();
    }
}

// The second death falls inside the first pause: 30 + 10 frames, and the one in DieAt, are fewer
// than the pause's 72. By the time the first pause ends the last score is already that of the
// second death, so both ends report about 27.
TEST_F(EndOfRunTest, AQuickSecondDeathEndsWithItsOwnValues) {
    ListenToTheEnd();
    GiveCoins(100);
    DieAt(25);
    Frames(30);
    game->useCoinsForRespawn();
    Frames(10);
    DieAt(27);
    Frames(90);  // both pauses are over
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(adRequests, 2);
    EXPECT_FLOAT_EQ(ends[0], ends[1]) << "each end reads the last score when its pause ends";
    EXPECT_NEAR(ends[1], 27, 0.1);
    // The second chance spent all 100 coins before either pause ended, so both events carry 0.
    EXPECT_EQ(gameEnds, (std::vector<int>{0, 0}));
}

TEST_F(EndOfRunTest, AfterARewardedVideoTheRunStartsOverWithTheCoinsKept) {
    int resets = 0;
    GameManager::ResetHandler onReset([&] { ++resets; });
    GameManager::OnReset.Subscribe(onReset);
    GiveCoins(250);
    DieAt(25);
    // Closed first, so that finding it open afterwards is the work of the call below.
    inGame->SetActive(false);
    // Unlike the second chance for coins, this is a full reset: the score goes to 0 and the runner
    // starts again near x 2, while the 250 coins stay untouched.
    game->resetGameAfterRewardedVideo();
    EXPECT_EQ(resets, 1);
    EXPECT_FLOAT_EQ(game->Score(), 0);
    EXPECT_EQ(game->coin(), 250);
    EXPECT_TRUE(inGame->ActiveSelf());
    Frames(10);
    EXPECT_FALSE(ardo->IsDead()) << "the reset brings it back";
    EXPECT_NEAR(ArdoAt().x, 2, 1) << "from its start";
    GameManager::OnReset.Unsubscribe(onReset);

    int told = 0;
    GameManager::RewardHandler onReward([&] { ++told; });
    game->rewardedVideoClosed();  // nobody listens: nothing happens
    GameManager::OnRewardLoaded.Subscribe(onReward);
    game->rewardedVideoClosed();
    EXPECT_EQ(told, 1);
    // The handler refers to local variables, so it must not stay subscribed once the test returns.
    GameManager::OnRewardLoaded.Unsubscribe(onReward);
}

}  // namespace
