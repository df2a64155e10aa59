// The autoplay bot jumps before the ground ends, and not while there is ground ahead.
#include "game/auto_player.hpp"
#include "support/character_scene.hpp"

namespace {

class AutoPlayerTest : public test::CharacterScene {};

TEST_F(AutoPlayerTest, JumpsAtTheEdgeOfTheGroundOnly) {
    engine->GetScene().CreateObject("Bot")->AddComponent<Tolvane::AutoPlayer>();
    StartWithoutZibbo();
    Teleport(&ardo->gameObject(), {20, 1.2f, 0});
    float highestBeforeEdge = 0;
    float takeOff = -1;
    for (int i = 0; i < 240 && ardo->transform().Position().x < 41; ++i) {
        Frames(1);
        const platform::Vector3 p = ardo->transform().Position();
        if (p.x < 37) highestBeforeEdge = std::max(highestBeforeEdge, p.y);
        if (takeOff < 0 && body->Velocity().y > 5) takeOff = p.x;
    }
    EXPECT_LT(highestBeforeEdge, 1.3f) << "no jump while the ground goes on";
    EXPECT_GT(takeOff, 37) << "it jumps near the edge";
    EXPECT_LT(takeOff, 40.2f) << "and before it runs off";
}

}  // namespace
