// A run played through the run loop from a script, judged from its trace: coins, a death, the end of
// the run, and then either starting over or a second chance bought with coins the script set.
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
#include "support/probe.hpp"
#include "support/temp_dir.hpp"

namespace {

using Json = nlohmann::json;

struct Trace {
    std::vector<Json> lines;
    std::vector<std::string> log;

    std::vector<Json> Of(const std::string& event) const {
        std::vector<Json> out;
        for (const Json& l : lines)
            if (l["event"] == event) out.push_back(l);
        return out;
    }
};

// The runner waits for no second character; the run starts at frame 2.
const std::string kStart = R"({"frame": 1, "call": "GameManager.setZibboIsMoving", "arg": false}
{"frame": 2, "call": "GameManager.StartGame"}
)";

/// Plays the fixture scene of floor pieces with coins and then gaps, headless, with `script`.
Trace Play(const test::TempDir& dir, const std::string& name, const std::string& script, int frames) {
    platform::RunHooks hooks;
    hooks.registerTypes = [] {
        Tolvane::RegisterGameTypes();
        test::RegisterTestTypes();
    };
    hooks.addServices = &platform::AddStandardServices;
    platform::RunOptions options;
    options.headless = true;
    options.frames = frames;
    options.seed = 1;
    options.scenePath = std::string(ARDO_SOURCE_DIR) + "/tests/fixtures/scenes/second_chance.scene.json";
    options.scriptPath = dir.Write(name + ".jsonl", script);
    options.tracePath = dir / (name + "-trace.jsonl");
    options.logDest = dir / (name + ".log");
    std::ostringstream out, err;
    Trace trace;
    const int status = platform::RunScene(options, hooks, out, err);
    EXPECT_EQ(status, 0) << err.str();
    std::ifstream in(options.tracePath);
    for (std::string line; std::getline(in, line);) trace.lines.push_back(Json::parse(line));
    std::ifstream log(options.logDest);
    for (std::string line; std::getline(log, line);) trace.log.push_back(line);
    return trace;
}

/// The frame of the only line of `event`, or of its first; -1 when there is none.
long long FrameOf(const std::vector<Json>& lines, std::size_t index = 0) {
    return index < lines.size() ? lines[index]["frame"].get<long long>() : -1;
}

class SecondChanceTest : public ::testing::Test {
protected:
    static constexpr float kPieceWidth = 10;  // every piece of the fixture's settings
    test::TempDir dir{"second-chance"};
};

TEST_F(SecondChanceTest, TheRunEndsAfterItsDeathAndARestartStartsOver) {
    // The scene's end page would stop the run and its restart button reset and start it.
    const Trace t = Play(dir, "restart", kStart + R"({"frame": 280, "call": "GameManager.StopGame"}
{"frame": 400, "call": "GameManager.Reset"}
{"frame": 400, "call": "GameManager.StartGame"}
)", 600);
    const auto deaths = t.Of("ArdoCharacter.OnDead");
    ASSERT_EQ(deaths.size(), 1u) << "the gap of the third piece";
    const long long death = FrameOf(deaths);
    ASSERT_LT(death, 280);

    const auto coins = t.Of("GameManager.OnCoinChanged");
    ASSERT_GE(coins.size(), 3u);
    EXPECT_EQ(coins[1]["args"][0], 1);
    EXPECT_EQ(coins[2]["args"][0], 2);
    EXPECT_LT(FrameOf(coins, 2), death) << "both coins of the floor pieces before the gap";

    const auto ads = t.Of("GameManager.RequestInterstitial");
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(FrameOf(ads), death) << "the advert is asked for at the death";
    // The advert component on the controller's object takes the request ("Showing Ad: ...", or "not
    // showing" while the remote switch is off, as in a headless run without it).
    EXPECT_EQ(std::count_if(t.log.begin(), t.log.end(),
                            [](const std::string& l) { return l.ends_with("howing Ad: Interstitial_Android"); }),
              1);
    const auto ends = t.Of("GameManager.OnEnd");
    const auto gameEnds = t.Of("GameManager.OnGameEnd");
    ASSERT_EQ(ends.size(), 1u);
    ASSERT_EQ(gameEnds.size(), 1u);
    EXPECT_NEAR(ends[0]["realtime"].get<double>() - deaths[0]["realtime"].get<double>(), 1.2, 1.0 / 60 + 1e-4)
        << "1.2 s of real time, while the run is stopped";
    EXPECT_LT(ends[0]["time"].get<double>() - deaths[0]["time"].get<double>(), 0.3) << "the game's clock stood still";
    EXPECT_EQ(FrameOf(gameEnds), FrameOf(ends));
    float deathScore = 0;
    for (const Json& s : t.Of("GameManager.OnScoreChanged"))
        if (s["frame"] == death) deathScore = s["args"][0];
    EXPECT_GT(deathScore, 2 * kPieceWidth);
    EXPECT_EQ(ends[0]["args"][0].get<float>(), deathScore) << "the distance of the run";
    EXPECT_EQ(gameEnds[0]["args"][0], 2) << "and the coins";

    const auto resets = t.Of("GameManager.OnReset");
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(FrameOf(resets), 400);
    std::vector<Json> later;
    for (const Json& s : t.Of("GameManager.OnScoreChanged"))
        if (s["frame"].get<long long>() > 400) later.push_back(s);
    ASSERT_FALSE(later.empty()) << "the new run scores";
    EXPECT_LT(later[0]["args"][0].get<float>(), kPieceWidth) << "from the start again";
    EXPECT_EQ(later[0]["args"][1].get<float>(), deathScore) << "with the best";
    EXPECT_EQ(later[0]["args"][2].get<float>(), deathScore) << "and the last score kept";
    EXPECT_EQ(coins.back()["args"][0], 3) << "coins are kept over a restart and the first piece's is collected again";
}

