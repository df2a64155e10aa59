// The autoplay bot jumps before the ground ends and not while there is ground ahead, sees only what
// the camera shows, and presses no sooner than its reaction time after it could have seen.
#include "game/auto_player.hpp"

#include "platform/render/camera.hpp"
#include "support/character_scene.hpp"

namespace {

class AutoPlayerTest : public test::CharacterScene {
protected:
    struct Jump {
        float seenX = -1;     // the runner's x when the ground's end first came into view
        float takeOffX = -1;  // and when it left the ground
    };

    /// Runs at the end of the ground (x 40) from x 20 with the camera's view narrowed to `viewSize`.
    Jump RunToTheEdge(float reactionTime, float viewSize) {
        auto* bot = engine->GetScene().CreateObject("Bot")->AddComponent<Tolvane::AutoPlayer>();
        bot->m_ReactionTime = reactionTime;
        platform::Camera* camera = platform::Camera::Main();
        camera->SetOrthographicSize(viewSize);
        StartWithoutZibbo();
        Teleport(&ardo->gameObject(), {20, 1.2f, 0});
        Jump jump;
        for (int i = 0; i < 240 && ardo->transform().Position().x < 41; ++i) {
            Frames(1);
            const platform::Vector3 p = ardo->transform().Position();
            const float viewRight = camera->transform().Position().x + camera->OrthographicSize() * camera->Aspect();
            if (jump.seenX < 0 && viewRight >= 40) jump.seenX = p.x;
            if (jump.takeOffX < 0 && body->Velocity().y > 5) jump.takeOffX = p.x;
            if (p.x < 37) highestBeforeEdge = std::max(highestBeforeEdge, p.y);
        }
        return jump;
    }

    float highestBeforeEdge = 0;
};

TEST_F(AutoPlayerTest, JumpsAtTheEdgeOfTheGroundOnly) {
    const Jump jump = RunToTheEdge(0.15f, 6);
    EXPECT_LT(highestBeforeEdge, 1.3f) << "no jump while the ground goes on";
    EXPECT_GT(jump.takeOffX, 37) << "it jumps near the edge";
    EXPECT_LT(jump.takeOffX, 40.35f) << "and while its feet still touch the ground";
}

TEST_F(AutoPlayerTest, PressesAReactionTimeAfterTheEdgeComesIntoView) {
    // A view so narrow that the edge shows late: the press waits for the reaction time after that.
    // Slow enough, the runner is over the edge before it could press, and a press in the air is
    // no jump: then it may not jump at all, but never sooner.
    for (const float reaction : {0.15f, 0.4f}) {
        SCOPED_TRACE(reaction);
        TearDown();
        SetUp();
        const Jump jump = RunToTheEdge(reaction, 1.5f);
        ASSERT_GT(jump.seenX, 0);
        if (reaction < 0.2f) {
            ASSERT_GT(jump.takeOffX, 0) << "it still jumps";
        }
        if (jump.takeOffX < 0) continue;
        const float speed = ardo->RunSpeed();
        EXPECT_GE(jump.takeOffX, jump.seenX + speed * reaction - 0.05f);
    }
}

}  // namespace
