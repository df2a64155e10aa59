// The second character: trots, sprints, leaves, cannot die, and comes back for a new run.
#include "support/character_scene.hpp"

#include "platform/input/input.hpp"

namespace {

// Steps a character scene frame by frame and checks zibbo's speed, position and flags. The first
// test follows one run from StartGame through zibbo's exit to Reset, so its checks depend on that
// order. The second teleports zibbo instead of waiting for it to get there.
class ZibboTest : public test::CharacterScene {};

TEST_F(ZibboTest, OpensTheRunAndLeavesPastItsMark) {
    std::vector<bool> flags;
    game->StartGame();
    float trot = 0;
    int frames = 0;
    // Zibbo deactivating itself ends the loop; the 900-frame cap stops a zibbo that never leaves
    // from hanging the test, and the ActiveSelf check below then fails.
    while (zib->gameObject().ActiveSelf() && frames < 900) {
        Frames(1);
        ++frames;
        if (frames == 30) trot = zib->Rigidbody2D()->Velocity().x;
        if (frames < 60) {
            EXPECT_TRUE(game->isZibboIsMoving());
            EXPECT_NEAR(ardo->transform().Position().x, 2, 1e-3) << "the runner waits";
        }
    }
    // Sampled at frame 30: 0.75 * 5 = 3.75.
    EXPECT_FLOAT_EQ(trot, 3.75f) << "0.75 of the run speed while its measured speed is below it";
    EXPECT_FALSE(zib->gameObject().ActiveSelf());
    EXPECT_GT(zib->transform().Position().x, Tolvane::Characters::zibbo::LEAVE_AFTER_X);
    EXPECT_FALSE(game->isZibboIsMoving());
    Frames(10);
    EXPECT_GT(ardo->transform().Position().x, 2.5f) << "the runner goes once zibbo has gone";

    game->Reset();
    EXPECT_TRUE(zib->gameObject().ActiveSelf());
    EXPECT_TRUE(zib->transform().Position() == zib->InitialPosition());
    // Must be checked before the next frame, because Reset reactivates zibbo but leaves the flag
    // false until it steps.
    EXPECT_FALSE(game->isZibboIsMoving()) << "until zibbo's own next step";
    Frames(1);
    EXPECT_TRUE(game->isZibboIsMoving());
}

TEST_F(ZibboTest, SprintsRightOfItsMarkAndNeverDiesOrJumps) {
    game->StartGame();
    Frames(5);
    Teleport(&zib->gameObject(), {33, 1.2f, 0});
    Frames(3);
    // 1.5 * 5 = 7.5, less a small margin for rounding.
    EXPECT_GT(zib->Rigidbody2D()->Velocity().x, 1.5f * 5 - 1e-3) << "1.5 times the applied speed";

    zib->Die(true);
    zib->Die();
    EXPECT_FALSE(zib->IsDead());
    EXPECT_FALSE(zib->Skeleton()->IsActive());
    platform::Input::PressVirtualButton("Jump");
    Frames(1);
    platform::Input::ReleaseVirtualButton("Jump");
    EXPECT_LT(zib->Rigidbody2D()->Velocity().y, 1) << "it does not read the jump button";
    Teleport(&zib->gameObject(), {50, -2, 0});
    Frames(2);
    EXPECT_FALSE(zib->IsDead()) << "a fall does not kill it";
}

}  // namespace