TEST_F(SecondChanceTest, ScriptedCoinsBuyASecondChanceOnThePieceOfTheDeathWithTheScoreKept) {
    const Trace t = Play(dir, "second-chance", kStart + R"({"frame": 5, "set": "GameManager.m_Coin", "value": 150}
{"frame": 280, "call": "GameManager.StopGame"}
{"frame": 360, "call": "GameManager.useCoinsForRespawn"}
{"frame": 360, "call": "GameManager.ResumeGame"}
{"frame": 361, "call": "GameManager.useCoinsForRespawn"}
)", 800);
    const auto deaths = t.Of("ArdoCharacter.OnDead");
    ASSERT_GE(deaths.size(), 1u);
    const long long death = FrameOf(deaths);
    float deathScore = 0;
    for (const Json& s : t.Of("GameManager.OnScoreChanged"))
        if (s["frame"] == death) deathScore = s["args"][0];
    const auto gameEnds = t.Of("GameManager.OnGameEnd");
    ASSERT_GE(gameEnds.size(), 1u);
    EXPECT_EQ(gameEnds[0]["args"][0], 152) << "the 150 set by the script and the two collected";

    // The piece the runner died over, from the pieces the generator placed.
    float pieceX = -1;
    for (const Json& b : t.Of("TerrainGenerator.CreateBlock")) {
        const float x = b["args"][1];
        if (x <= deathScore && deathScore < x + kPieceWidth) pieceX = x;
    }
    ASSERT_GE(pieceX, 0);
    const auto respawns = t.Of("GameManager.RespawnCharacter");
    ASSERT_EQ(respawns.size(), 1u) << "the second tap, with 52 coins, buys nothing";
    EXPECT_EQ(FrameOf(respawns), 360);
    EXPECT_FLOAT_EQ(respawns[0]["args"][0].get<float>(), pieceX + 1.28f);
    EXPECT_FLOAT_EQ(respawns[0]["args"][1].get<float>(), 2.56f);

    std::vector<Json> coinsAfter;
    for (const Json& c : t.Of("GameManager.OnCoinChanged"))
        if (c["frame"].get<long long>() >= 360) coinsAfter.push_back(c);
    ASSERT_EQ(coinsAfter.size(), 1u);
    EXPECT_EQ(coinsAfter[0]["args"][0], 52);
    EXPECT_TRUE(t.Of("GameManager.OnReset").empty()) << "a second chance is not a restart";

    bool alive = false, landed = false;
    for (const Json& l : t.Of("Skeleton.OnActiveChanged"))
        if (l["frame"] == 360 && l["args"][0] == false) alive = true;
    for (const Json& l : t.Of("GroundCheck.OnGrounded")) {
        const long long f = l["frame"];
        if (f > 360 && f < 420) landed = true;
    }
    EXPECT_TRUE(alive) << "the ragdoll is off: it lives again";
    EXPECT_TRUE(landed) << "and lands on its piece";

    // The score goes on from the death: nothing lower is announced, and the next death (the same gap)
    // ends a run at least as long.
    for (const Json& s : t.Of("GameManager.OnScoreChanged")) {
        if (s["frame"].get<long long>() >= 360) {
            EXPECT_GE(s["args"][0].get<float>(), deathScore) << s.dump();
        }
    }
    ASSERT_EQ(deaths.size(), 2u);
    const auto ends = t.Of("GameManager.OnEnd");
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_GE(ends[1]["args"][0].get<float>(), deathScore);
    EXPECT_EQ(gameEnds.back()["args"][0], 52);
}

}  // namespace
