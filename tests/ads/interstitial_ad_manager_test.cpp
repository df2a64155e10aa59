// The interstitial component against the local advertising service, delivering and failing.
#include "ads/interstitial_ad_manager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/read_text.hpp"
#include "game/game_types.hpp"
#include "platform/advert/local_advertising_service.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "support/log_capture.hpp"
#include "support/set_fields.hpp"

namespace {

using Outcome = platform::LocalAdvertisingService::Outcome;

// One scene with a single interstitial manager, and a local advertising service only when an
// outcome is given. No `ReadText` component runs here, so the static switch it would normally
// drive is set by hand before anything wakes.
struct AdScene {
    // `std::nullopt` adds no service and leaves `service` null, so a test that passes it must not
    // go through that pointer.
    explicit AdScene(std::optional<Outcome> outcome) {
        Tolvane::RegisterGameTypes();
        ReadText::ShowAdsTest = true;
        if (outcome)
            service = &engine.AddService(std::make_unique<platform::LocalAdvertisingService>(
                platform::LocalAdvertisingService::Settings{.outcome = *outcome}));
        // As a scene loads: the fields are set before the component wakes and chooses its ad unit.
        engine.GetScene().BeginBatch();
        manager = engine.GetScene().CreateObject("GameManager")->AddComponent<InterstitialAdManager>();
        test::SetFields(*manager, {{"_androidAdUnitId", "Interstitial_Android"}, {"_iOsAdUnitId", "Interstitial_iOS"}});
        // Ends the batch only after both unit identifiers are in place; waking earlier would make
        // the component choose from unset fields.
        engine.GetScene().EndBatch();
    }
    // Shuts the engine down while the log and the other members still exist. `ShowAdsTest` is
    // static and outlives the scene, so it is put back to false for whichever test runs next.
    ~AdScene() {
        engine.Shutdown();
        ReadText::ShowAdsTest = false;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame();
    }

