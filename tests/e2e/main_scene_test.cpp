// The main scene played headless by ardo-run with a script, judged from its trace.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

// Frames of the authored main scene: a jump press that clears the gap, and Enter after the pit.
constexpr int kJumpFrame = 546;
constexpr int kEnterFrame = 900;
constexpr int kFrames = 1100;

struct Trace {
    std::vector<Json> lines;

    std::vector<Json> Of(const std::string& event, const std::string& object = {}) const {
        std::vector<Json> out;
        for (const Json& l : lines)
            if (l["event"] == event && (object.empty() || l.value("object", "") == object)) out.push_back(l);
        return out;
    }
};

class MainSceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const auto dir = std::filesystem::temp_directory_path() / "ardo-e2e";
        std::filesystem::create_directories(dir);
        const std::string script = (dir / "run.jsonl").string();
        std::ofstream(script) << "{\"frame\": " << kJumpFrame << ", \"press\": \"Jump\"}\n"
                              << "{\"frame\": " << kJumpFrame + 1 << ", \"release\": \"Jump\"}\n"
                              << "{\"frame\": " << kEnterFrame << ", \"key\": \"Return\"}\n";
        const std::string trace = (dir / "trace.jsonl").string();
        const std::string command = std::string(ARDO_RUN_EXE) + " --headless --seed 1 --frames " +
                                    std::to_string(kFrames) + " --script " + script + " --trace " + trace +
                                    " --log " + (dir / "log.txt").string() + " > /dev/null 2>&1";
        status = std::system(command.c_str());
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) run.lines.push_back(Json::parse(line));
    }

    static inline int status = -1;
    static inline Trace run;
};

TEST_F(MainSceneTest, TheRunnerWaitsForTheSecondCharacterThenRunsAndBuildsUp) {
    ASSERT_EQ(status, 0);
    const auto gone = run.Of("GameManager.zibboIsMoving");
    ASSERT_FALSE(gone.empty());
    EXPECT_EQ(gone[0]["args"][0], false);
    const long long left = gone[0]["frame"];

    const auto scores = run.Of("GameManager.OnScoreChanged");
    ASSERT_GT(scores.size(), 20u);
    EXPECT_GT(scores[0]["frame"].get<long long>(), left) << "no score while zibbo runs";
    // The score is the runner's x: its growth per frame is the speed over 60.
    std::vector<float> speeds;
    for (std::size_t i = 1; i < scores.size(); ++i) {
        const long long frames = scores[i]["frame"].get<long long>() - scores[i - 1]["frame"].get<long long>();
        if (frames != 1) break;
        speeds.push_back((scores[i]["args"][0].get<float>() - scores[i - 1]["args"][0].get<float>()) * 60);
    }
    ASSERT_GT(speeds.size(), 10u);
    EXPECT_NEAR(speeds.front(), 5, 0.05) << "it starts at the run speed";
    EXPECT_GT(speeds.back(), speeds.front() + 0.1f) << "and builds up";
    for (float s : speeds) EXPECT_LT(s, 8.01f) << "never past the maximum";
}

TEST_F(MainSceneTest, AJumpLeavesTheGroundAndLandsOnce) {
    ASSERT_EQ(status, 0);
    int landings = 0;
    for (const Json& l : run.Of("GroundCheck.OnGrounded", "ArdoFeet")) {
        const long long f = l["frame"];
        if (f > kJumpFrame && f < kJumpFrame + 90) ++landings;
    }
    EXPECT_EQ(landings, 1);
}

TEST_F(MainSceneTest, ThePitKillsOnceAndEnterBringsBothBack) {
    ASSERT_EQ(status, 0);
    const auto deaths = run.Of("ArdoCharacter.OnDead", "Ardo");
    ASSERT_EQ(deaths.size(), 1u);
    const long long death = deaths[0]["frame"];
    EXPECT_GT(death, kJumpFrame + 30) << "the jump cleared the gap; the pit is farther on";
    const auto scores = run.Of("GameManager.OnScoreChanged");
    const Json* atDeath = nullptr;
    for (const Json& s : scores)
        if (s["frame"] == death) atDeath = &s;
    ASSERT_NE(atDeath, nullptr);
    EXPECT_EQ((*atDeath)["args"][2], (*atDeath)["args"][0]) << "the death's score is the last score";

    const auto resets = run.Of("GameManager.OnReset");
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0]["frame"], kEnterFrame);
    bool ragdollOff = false;
    for (const Json& l : run.Of("Skeleton.OnActiveChanged", "Ardo"))
        if (l["frame"] == kEnterFrame && l["args"][0] == false) ragdollOff = true;
    EXPECT_TRUE(ragdollOff) << "the runner is alive again";
    bool zibboRunsAgain = false;
    for (const Json& l : run.Of("GameManager.zibboIsMoving"))
        if (l["frame"].get<long long>() > kEnterFrame && l["args"][0] == true) zibboRunsAgain = true;
    EXPECT_TRUE(zibboRunsAgain) << "the second character is back and opens the new run";
}

}  // namespace
