// The main scene played headless by ardo-run with a script, judged from its trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace {

using Json = nlohmann::json;

// Enter after the death at the spikes past the first gap, and the length of the run.
constexpr int kEnterFrame = 900;
constexpr int kFrames = 1100;
// How far before the gap's edge the jump is pressed: the runner's jump clears the gap from there.
constexpr float kJumpLead = 0.9f;

struct Trace {
    std::vector<Json> lines;

    std::vector<Json> Of(const std::string& event, const std::string& object = {}) const {
        std::vector<Json> out;
        for (const Json& l : lines)
            if (l["event"] == event && (object.empty() || l.value("object", "") == object)) out.push_back(l);
        return out;
    }
};

/// Plays the main scene headless with `script`; the status, and the trace read back.
int Play(const test::TempDir& dir, const std::string& name, const std::string& script, int frames, Trace& trace,
         int seed = 1) {
    const std::string scriptPath = dir.Write(name + ".jsonl", script);
    const std::string tracePath = dir / (name + "-trace.jsonl");
    const std::string command = std::string(ARDO_RUN_EXE) + " --headless --seed " + std::to_string(seed) +
                                " --frames " + std::to_string(frames) +
                                " --script " + scriptPath + " --trace " + tracePath + " --log " + dir / (name + ".log") +
                                " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(tracePath);
    for (std::string line; std::getline(in, line);) trace.lines.push_back(Json::parse(line));
    return status;
}

/// The x where the ground before the first gap of the start piece ends, read from the authored piece.
float GapEdge() {
    const std::string assets = std::string(ARDO_SOURCE_DIR) + "/assets/";
    std::ifstream settingsFile(assets + "settings/terrain.json");
    const Json settings = Json::parse(settingsFile);
    std::ifstream pieceFile(assets + settings["m_StartBlocks"][0].get<std::string>());
    const Json piece = Json::parse(pieceFile);
    float gapX = 1e9f;
    for (const Json& o : piece["children"])
        if (o["name"] == "Pit") gapX = std::min(gapX, o["position"][0].get<float>());
    float edge = -1e9f;
    for (const Json& o : piece["children"]) {
        if (o.value("tag", "") != "Ground" || o["name"] != "Ground") continue;
        const float right = o["position"][0].get<float>() + o["components"][0]["m_Size"][0].get<float>() / 2;
        if (right <= gapX && right > edge) edge = right;
    }
    return edge;
}

/// The first frame the runner is within `kJumpLead` of the gap's edge, from a run without a jump.
int JumpFrame(const test::TempDir& dir) {
    Trace probe;
    if (Play(dir, "probe", "", 800, probe) != 0) return -1;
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
        script << "{\"frame\": " << jumpFrame << ", \"press\": \"Jump\"}\n"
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
    // The score is the runner's x: its growth per frame is the speed over 60, over the frames that
    // follow one another, up to the death (which raises the score it ended with once more).
    const auto deaths = run.Of("ArdoCharacter.OnDead", "Ardo");
    const long long death = deaths.empty() ? 1LL << 40 : deaths[0]["frame"].get<long long>();
    std::vector<float> speeds;
    for (std::size_t i = 1; i < scores.size(); ++i) {
        const long long frames = scores[i]["frame"].get<long long>() - scores[i - 1]["frame"].get<long long>();
        if (scores[i]["frame"].get<long long>() >= death) break;
        if (frames != 1) continue;
        speeds.push_back((scores[i]["args"][0].get<float>() - scores[i - 1]["args"][0].get<float>()) * 60);
    }
    ASSERT_GT(speeds.size(), 10u);
    EXPECT_NEAR(speeds.front(), 5, 0.05) << "it starts at the run speed";
    // The last frames may meet the hazard that kills; the top speed shows the build-up.
    EXPECT_GT(*std::max_element(speeds.begin(), speeds.end()), speeds.front() + 0.1f) << "and builds up";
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

TEST_F(MainSceneTest, TheSpikesPastTheGapKillOnceAndEnterBringsBothBack) {
    const auto deaths = run.Of("ArdoCharacter.OnDead", "Ardo");
    ASSERT_EQ(deaths.size(), 1u);
    const long long death = deaths[0]["frame"];
    EXPECT_EQ(run.Of("Spike.Kill").size(), 1u);
    EXPECT_GT(death, jumpFrame + 30) << "the jump cleared the gap; the spikes are farther on";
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

/// The pieces a run placed, terrain and background, as "event file x" in the order of placement.
std::vector<std::string> Placements(const Trace& trace) {
    std::vector<std::string> out;
    for (const Json& l : trace.lines) {
        const std::string event = l["event"];
        if (event.find("TerrainGenerator.Create") != 0) continue;
        out.push_back(event + " " + l["args"][0].get<std::string>() + " " + l["args"][1].dump());
    }
    return out;
}

TEST(MainSceneSeedTest, TheSameSeedPlaysTheSameTraceAndAnotherSeedBuildsAnotherWorld) {
    test::TempDir dir("e2e-seeds");
    Trace first, again, other;
    ASSERT_EQ(Play(dir, "first", "", 900, first, 7), 0);
    ASSERT_EQ(Play(dir, "again", "", 900, again, 7), 0);
    ASSERT_EQ(Play(dir, "other", "", 900, other, 8), 0);
    std::ifstream a(dir / "first-trace.jsonl"), b(dir / "again-trace.jsonl");
    const std::string firstText((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
    const std::string againText((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
    EXPECT_EQ(firstText, againText) << "byte for byte";
    const auto placed = Placements(first);
    ASSERT_GT(placed.size(), 20u) << "terrain and all three background layers";
    EXPECT_EQ(placed.front(), "TerrainGenerator.CreateBlock templates/pieces/start.json 0.0") << "the start piece at x 0";
    EXPECT_NE(placed, Placements(other));
}

}  // namespace
