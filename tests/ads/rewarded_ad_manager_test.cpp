// The rewarded video in the advert fixture scene: what its end raises, watched, skipped, switched off
// or failed, through the scene's wiring.
#include "ads/rewarded_ad_manager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ads/read_text.hpp"
#include "characters/character.hpp"
#include "game/game_manager.hpp"
#include "game/game_types.hpp"
#include "platform/app/services.hpp"
#include "platform/core/random.hpp"
#include "platform/input/input_test_support.hpp"
#include "platform/reflect/loader.hpp"
#include "support/ad_scene.hpp"
#include "support/game_engine.hpp"
#include "support/log_capture.hpp"
#include "support/probe.hpp"
#include "support/set_fields.hpp"

namespace {

using Outcome = platform::LocalAdvertisingService::Outcome;
using test::AdScene;

constexpr int kSecond = 60;  // frames

TEST(RewardedAdManager, TheVideosEndGoesToTheWiring) {
    struct Case {
        const char* name;
        Outcome outcome;
        bool switchedOff;
        bool watch;          // let the video run to its end before closing
        int completed, closed;
        const char* lastLine;
    } cases[] = {
        {"watched", Outcome::Deliver, false, true, 1, 1, "Rewarded Ad Unit Rewarded_Android ended: Completed"},
        {"skipped", Outcome::Deliver, false, false, 0, 1, "Rewarded Ad Unit Rewarded_Android ended: Skipped"},
        {"failing to show", Outcome::FailShowing, false, true, 0, 1,
         "Error showing Ad Unit Rewarded_Android: VideoPlayerError - the local test service is set to fail every show"},
        {"unreachable", Outcome::FailLoading, false, true, 0, 1,
         "Error showing Ad Unit Rewarded_Android: NotReady - no advert of this unit is loaded"},
        {"switched off", Outcome::Deliver, true, true, 0, 1, "Ads are switched off; not showing Ad: Rewarded_Android"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdScene scene({.outcome = c.outcome, .rewardedLength = 1});
        ASSERT_TRUE(scene.Ready());
        if (c.switchedOff) scene.Find<ReadText>("Switch")->TextFile = "false";
        scene.Frames(3);
        auto* rewarded = scene.Find<RewardedAdManager>("Ads");
        EXPECT_EQ(RewardedAdManager::rewardedManager, rewarded);
        rewarded->ShowAd();
        scene.Frames(1);
        if (scene.service->Showing()) {
            if (c.watch) scene.Frames(kSecond);
            scene.Key("Escape");
        }
        scene.Frames(2);
        EXPECT_EQ(scene.Hits("Completed"), c.completed);
        EXPECT_EQ(scene.Hits("Closed"), c.closed);
        const std::vector<std::string> lines = scene.log.Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.lastLine), 1);
        // However it went, the game goes on with the next video asked for (and, switched off, the
        // one loaded kept).
        EXPECT_EQ(scene.service->IsReady("Rewarded_Android"), c.outcome != Outcome::FailLoading);
    }
}

}  // namespace

namespace {

// The second-chance fixture (floor pieces, then gaps; its controller asks for an interstitial at a
// death) with a rewarded video wired as the main scene wires it: watched to the end, the runner goes
// back onto the piece it died over.
TEST(RewardedAdManager, AWatchedVideoPutsTheDeadRunnerBackOnItsPiece) {
    const test::LogCapture log;
    Tolvane::RegisterGameTypes();
    test::RegisterTestTypes();
    platform::Random::Seed(1);
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    platform::RunOptions options;
    options.headless = true;
    options.ads = "show";
    std::ostringstream err;
    ASSERT_FALSE(platform::AddStandardServices(engine, options, err)) << err.str();
    platform::ContentLoader loader(engine.GetScene(), test::FixturesDir());
    loader.LoadScene(test::FixturesDir() + "/scenes/second_chance.scene.json");
    ReadText::ShowAdsTest = true;
    auto* rewarded = engine.GetScene().CreateObject("Ads")->AddComponent<RewardedAdManager>();
    test::SetFields(*rewarded, {{"m_OnVideoCompleted", {{{"target", "#GameManager"}, {"call", "RespawnMainCharacter"}}}},
                                {"m_OnVideoClosed", {{{"target", "#GameManager"}, {"call", "rewardedVideoClosed"}}}}});
    auto* game = Tolvane::GameManager::Singleton();
    ASSERT_NE(game, nullptr);
    game->setZibboIsMoving(false);
    game->StartGame();

    std::vector<platform::Vector2> respawns;
    int offers = 0;
    // Kept, so that the very handlers subscribed are the ones taken off the static events.
    const platform::Handler<float, float> respawned([&](float x, float y) { respawns.push_back({x, y}); });
    const platform::Handler<> offerGone([&] { ++offers; });
    Tolvane::GameManager::OnCharacterRespawned += respawned;
    Tolvane::GameManager::OnRewardLoaded += offerGone;
    Tolvane::Characters::Character* runner = game->MainCharacter();
    for (int i = 0; i < 1200 && !runner->IsDead(); ++i) engine.RunFrame();
    ASSERT_TRUE(runner->IsDead());
    engine.RunFrame();

    const auto pressReturn = [&] {
        platform::input_test::Send(platform::input_test::KeyEvent("Return", true));
        engine.RunFrame();
        platform::input_test::Send(platform::input_test::KeyEvent("Return", false));
        for (int i = 0; i < 3; ++i) engine.RunFrame();
    };
    // The death brings the interstitial; once it is closed, the end page would offer the video.
    auto* service = engine.GetService<platform::LocalAdvertisingService>();
    ASSERT_NE(service->Showing(), nullptr);
    for (int i = 0; i < kSecond * 5 + 5; ++i) engine.RunFrame();
    pressReturn();
    ASSERT_EQ(service->Showing(), nullptr);
    EXPECT_TRUE(respawns.empty()) << "an interstitial gives nothing";

    rewarded->ShowAd();
    for (int i = 0; i < kSecond * 10 + 5; ++i) engine.RunFrame();
    pressReturn();
    Tolvane::GameManager::OnCharacterRespawned -= respawned;
    Tolvane::GameManager::OnRewardLoaded -= offerGone;

    ASSERT_EQ(respawns.size(), 1u);
    EXPECT_FALSE(runner->IsDead());
    EXPECT_NEAR(respawns[0].y, 2.56f, 1e-4f) << "2.56 above the floor piece";
    EXPECT_EQ(offers, 1);
    engine.Shutdown();
    ReadText::ShowAdsTest = false;
}

}  // namespace
