// Starting the advertising service from the advert fixture scene, the service reachable or not.
#include "ads/ads_initializer.hpp"

#include <gtest/gtest.h>

#include "ads/ads_network.hpp"
#include "support/ad_scene.hpp"
#include "support/set_fields.hpp"

namespace {

using Outcome = platform::LocalAdvertisingService::Outcome;
using test::AdScene;

// Each outcome runs in a fresh scene, because the service answers an initialization according to
// the outcome it was built with. `FailShowing` still expects the completion line: that outcome
// breaks shows, not the start. Only `FailLoading` stands for a service that can't be reached.
TEST(AdsInitializer, StartsTheServiceWithTheIdentifierForThisPlatformAndLogsTheOutcome) {
    struct Case {
        Outcome outcome;
        const char* line;
    } cases[] = {
        {Outcome::Deliver, "Advertising service initialization complete."},
        {Outcome::FailShowing, "Advertising service initialization complete."},
        {Outcome::FailLoading,
         "Advertising service initialization failed: InternalError - the local test service is set to be unreachable"},
    };
    for (const Case& c : cases) {
        AdScene scene({.outcome = c.outcome});
        ASSERT_TRUE(scene.Ready());
        auto* initializer = scene.Find<AdsInitializer>("Ads");
        EXPECT_EQ(initializer->GameId(), "5550001") << "the Android identifier off iOS";
        EXPECT_EQ(AdsNetwork::adsInstance, scene.Find<AdsNetwork>("Ads"));
        scene.Frames(3);
        // Exactly one line over three frames: the outcome is reported once, not every frame.
        EXPECT_EQ(scene.log.Count(c.line), 1u);
    }
}

TEST(AdsInitializer, AMissingGameIdentifierIsRefusedByTheService) {
    AdScene scene({});
    ASSERT_TRUE(scene.Ready());
    scene.Frames(1);
    scene.log.Clear();
    auto* initializer = scene.Find<AdsInitializer>("Ads");
    // The scene's own start has already run with a valid identifier and its lines are cleared, so
    // the single failure counted below can only come from this second, direct call.
    test::SetFields(*initializer, {{"_androidGameId", ""}});
    initializer->InitializeAds();
    scene.Frames(1);
    EXPECT_EQ(scene.log.Count("Advertising service initialization failed: InvalidArgument - no game identifier"), 1u);
}

}  // namespace
