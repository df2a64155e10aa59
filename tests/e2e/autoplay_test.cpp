// The autoplay bot plays the main scene's whole loop by the keyboard: it starts a run from the start
// page and, after each death, the next one from the end page. A runner that can barely jump makes
// the deaths come quickly.
#include <gtest/gtest.h>

#include <string>

#include "support/scene_run.hpp"
#include "support/temp_dir.hpp"

namespace {

TEST(AutoplayTest, StartsARunFromTheStartPageAndTheNextFromEachEndPage) {
    const test::TempDir dir("autoplay");
    test::Trace run;
    const std::string script = R"({"frame": 1, "set": "Ardo/ArdoCharacter.m_JumpStrength", "value": 1})" "\n";
    ASSERT_EQ(test::PlayMainScene(dir, "loop", script, 2400, run, "--autoplay"), 0);
    const auto clicks = run.ObjectsOf("UiButton.Click");
    ASSERT_FALSE(clicks.empty());
    EXPECT_EQ(clicks.front(), "TapToRun") << "the start page's button, by Return";
    const auto deaths = run.Of("ArdoCharacter.OnDead");
    const auto ends = run.Of("UIScreen.OnOpen", "EndScreen");
    const auto resets = run.Of("GameManager.OnReset");
    ASSERT_GE(deaths.size(), 3u) << "a runner that cannot jump dies at the first pit, again and again";
    ASSERT_GE(resets.size(), 2u);
    // Every new run comes from an end page that opened after a death.
    for (const auto& reset : resets) {
        const long long at = reset["frame"].get<long long>();
        bool ended = false;
        for (const auto& end : ends) ended = ended || end["frame"].get<long long>() < at;
        EXPECT_TRUE(ended) << "a run again at frame " << at << " with no end page before it";
    }
    EXPECT_GE(resets.size() + 1, ends.size()) << "no end page is left waiting for long";
}

}  // namespace
