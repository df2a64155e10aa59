// What all hazards share: who counts as a victim, which of them kill the dead again, and the kill
// written into the trace.
#include "world/world_scene.hpp"

#include "world/enemies/enemy.hpp"

namespace {

// Describes one meeting of the runner with a hazard, living or already dead, and what must come of
// it. The test puts the runner on or above the hazard, lets the game run, and compares the added
// calls of Die with the kill lines in the trace. Saw and water call Die on a dead runner again,
// spike and mace do not, and water alone kills without blood.
struct Touch {
    const char* hazard;   // fixture template under templates/world/
    platform::Vector3 at; // where it stands
    platform::Vector3 runnerFrom;
    bool alreadyDead;
    int dieCalls;         // calls of Die the touch adds
    bool blood;
};

class EnemyTest : public test::WorldScene, public ::testing::WithParamInterface<Touch> {};

TEST_P(EnemyTest, KillsTheRunnerOnlyAsItsOwnRuleSays) {
    const Touch& c = GetParam();
    platform::GameObject* hazard = Spawn(std::string("templates/world/") + c.hazard + ".json", c.at);
    auto* runner = Find<test::Victim>("Runner");
    Place(runner->gameObject(), c.runnerFrom);
    if (c.alreadyDead) runner->Die();
    // Taken after the Die above, so that the test's own call is not counted as the hazard's.
    const int before = runner->dies;
    OpenTrace();
    game->StartGame();
    Frames(120);

    EXPECT_EQ(runner->dies - before, c.dieCalls) << "one touch, however long it lasts";
    // This is a total, not a difference: the test's own Die counts as bloodless and adds nothing
    // here.
    EXPECT_EQ(runner->bloodyDies, c.blood ? c.dieCalls : 0);
    EXPECT_TRUE(runner->IsDead());
    // The name comes from the object that carries the Enemy component, which may lie below the
    // spawned root.
    const std::string name = hazard->GetComponentInChildren<Tolvane::Enemies::Enemy>()->gameObject().Name();
    const std::string kill =
        "\"event\": \"" + name + ".Kill\", \"object\": \"" + name + "\", \"args\": [\"Runner\"]}";
    // Builds as many copies of the line as kills are expected, so 0 demands an empty trace and 1
    // exactly one line with this text.
    EXPECT_EQ(TraceLines(name + ".Kill"), std::vector<std::string>(static_cast<std::size_t>(c.dieCalls), kill));
}

INSTANTIATE_TEST_SUITE_P(
    Hazards, EnemyTest,
    ::testing::Values(Touch{"saw", {0, 0.5f, 0}, {0, 2.5f, 0}, false, 1, true},
                      Touch{"saw", {0, 0.5f, 0}, {0, 2.5f, 0}, true, 1, true},  // the saw kills the dead again
                      Touch{"spike", {0, 0.2f, 0}, {0, 2.5f, 0}, false, 1, true},
                      Touch{"spike", {0, 0.2f, 0}, {0, 2.5f, 0}, true, 0, false},
                      Touch{"water", {0, 0.5f, 0}, {0, 2.5f, 0}, false, 1, false},
                      Touch{"water", {0, 0.5f, 0}, {0, 2.5f, 0}, true, 1, false},
                      Touch{"mace", {0, 0, 0}, {0, 0.7f, 0}, false, 1, true},
                      Touch{"mace", {0, 0, 0}, {0, 0.7f, 0}, true, 0, false}),
    [](const ::testing::TestParamInfo<Touch>& info) {
        return std::string(info.param.hazard) + (info.param.alreadyDead ? "TouchingTheDead" : "TouchingTheLiving");
    });

class EnemyScene : public test::WorldScene {};

TEST_F(EnemyScene, ABodyWithoutACharacterIsNoVictim) {
    for (const char* hazard : {"saw", "spike", "water"}) {
        Spawn(std::string("templates/world/") + hazard + ".json", {0, 0.5f, 0});
    }
    Place(*Object("Loose"), {0, 2.5f, 0});  // tagged "Player", but only a loose body part
    OpenTrace();
    game->StartGame();
    Frames(120);
    // Without this check the empty traces below could simply mean that the body never reached the
    // hazards.
    EXPECT_LT(Object("Loose")->transform().Position().y, 1.5f) << "it did land on them";
    for (const char* kill : {"Saw.Kill", "Spike.Kill", "Water.Kill"}) EXPECT_TRUE(TraceLines(kill).empty()) << kill;
}

}  // namespace
