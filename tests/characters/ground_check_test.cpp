// The ground sensor: three rays from the middle of the collider, ground by layer and tag, one landing.
#include "support/character_scene.hpp"

namespace {

// Adds a landing counter to the character scene. The sensor belongs to the runner, so the listener
// goes on after the base has built the scene and comes off before the base takes it down.
class GroundCheckTest : public test::CharacterScene {
protected:
    void SetUp() override {
        CharacterScene::SetUp();
        sensor = ardo->GroundCheck();
        sensor->OnGrounded.Subscribe(listener);
    }
    void TearDown() override {
        sensor->OnGrounded.Unsubscribe(listener);
        CharacterScene::TearDown();
    }
    Tolvane::Utilities::GroundCheck* sensor = nullptr;
    int landings = 0;
    // Starts as true, so a false afterwards proves that the listener ran while the sensor still
    // held its old answer.
    bool groundedSeen = true;
    Tolvane::Utilities::GroundCheck::GroundedHandler listener{[this] {
        ++landings;
        groundedSeen = sensor->IsGrounded();
    }};
};

TEST_F(GroundCheckTest, FindsGroundInTheFirstFrameEvenBeforeTheRunAndListenersSeeTheOldValue) {
    Frames(1);
    EXPECT_TRUE(sensor->IsGrounded());
    EXPECT_EQ(landings, 1);
    EXPECT_FALSE(groundedSeen);
    Frames(30);
    EXPECT_EQ(landings, 1) << "standing raises nothing more";
}

TEST_F(GroundCheckTest, GroundIsALayerAndATagAndOneEdgeIsEnough) {
    platform::Time::SetTimeScale(0);  // the sensor runs while frozen; the runner stays where it is put
    // The ground runs from about -10 to 40. At 40.3 one edge still reaches it, at 40.5 none does,
    // so the outer rays lie between 0.3 and 0.5 from the middle. Grounded and ungrounded places
    // alternate, so the answer has to change both ways.
    struct Case {
        float x;
        bool grounded;
        const char* where;
    } cases[] = {
        {39.9f, true, "the left edge alone over the end of the ground"},
        {40.3f, true, "the centre past the end, the left edge still over it"},
        {40.5f, false, "all three rays over the pit"},
        {-10.2f, true, "the right edge alone over the start"},
        {200, false, "on the Ground layer without the Ground tag"},
        {300, false, "with the Ground tag on another layer"},
        {20, true, "in the middle of the ground"},
    };
    for (const Case& c : cases) {
        Teleport(&ardo->gameObject(), {c.x, 1.2f, 0});
        Frames(1);
        EXPECT_EQ(sensor->IsGrounded(), c.grounded) << c.where;
    }
}

TEST_F(GroundCheckTest, EachLandingRaisesOnce) {
    Frames(1);
    // The first frame already counts as a landing, so the counter is cleared once that has passed.
    landings = 0;
    game->StartGame();
    game->setZibboIsMoving(false);
    for (int jump = 0; jump < 2; ++jump) {
        // The drops start at x 10 and 15. In 90 frames, at no more than 8 units a second, the
        // runner covers at most 12 units and ends by 27, well before the pit, so a fall cannot
        // spoil the count.
        Teleport(&ardo->gameObject(), {10.0f + 5 * jump, 3, 0});
        for (int i = 0; i < 90; ++i) Frames(1);
    }
    EXPECT_EQ(landings, 2);
}

}  // namespace
