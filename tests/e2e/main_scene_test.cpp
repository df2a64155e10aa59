// The main scene played headless by ardo-run with a script, judged from its trace.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/scene_run.hpp"
#include "support/temp_dir.hpp"

namespace {

using Json = nlohmann::json;

// Enter starts the run from the start page once the loading cover has gone; Enter again on the end
// page after the pit runs again; the length of the run.
constexpr int kStartFrame = 240;
constexpr int kEnterFrame = 1000;
constexpr int kFrames = 1200;
// How far before the gap's edge the jump is pressed: the runner's jump clears the gap from there.
constexpr float kJumpLead = 0.9f;

using test::Trace;

int Play(const test::TempDir& dir, const std::string& name, const std::string& script, int frames, Trace& trace) {
    return test::PlayMainScene(dir, name, script, frames, trace);
}

/// The x where the ground before the gap ends, read from the authored scene.
float GapEdge() {
    std::ifstream in(std::string(ARDO_SOURCE_DIR) + "/assets/scenes/main.scene.json");
    const Json scene = Json::parse(in);
    for (const Json& o : scene["objects"]) {
        if (o["name"] != "Level") continue;
        float gapX = 0;
        for (const Json& piece : o["children"])
            if (piece["name"] == "Gap") gapX = piece["position"][0];
        float edge = -1e9f;
        for (const Json& piece : o["children"]) {
            if (piece.value("tag", "") != "Ground" || !piece.contains("components")) continue;
            const float right = piece["position"][0].get<float>() + piece["components"][0]["m_Size"][0].get<float>() / 2;
            if (right <= gapX && right > edge) edge = right;
        }
        return edge;
    }
    return 0;
}

/// The first frame the runner is within `kJumpLead` of the gap's edge, from a run without a jump.
int JumpFrame(const test::TempDir& dir) {
    Trace probe;
    if (Play(dir, "probe", "{\"frame\": " + std::to_string(kStartFrame) + ", \"key\": \"Return\"}\n", 900, probe) != 0)
        return -1;
    const float pressAt = GapEdge() - kJumpLead;
    for (const Json& score : probe.Of("GameManager.OnScoreChanged"))
        if (score["args"][0].get<float>() >= pressAt) return score["frame"];
    return -1;
}

class MainSceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = std::make_unique<test::TempDir>("e2e");
        jumpFrame = JumpFrame(*dir);
        std::ostringstream script;
        script << "{\"frame\": " << kStartFrame << ", \"key\": \"Return\"}\n"
               << "{\"frame\": " << jumpFrame << ", \"press\": \"Jump\"}\n"
               << "{\"frame\": " << jumpFrame + 1 << ", \"release\": \"Jump\"}\n"
               << "{\"frame\": " << kEnterFrame << ", \"key\": \"Return\"}\n";
        status = Play(*dir, "run", script.str(), kFrames, run);
    }
    static void TearDownTestSuite() { dir.reset(); }
    void SetUp() override {
        ASSERT_GT(jumpFrame, 0) << "the runner reaches the gap in a run without a jump";
        ASSERT_LT(jumpFrame, kEnterFrame - 200);
        ASSERT_EQ(status, 0);
    }

    static inline std::unique_ptr<test::TempDir> dir;
    static inline int jumpFrame = -1;
    static inline int status = -1;
    static inline Trace run;
};

TEST_F(MainSceneTest, TheRunnerWaitsForTheSecondCharacterThenRunsAndBuildsUp) {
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
    int landings = 0;
    for (const Json& l : run.Of("GroundCheck.OnGrounded", "ArdoFeet")) {
        const long long f = l["frame"];
        if (f > jumpFrame && f < jumpFrame + 90) ++landings;
    }
    EXPECT_EQ(landings, 1);
}

TEST_F(MainSceneTest, ThePitKillsOnceAndEnterBringsBothBack) {
    const auto deaths = run.Of("ArdoCharacter.OnDead", "Ardo");
    ASSERT_EQ(deaths.size(), 1u);
    const long long death = deaths[0]["frame"];
    EXPECT_GT(death, jumpFrame + 30) << "the jump cleared the gap; the pit is farther on";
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
        if (l["frame"].get<long long>() >= kEnterFrame && l["args"][0] == true) zibboRunsAgain = true;
    EXPECT_TRUE(zibboRunsAgain) << "the second character is back and opens the new run";
}

}  // namespace
