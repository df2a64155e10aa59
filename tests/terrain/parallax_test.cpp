// Parallax: a background copy's art trails the camera by its factor, worked out from where the camera
// is, so copies placed at different times line up; the copy's root, by which it is removed, never moves.
#include "terrain/parallax.hpp"

#include "platform/core/transform.hpp"
#include "platform/reflect/instantiate.hpp"
#include "platform/render/camera.hpp"
#include "terrain/background_block.hpp"
#include "terrain_world.hpp"

namespace {

using platform::Vector3;
using Tolvane::TerrainGeneration::BackgroundBlock;
using Tolvane::TerrainGeneration::Parallax;

class ParallaxTest : public test::TerrainWorld {
protected:
    void SetUp() override {
        TerrainWorld::SetUp();
        hill = loader->LoadTemplate("templates/terrain/parallax_hill.json");
    }
    platform::GameObject* AddCamera(float x) {
        platform::GameObject* camera = Scene().CreateObject("Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<platform::Camera>();
        camera->transform().SetPosition({x, 4, -10});
        return camera;
    }
    platform::GameObject* Place(float x) { return platform::Instantiate(*hill, {x, 2, 4}, 0); }
    static platform::Transform& Art(platform::GameObject& copy) { return *copy.transform().Find("Art"); }
    /// Where the art is drawn: its world x.
    static float Drawn(platform::GameObject& copy) { return Art(copy).Position().x; }

    platform::GameObject* hill = nullptr;
};

TEST_F(ParallaxTest, TheArtTrailsTheCameraByItsFactorAndTheRootStaysPut) {
    platform::GameObject* camera = AddCamera(0);
    platform::GameObject* copy = Place(20);
    Frames(1);
    // factor 0.5 × (0 − 20) − lead 3
    EXPECT_FLOAT_EQ(Art(*copy).LocalPosition().x, -13);
    EXPECT_FLOAT_EQ(Art(*copy).LocalPosition().y, 0.25f) << "only x follows";
    camera->transform().SetPosition({8, 4, -10});
    Frames(1);
    EXPECT_FLOAT_EQ(Art(*copy).LocalPosition().x, -9) << "half of the camera's 8 units";
    EXPECT_EQ(copy->transform().Position(), (Vector3{20, 2, 4})) << "the root is never moved";
}

TEST_F(ParallaxTest, ACopyPlacedLateLinesUpWithOnePlacedEarlyFromItsFirstFrame) {
    platform::GameObject* camera = AddCamera(0);
    platform::GameObject* early = Place(10);
    Frames(1);
    camera->transform().SetPosition({37, 4, -10});
    Frames(1);
    platform::GameObject* late = Place(22);
    Frames(1);
    // Both are drawn at (1 − f) × root + f × camera − lead: their spacing is half their roots' 12.
    EXPECT_FLOAT_EQ(Drawn(*late) - Drawn(*early), 6);
    EXPECT_FLOAT_EQ(Drawn(*early), 0.5f * 10 + 0.5f * 37 - 3);
}

TEST_F(ParallaxTest, EveryStartedCopyFollowsWhicheverOthersComeAndGo) {
    platform::GameObject* camera = AddCamera(0);
    platform::GameObject* first = Place(10);
    platform::GameObject* second = Place(20);
    platform::GameObject* third = Place(30);
    Frames(1);
    platform::Destroy(first);
    Frames(1);
    auto lookAt = [&](float x) {
        camera->transform().SetPosition({x, 4, -10});
        Frames(1);
    };
    auto followed = [&](platform::GameObject& copy) {
        return Art(copy).LocalPosition().x == Parallax::Offset(0.5f, 3, camera->transform().Position().x,
                                                               copy.transform().Position().x);
    };
    lookAt(12);
    EXPECT_TRUE(followed(*second) && followed(*third)) << "the first gone, the rest still follow";
    second->GetComponent<Parallax>()->SetEnabled(false);
    lookAt(24);
    EXPECT_FALSE(followed(*second)) << "a disabled one stays where it was";
    EXPECT_TRUE(followed(*third));
    second->GetComponent<Parallax>()->SetEnabled(true);
    third->SetActive(false);
    lookAt(30);
    EXPECT_TRUE(followed(*second)) << "enabled again, it follows again";
    third->SetActive(true);
    lookAt(31);
    EXPECT_TRUE(followed(*second) && followed(*third));
}

TEST_F(ParallaxTest, WithoutACameraTheArtStaysWhereItWasAuthored) {
    platform::GameObject* copy = Place(20);
    Frames(2);
    EXPECT_FLOAT_EQ(Art(*copy).LocalPosition().x, 0);
}

}  // namespace
