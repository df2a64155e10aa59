// The main scene's pages played as a player would, headless: with the keyboard only, with touches only
// (the mouse is a touch), and through a loss of the window's focus. Judged from the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/scene_run.hpp"
#include "support/temp_dir.hpp"

namespace {

using Json = nlohmann::json;
using Names = std::vector<std::string>;

// The start page has opened by then (3 s of loading, the cover's fade, the page's slide).
constexpr int kStart = 240;

std::string Key(int frame, const std::string& key) {
    return "{\"frame\": " + std::to_string(frame) + ", \"key\": \"" + key + "\"}\n";
}
/// A tap at a pixel of the 1280 x 720 picture: down, and up two frames later.
std::string Tap(int frame, int x, int y) {
    return "{\"frame\": " + std::to_string(frame) + ", \"touch\": \"began\", \"x\": " + std::to_string(x) +
           ", \"y\": " + std::to_string(y) + "}\n{\"frame\": " + std::to_string(frame + 2) + ", \"touch\": \"ended\"}\n";
}
std::string Focus(int frame, bool on) {
    return "{\"frame\": " + std::to_string(frame) + ", \"focus\": " + (on ? "true" : "false") + "}\n";
}

long long FrameOf(const Json& line) { return line["frame"].get<long long>(); }

/// The frames in which `screen` raised `event` ("UIScreen.OnOpen": began to open).
std::vector<long long> Frames(const test::Trace& trace, const std::string& event, const std::string& screen) {
    std::vector<long long> out;
    for (const Json& l : trace.Of(event, screen)) out.push_back(FrameOf(l));
    return out;
}
std::vector<long long> Opens(const test::Trace& trace, const std::string& screen) {
    return Frames(trace, "UIScreen.OnOpen", screen);
}

/// Asked for in each of `frames`, the pause page opens once the in-game page has finished closing
/// (the chained page change), within half a second.
void ExpectPausedAt(const test::Trace& trace, const std::vector<long long>& frames) {
    const std::vector<long long> opens = Opens(trace, "PauseScreen");
    const std::vector<long long> closed = Frames(trace, "UIScreen.OnClosed", "InGameScreen");
    ASSERT_EQ(opens.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_GT(opens[i], frames[i]);
        EXPECT_LT(opens[i], frames[i] + 30);
        EXPECT_NE(std::find(closed.begin(), closed.end(), opens[i]), closed.end()) << "opens as the in-game page closes";
    }
}

int ScoresBetween(const test::Trace& trace, long long from, long long to) {
    int n = 0;
    for (const Json& l : trace.Of("GameManager.OnScoreChanged")) n += FrameOf(l) > from && FrameOf(l) < to;
    return n;
}

class PagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dir = std::make_unique<test::TempDir>("pages"); }
    static void TearDownTestSuite() { dir.reset(); }
    static inline std::unique_ptr<test::TempDir> dir;
};

TEST_F(PagesTest, TheKeyboardAloneStartsPausesResumesRestartsAndMutes) {
    test::Trace run;
    const std::string script = Key(kStart, "Return") + Key(400, "Escape") + Key(460, "Return") + Key(520, "Escape") +
                               Key(580, "Escape") + Key(1100, "Return") + Key(1150, "M");
    ASSERT_EQ(test::PlayMainScene(*dir, "keys", script, 1200, run), 0);
    EXPECT_EQ(run.ObjectsOf("UiButton.Click"), (Names{"Play", "Resume", "Restart"}))
        << "Enter presses the button each page puts the focus on";
    ExpectPausedAt(run, {400, 520});
    EXPECT_EQ(ScoresBetween(run, 401, 460), 0) << "nothing moves while paused";
    EXPECT_GT(ScoresBetween(run, 590, 640), 0) << "Escape on the pause page runs on";
    const auto deaths = run.Of("ArdoCharacter.OnDead");
    ASSERT_EQ(deaths.size(), 1u);
    const auto ends = Opens(run, "EndScreen");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_GT(ends[0], FrameOf(deaths[0]) + 60) << "the end page after the wait that follows the death";
    ASSERT_EQ(run.Of("GameManager.OnReset").size(), 1u);
    EXPECT_EQ(FrameOf(run.Of("GameManager.OnReset")[0]), 1100);
    const auto sound = run.Of("GameManager.OnAudioEnabled");
    ASSERT_FALSE(sound.empty());
    EXPECT_EQ(sound.back()["args"][0], false) << "M mutes";
}

