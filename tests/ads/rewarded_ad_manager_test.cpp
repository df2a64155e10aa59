// The rewarded video in the advert fixture scene: what its end raises, watched, skipped, switched off
// or failed, through the scene's wiring.
#include "ads/rewarded_ad_manager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/read_text.hpp"
#include "support/ad_scene.hpp"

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
