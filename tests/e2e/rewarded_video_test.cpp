// A rewarded video in the main scene: asked for, watched and closed, its end reaches the game
// controller through the scene's wiring, and keys pressed while the video is up never reach the
// game. Played through the run loop with the local test adverts. (The respawn it gives is shown on
// the second-chance fixture, in tests/ads/rewarded_ad_manager_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_types.hpp"
#include "platform/app/run_loop.hpp"
#include "platform/app/services.hpp"
#include "support/temp_dir.hpp"

namespace {

using Json = nlohmann::json;

// When the video is asked for: while the world is still frozen at start, so that no death (and no
// interstitial) can come before it.
constexpr int kAskFrame = 60;
constexpr int kVideoFrames = 600;  // the test service's 10 s rewarded video

/// The frames at which `event` was raised, playing the main scene headless with `ads` and `script`.
class RewardedRun {
public:
    RewardedRun(const test::TempDir& dir, const std::string& ads, const std::string& script, int frames) {
        platform::RunHooks hooks;
        hooks.registerTypes = &Tolvane::RegisterGameTypes;
        hooks.addServices = &platform::AddStandardServices;
        platform::RunOptions options;
        options.headless = true;
        options.frames = frames;
        options.ads = ads;
        options.scenePath = std::string(ARDO_SOURCE_DIR) + "/assets/scenes/main.scene.json";
        options.scriptPath = dir.Write(ads + ".jsonl", script);
        options.tracePath = dir / (ads + "-trace.jsonl");
        options.logDest = dir / (ads + ".log");
        std::ostringstream out, err;
        status = platform::RunScene(options, hooks, out, err);
        error = err.str();
        std::ifstream in(options.tracePath);
        for (std::string line; std::getline(in, line);) m_lines.push_back(Json::parse(line));
        std::ifstream logFile(options.logDest);
        for (std::string line; std::getline(logFile, line);) log.push_back(line);
    }

    std::vector<long long> FramesOf(const std::string& event) const {
        std::vector<long long> frames;
        for (const Json& l : m_lines)
            if (l["event"] == event) frames.push_back(l["frame"]);
        return frames;
    }

    int status = -1;
    std::string error;
    std::vector<std::string> log;

private:
    std::vector<Json> m_lines;
};

std::string Line(int frame, const std::string& what) {
    return "{\"frame\": " + std::to_string(frame) + ", " + what + "}\n";
}

TEST(RewardedVideo, AWatchedVideoReachesTheGameControllerAndKeysUnderItReachNothing) {
    const test::TempDir dir("rewarded-video");
    const int closeFrame = kAskFrame + kVideoFrames + 10;
    const RewardedRun run(dir, "show",
                          Line(kAskFrame, "\"call\": \"Ads/RewardedAdManager.ShowAd\"") +
                              Line(kAskFrame + 60, "\"key\": \"Return\"") +  // restart, were it not covered
                              Line(closeFrame, "\"key\": \"Return\""),       // the close button has the focus
                          closeFrame + 120);
    ASSERT_EQ(run.status, 0) << run.error;
    EXPECT_TRUE(run.FramesOf("GameManager.OnReset").empty()) << "the Return under the video restarted nothing";

    EXPECT_EQ(std::count(run.log.begin(), run.log.end(), "Rewarded Ad Unit Rewarded_Android ended: Completed"), 1);
    const auto closed = run.FramesOf("GameManager.OnRewardLoaded");
    ASSERT_EQ(closed.size(), 1u) << "the offer goes once the video has closed";
    EXPECT_GT(closed[0], closeFrame);
    EXPECT_LE(closed[0], closeFrame + 3);
}

TEST(RewardedVideo, AVideoThatCannotBeShownGivesNoSecondChanceAndTheGameGoesOn) {
    const test::TempDir dir("rewarded-video-fails");
    for (const char* ads : {"fail-show", "fail-load"}) {
        SCOPED_TRACE(ads);
        const RewardedRun run(dir, ads, Line(kAskFrame, "\"call\": \"Ads/RewardedAdManager.ShowAd\""), kAskFrame + 60);
        ASSERT_EQ(run.status, 0) << run.error;
        EXPECT_EQ(std::count(run.log.begin(), run.log.end(), "Showing Ad: Rewarded_Android"), 1);
        const auto closed = run.FramesOf("GameManager.OnRewardLoaded");
        ASSERT_EQ(closed.size(), 1u);
        EXPECT_LE(closed[0], kAskFrame + 2);
    }
}

}  // namespace