    // Declared before the engine, so it is destroyed after it and is still there for lines written
    // during shutdown.
    test::LogCapture log;
    platform::Engine engine{platform::Clock::Fixed(1.0 / 60)};
    // Owned by the engine; null in a run without a service.
    platform::LocalAdvertisingService* service = nullptr;
    InterstitialAdManager* manager = nullptr;
};

// Must equal the `_androidAdUnitId` that `AdScene` sets, since the expected log lines are built
// from it.
const std::string kUnit = "Interstitial_Android";

TEST(InterstitialAdManager, LoadsAtStartAndShowsThenLoadsTheNext) {
    struct Case {
        const char* name;
        Outcome outcome;
        // Compared as a whole list, so an extra, missing or reordered line fails the case.
        std::vector<std::string> afterStart;  // the log once the first load has been answered
        // The two request lines come first in every case: `ShowAd` asks for the next load in the
        // same call, without waiting for the show to be answered.
        std::vector<std::string> afterShow;   // what a show adds, once answered
    } cases[] = {
        {"delivering", Outcome::Deliver, {"Loading Ad: " + kUnit}, {"Showing Ad: " + kUnit, "Loading Ad: " + kUnit}},
        {"unreachable",
         Outcome::FailLoading,
         {"Loading Ad: " + kUnit,
          "Error loading Ad Unit: " + kUnit + " - Timeout - the local test service is set to be unreachable"},
         {"Showing Ad: " + kUnit, "Loading Ad: " + kUnit,
          "Error showing Ad Unit " + kUnit + ": NotReady - no advert of this unit is loaded",
          "Error loading Ad Unit: " + kUnit + " - Timeout - the local test service is set to be unreachable"}},
        {"failing to show",
         Outcome::FailShowing,
         {"Loading Ad: " + kUnit},
         {"Showing Ad: " + kUnit, "Loading Ad: " + kUnit,
          "Error showing Ad Unit " + kUnit + ": VideoPlayerError - the local test service is set to fail every show"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdScene scene(c.outcome);
        scene.Frames(3);
        EXPECT_EQ(InterstitialAdManager::adsManager, scene.manager);
        EXPECT_EQ(scene.log.Lines(), c.afterStart);
        // Drops the start-up lines so that `afterShow` holds only what the show adds.
        scene.log.Clear();
        scene.manager->ShowAd();
        scene.Frames(2);
        EXPECT_EQ(scene.log.Lines(), c.afterShow);
        // Compares two booleans, so it also checks the failing cases: an advert must be on screen
        // when delivering and none in the other two.
        EXPECT_EQ(scene.service->Showing() != nullptr, c.outcome == Outcome::Deliver);
        // A ready advert is used up by its show; the load that follows makes the next one ready.
        EXPECT_EQ(scene.service->IsReady(kUnit), c.outcome != Outcome::FailLoading);
    }
}

// Both calls happen between frames, so all four request lines are logged before any answer
// arrives. The first show takes the screen and the second is answered with `AlreadyShowing`, which
// is why one error line follows and not two.
TEST(InterstitialAdManager, TwoShowsInARowEachAskAndEachLoadAgain) {
    AdScene scene(Outcome::Deliver);
    scene.Frames(2);
    scene.log.Clear();
    scene.manager->ShowAd();
    scene.manager->ShowAd();
    scene.Frames(2);
    EXPECT_EQ(scene.log.Lines(), (std::vector<std::string>{
                                     "Showing Ad: " + kUnit, "Loading Ad: " + kUnit, "Showing Ad: " + kUnit,
                                     "Loading Ad: " + kUnit,
                                     "Error showing Ad Unit " + kUnit + ": AlreadyShowing - another advert is on screen"}));
}

TEST(InterstitialAdManager, TheRemoteSwitchTurnsShowsOffAndKeepsTheLoadedAdvert) {
    AdScene scene(Outcome::Deliver);
    scene.Frames(2);
    scene.log.Clear();
    // Switched off only after the advert has loaded, so the test can tell a show that is skipped
    // from one that had nothing to show.
    ReadText::ShowAdsTest = false;
    scene.manager->ShowAd();
    scene.Frames(2);
    // The single line also proves that no new load is asked for: the skipped show used nothing up.
    EXPECT_EQ(scene.log.Lines(), std::vector<std::string>{"Ads are switched off; not showing Ad: " + kUnit});
    EXPECT_EQ(scene.service->Showing(), nullptr);
    EXPECT_TRUE(scene.service->IsReady(kUnit));
}

TEST(InterstitialAdManager, WithoutAServiceEveryRequestFailsAndTheGameGoesOn) {
    AdScene scene(std::nullopt);
    scene.Frames(1);
    scene.manager->ShowAd();
    scene.Frames(1);
    // Two failures: the load asked for at start and the one that `ShowAd` asks for after its show.
    // Only the prefix is matched, so the wording of the reason is left open.
    EXPECT_EQ(scene.log.CountStartingWith("Error loading Ad Unit: " + kUnit + " - InitializeFailed - "), 2u);
    EXPECT_EQ(scene.log.Count("Error showing Ad Unit " + kUnit +
                              ": NotInitialized - no advertising service in this run"),
              1u);
}

TEST(InterstitialAdManager, AnAnswerForADestroyedComponentIsDropped) {
    AdScene scene(Outcome::FailLoading);
    // Start asks for a load in the first frame, the object goes at that frame's end, and the answer
    // comes at the start of the next.
    scene.engine.SetFrameStartHook([&] {
        // The frame-count check limits this to the first frame; without it the hook would use
        // `manager` again in later frames, after its object is gone.
        if (platform::Time::FrameCount() == 0) platform::Destroy(&scene.manager->gameObject());
    });
    scene.Frames(3);
    EXPECT_EQ(scene.log.CountStartingWith("Loading Ad: "), 1u);
    EXPECT_EQ(scene.log.CountStartingWith("Error loading"), 0u);
    // The static pointer must be cleared along with the component, or later callers would reach a
    // destroyed manager.
    EXPECT_EQ(InterstitialAdManager::adsManager, nullptr);
}

}  // namespace