TEST_F(PagesTest, TouchesAloneStartPauseResumeJumpAndRunAgain) {
    test::Trace run;
    // Play in the middle, the pause button at the top right, Resume on the pause page, the jump button
    // at the bottom right, "Run again" at the foot of the end page.
    const std::string script =
        Tap(kStart, 640, 335) + Tap(400, 1202, 78) + Tap(460, 640, 380) + Tap(520, 1132, 572) + Tap(1500, 640, 646);
    ASSERT_EQ(test::PlayMainScene(*dir, "touches", script, 1600, run), 0);
    EXPECT_EQ(run.ObjectsOf("UiButton.Click"), (Names{"Play", "PauseButton", "Resume", "Restart"}));
    ExpectPausedAt(run, {402});
    int landings = 0;
    for (const Json& l : run.Of("GroundCheck.OnGrounded", "ArdoFeet")) landings += FrameOf(l) > 520 && FrameOf(l) < 580;
    EXPECT_EQ(landings, 1) << "a tap on the jump button jumps, and the runner lands within a second";
    ASSERT_EQ(run.Of("GameManager.OnReset").size(), 1u);
    EXPECT_EQ(FrameOf(run.Of("GameManager.OnReset")[0]), 1502);
}

TEST_F(PagesTest, LosingTheFocusPausesAndOnlyThePlayerResumes) {
    test::Trace run;
    // Lost on the loading cover: no run to pause. Space runs from the start page as Enter does.
    const std::string script = Focus(100, false) + Focus(130, true) + Key(kStart, "Space") + Focus(380, false) +
                               Focus(420, true) + Key(600, "Return");
    ASSERT_EQ(test::PlayMainScene(*dir, "focus", script, 700, run), 0);
    ExpectPausedAt(run, {380});
    EXPECT_EQ(ScoresBetween(run, 381, 600), 0) << "the focus coming back resumes nothing";
    EXPECT_EQ(run.ObjectsOf("UiButton.Click"), (Names{"Play", "Resume"}));
    EXPECT_GT(ScoresBetween(run, 600, 700), 0);
}

TEST_F(PagesTest, TheEndPageOffersASecondChanceForCoinsAndItPutsTheRunnerBackOnItsPiece) {
    test::Trace run;
    // 150 coins from the script; the runner never jumps, so it dies at the start piece's gap. On the
    // end page Up moves the focus from "Run again" to "Continue", and Enter buys the second chance.
    const std::string script = "{\"frame\": 5, \"set\": \"GameManager.m_Coin\", \"value\": 150}\n" +
                               Key(kStart, "Return") + Key(700, "Up") + Key(705, "Return") + Key(710, "Return");
    ASSERT_EQ(test::PlayMainScene(*dir, "second-chance", script, 1000, run), 0);
    const auto ends = Frames(run, "UIScreen.OnOpened", "EndScreen");
    ASSERT_FALSE(ends.empty());
    EXPECT_LT(ends[0], 700) << "the end page is up before the keys";
    // The closing page still takes the second Enter: with 50 coins left it must buy nothing.
    EXPECT_EQ(run.ObjectsOf("UiButton.Click"), (Names{"Play", "Coin", "Coin"}));
    const auto respawns = run.Of("GameManager.RespawnCharacter");
    ASSERT_EQ(respawns.size(), 1u);
    EXPECT_EQ(FrameOf(respawns[0]), 705);
    EXPECT_FLOAT_EQ(respawns[0]["args"][0].get<float>(), 1.28f) << "right of the start piece at x 0";
    EXPECT_FLOAT_EQ(respawns[0]["args"][1].get<float>(), 2.56f);
    const auto coins = run.Of("GameManager.OnCoinChanged");
    ASSERT_FALSE(coins.empty());
    long long before = 150;
    for (const Json& l : coins)
        if (FrameOf(l) < 705) before = l["args"][0].get<long long>();
    const auto paid = std::find_if(coins.begin(), coins.end(), [](const Json& l) { return FrameOf(l) == 705; });
    ASSERT_NE(paid, coins.end());
    EXPECT_EQ((*paid)["args"][0].get<long long>(), before - 100);
    for (const Json& l : coins) EXPECT_GE(l["args"][0].get<long long>(), 0);
    EXPECT_TRUE(run.Of("GameManager.OnReset").empty()) << "a second chance keeps the run, score and all";
    EXPECT_GT(Opens(run, "InGameScreen").back(), 705) << "and goes back to the in-game page";
}

}  // namespace
