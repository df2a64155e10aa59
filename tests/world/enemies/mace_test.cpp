// The mace: the maul test as the physics hands it the contact normals, the slam's dust, sound and trace,
// the squash, and its smile until the game controller resets it.
#include "world/world_scene.hpp"

#include "platform/anim/animator.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "world/enemies/mace.hpp"
#include "world/paths/path_follower.hpp"

namespace {

using Tolvane::Enemies::Mace;

// The characters are not spawned here: the loaded scene already holds them, and the tests find
// them by name. Mace and runner are put in place before StartGame, so that the first running frame
// sees the finished layout.
class MaceTest : public test::WorldScene {
protected:
    /// A mace travelling from `from` to `to` at 3 units per second (standing still when they are equal).
    Mace* SpawnMace(platform::Vector3 from, platform::Vector3 to) {
        platform::GameObject* root = Spawn("templates/world/mace.json", {0, 0, 0});
        // With the root at the origin the ends can be given in world coordinates. They are moved
        // before a frame runs, since the follower takes its place at the first point in its first
        // frame and then heads for the second.
        root->transform().Find("Top")->SetPosition(from);
        root->transform().Find("Bottom")->SetPosition(to);
        return root->GetComponentInChildren<Mace>();
    }
    test::Victim* Runner() const { return Find<test::Victim>("Runner"); }
};

// The contact normal points from what the mace touches towards the mace; the follower's velocity
// points against the mace's motion. Each case names what the two read in it.
struct Hit {
    const char* name;
    platform::Vector3 maceFrom, maceTo;
    platform::Vector3 runnerAt;
    platform::Vector2 runnerVelocity;
    // Zero keeps a runner placed in mid-air hanging there until the mace comes up to it.
    float runnerGravity;
    bool maul;
};

class MaceHitTest : public MaceTest, public ::testing::WithParamInterface<Hit> {};

TEST_P(MaceHitTest, SquashesAndSlamsOnlyOnAMaul) {
    const Hit& c = GetParam();
    Mace* mace = SpawnMace(c.maceFrom, c.maceTo);
    test::Victim* runner = Runner();
    Place(runner->gameObject(), c.runnerAt);
    // A y other than 1 tells setting from multiplying: a maul must leave y at exactly 0.8, where
    // scaling 2 by 0.8 would give 1.6. The mirrored x must come through unchanged.
    runner->transform().SetLocalScale({-1, 2, 1});
    auto* body = runner->GetComponent<platform::Rigidbody2D>();
    body->SetGravityScale(c.runnerGravity);
    body->SetVelocity(c.runnerVelocity);
    game->StartGame();
    // 240 frames are 4 s, in which a mace at 3 units per second covers up to 12 units, so a case
    // that misses the runner fails here instead of running on.
    ASSERT_TRUE(FramesUntil([&] { return runner->dies > 0; }, 240)) << "the mace reaches the runner";

    EXPECT_EQ(runner->bloodyDies, 1);
    if (c.maul) {
        EXPECT_EQ(runner->transform().LocalScale(), (platform::Vector3{-1, 0.8f, 1})) << "exactly the maul scale";
        EXPECT_EQ(Count("Dust"), 1);
    } else {
        EXPECT_EQ(runner->transform().LocalScale(), (platform::Vector3{-1, 2, 1}));
        EXPECT_EQ(Count("Dust"), 0);
    }
    Frames(1);
    EXPECT_EQ(mace->Animator()->CurrentState(), "Smile");
}

// Agreement of direction alone does not decide: in the four moving cases the normal and the
// measured velocity point the same way, yet the vertical pair mauls and the horizontal pair does
// not. The still cases are not symmetric either, so a runner from the left and one from the right
// need their own rows.
INSTANTIATE_TEST_SUITE_P(
    Normals, MaceHitTest,
    ::testing::Values(
        // Normal (0, 1), velocity y +3: a maul.
        Hit{"DroppingOntoTheRunner", {0, 4, 0}, {0, 0.3f, 0}, {0, 0.7f, 0}, {0, 0}, 1, true},
        // Normal (0, -1), velocity y -3: a maul.
        Hit{"RisingIntoTheRunnerAbove", {0, 1.2f, 0}, {0, 6, 0}, {0, 3, 0}, {0, 0}, 0, true},
        // Normal (-1, 0), velocity x -3: not one.
        Hit{"SwingingRightIntoTheRunner", {-4, 0.9f, 0}, {4, 0.9f, 0}, {0, 0.7f, 0}, {0, 0}, 1, false},
        // Normal (1, 0), velocity x +3: not one.
        Hit{"SwingingLeftIntoTheRunner", {4, 0.9f, 0}, {-4, 0.9f, 0}, {0, 0.7f, 0}, {0, 0}, 1, false},
        // Standing still, velocity 0: normal (0, -1) and (1, 0) maul, (-1, 0) does not.
        Hit{"StillAndLandedOn", {0, 2, 0}, {0, 2, 0}, {0, 4, 0}, {0, 0}, 1, true},
        Hit{"StillAndRunIntoFromTheLeft", {0, 0.9f, 0}, {0, 0.9f, 0}, {-3, 0.7f, 0}, {4, 0}, 1, true},
        Hit{"StillAndRunIntoFromTheRight", {0, 0.9f, 0}, {0, 0.9f, 0}, {3, 0.7f, 0}, {-4, 0}, 1, false}),
    [](const ::testing::TestParamInfo<Hit>& info) { return std::string(info.param.name); });

TEST_F(MaceTest, SlamsTheGroundWithDustSoundAndATraceLine) {
    Mace* mace = SpawnMace({6, 4, 0}, {6, 0.3f, 0});
    OpenTrace();
    game->StartGame();
    ASSERT_TRUE(FramesUntil([&] { return Count("Dust") > 0; }, 240));
    platform::GameObject* dust = Object("Dust");
    EXPECT_NEAR(dust->transform().Position().x, 6, 0.05f);
    EXPECT_NEAR(dust->transform().Position().y, 0, 0.05f) << "where the mace met the ground";
    EXPECT_FLOAT_EQ(dust->transform().Position().z, 0);
    EXPECT_FLOAT_EQ(dust->transform().Rotation(), 30) << "the dust template's own rotation";
    EXPECT_GT(mace->PathFollower()->Velocity().y, 0.5f) << "moving down reads as a positive velocity";
    auto* slam = Find<platform::AudioSource>("Slam");
    // This compares pointers, so it relies on the loader handing back the same object for the same
    // path.
    EXPECT_EQ(slam->Clip(), dynamic_cast<platform::AudioClip*>(loader->LoadAsset("sounds/step1.json")));
    EXPECT_TRUE(slam->IsPlaying());
    EXPECT_EQ(mace->Animator()->GetTrigger("Smile"), false) << "the ground is not killed";
    // 16 frames are about 0.267 s, one frame more than the 15 that make exactly 0.25 s.
    Frames(16);
    EXPECT_EQ(Count("Dust"), 0) << "gone after the dust's 0.25 s";
    const auto lines = TraceLines("Mace.Slam");
    ASSERT_EQ(lines.size(), 1u);
    // The 46 characters end with the "args" key, so the argument values are left out of the
    // comparison.
    EXPECT_EQ(lines[0].substr(0, 46), "\"event\": \"Mace.Slam\", \"object\": \"Mace\", \"args\"");
}

struct Harmless {
    const char* name;
    const char* object;
    bool dead;
    float touchingBelow;  // the mace's height once it rests on it
};

class MaceHarmlessTest : public MaceTest, public ::testing::WithParamInterface<Harmless> {};

TEST_P(MaceHarmlessTest, DropsOnItWithoutSlamSquashOrSmile) {
    const Harmless& c = GetParam();
    Mace* mace = SpawnMace({0, 4, 0}, {0, 0.75f, 0});  // stops short of the ground
    platform::GameObject* below = Object(c.object);
    Place(*below, {0, c.dead ? 0.7f : 0.2f, 0});
    // The death is given before the run, so the count of 1 checked at the end is this one; a kill
    // by the mace would make it 2.
    if (auto* victim = below->GetComponent<test::Victim>(); victim && c.dead) victim->Die();
    const platform::Vector3 scale = below->transform().LocalScale();
    game->StartGame();
    EXPECT_TRUE(FramesUntil([&] { return mace->transform().Position().y < c.touchingBelow; }, 120))
        << "it comes down onto it";
    Frames(5);
    EXPECT_EQ(Count("Dust"), 0);
    EXPECT_EQ(below->transform().LocalScale(), scale);
    // The pending trigger and the state are both read, so a smile is caught whether it is still
    // waiting or already showing.
    EXPECT_FALSE(mace->Animator()->GetTrigger("Smile"));
    EXPECT_EQ(mace->Animator()->CurrentState(), "Frown");
    if (auto* victim = below->GetComponent<test::Victim>()) {
        EXPECT_EQ(victim->dies, 1) << "no second death";
    }
}

INSTANTIATE_TEST_SUITE_P(Touches, MaceHarmlessTest,
                         ::testing::Values(Harmless{"ALoosePartTaggedPlayer", "Loose", false, 1.0f},
                                           Harmless{"ADeadCharacter", "Runner", true, 2.0f}),
                         [](const ::testing::TestParamInfo<Harmless>& info) { return std::string(info.param.name); });

TEST_F(MaceTest, ResetLetsTheFollowerGoAndStopsSmiling) {
    Mace* mace = SpawnMace({0, 4, 0}, {0, 0.3f, 0});
    game->StartGame();
    Frames(1);
    mace->Kill(*Find<test::Victim>("Stranger"));
    EXPECT_TRUE(mace->PathFollower()->Stopped());
    Frames(2);
    EXPECT_EQ(mace->Animator()->CurrentState(), "Smile");
    // A plain follower clears its stop in its next frame, so the two frames above have undone the
    // kill's. It is stopped again to give the reset something to release.
    mace->PathFollower()->SetStopped(true);
    game->Reset();
    // Read before another frame runs, so the release can come from the reset alone.
    EXPECT_FALSE(mace->PathFollower()->Stopped());
    Frames(2);
    EXPECT_EQ(mace->Animator()->CurrentState(), "Frown");

    // OnReset is static and outlives the mace: a subscription left behind would still be called at
    // the next reset, after its mace is gone.
    const std::size_t listeners = Tolvane::GameManager::OnReset.SubscriberCount();
    platform::Destroy(&mace->gameObject());
    Frames(1);
    EXPECT_EQ(Tolvane::GameManager::OnReset.SubscriberCount(), listeners - 1);
    game->Reset();  // nothing left to call
}

}  // namespace
