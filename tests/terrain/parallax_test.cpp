// Parallax: a background copy's art is drawn trailing the camera by its factor, worked out from where
// the camera is, so copies placed at different times line up; nothing of the copy moves for it, and
// its root, by which it is removed, stays where it was placed.
#include "terrain/parallax.hpp"

#include <vector>

#include "platform/anim/animation_service.hpp"
#include "platform/core/transform.hpp"
#include "platform/reflect/instantiate.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite.hpp"
#include "terrain_world.hpp"

namespace {

using platform::Affine2D;
using platform::Vector3;
using Tolvane::TerrainGeneration::Parallax;

/// Records where each sprite is drawn, as the renderer would be told.
class DrawRecorder final : public platform::RenderContext {
public:
    explicit DrawRecorder(const platform::Camera& camera) : m_camera(camera) {}
    void DrawTriangles(std::span<const platform::VectorVertex>, std::span<const int>, const Affine2D&,
                       platform::Color) override {}
    void DrawSprite(const platform::Sprite&, const Affine2D& toWorld, platform::Color, bool) override {
        drawn.push_back(toWorld);
    }
    const platform::Camera& ViewCamera() const override { return m_camera; }
    float WorldUnitsPerPixel() const override { return 0.01f; }
    std::vector<Affine2D> drawn;

private:
    const platform::Camera& m_camera;
};

bool SameBits(const Affine2D& a, const Affine2D& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty && a.tz == b.tz &&
           a.sz == b.sz;
}

class ParallaxTest : public test::TerrainWorld {
protected:
    void SetUp() override {
        TerrainWorld::SetUp();
        hill = loader->LoadTemplate("templates/terrain/parallax_hill.json");
        // A picture on the art, a little off its origin and turned, so every sum of the drawing shows.
        platform::GameObject* picture = Scene().CreateObject("Picture", Art(*hill), true);
        picture->transform().SetLocalPosition({1.5f, -0.3f, 0});
        picture->transform().SetLocalRotation(12);
        picture->transform().SetLocalScale({0.7f, 1.3f, 1});
        picture->AddComponent<platform::SpriteRenderer>()->SetSprite(
            dynamic_cast<platform::Sprite*>(loader->LoadAsset("sprites/box.json")));
    }
    platform::Camera* AddCamera(float x) {
        platform::GameObject* object = Scene().CreateObject("Camera");
        object->SetTag("MainCamera");
        auto* camera = object->AddComponent<platform::Camera>();
        object->transform().SetPosition({x, 4, -10});
        return camera;
    }
    platform::GameObject* Place(float x) { return platform::Instantiate(*hill, {x, 2, 4}, 0); }
    static platform::Transform* Art(platform::GameObject& copy) { return copy.transform().Find("Art"); }
    static platform::Transform& Picture(platform::GameObject& copy) { return *Art(copy)->Find("Picture"); }
    /// Where the copy's picture is drawn with the main camera where it is now.
    Affine2D Drawn(platform::GameObject& copy) {
        DrawRecorder recorder(*platform::Camera::Main());
        Picture(copy).gameObject().GetComponent<platform::SpriteRenderer>()->Draw(recorder);
        EXPECT_EQ(recorder.drawn.size(), 1u);
        return recorder.drawn.empty() ? Affine2D{} : recorder.drawn.front();
    }
    /// Where the picture would be drawn had its art's local x been written as `artX`: the same sums.
    static Affine2D WrittenAt(platform::GameObject& copy, float artX) {
        const platform::Transform& art = *Art(copy);
        const Vector3 local = art.LocalPosition();
        const Affine2D artWorld = copy.transform().LocalToWorld() *
                                  Affine2D::Compose({artX, local.y, local.z}, art.LocalRotation(), art.LocalScale());
        const platform::Transform& p = Picture(copy);
        return artWorld * Affine2D::Compose(p.LocalPosition(), p.LocalRotation(), p.LocalScale());
    }

    platform::GameObject* hill = nullptr;
};

TEST_F(ParallaxTest, TheArtIsDrawnTrailingTheCameraByItsFactorAndNothingOfTheCopyMoves) {
    platform::Camera* camera = AddCamera(0);
    platform::GameObject* copy = Place(20);
    Frames(1);
    const std::uint64_t version = Picture(*copy).Version();
    struct Step {
        float cameraX;
        float artX;  // factor 0.5 × (camera x − root 20) − lead 3
    };
    for (const Step& step : {Step{0, -13}, Step{8, -9}, Step{8.37f, Parallax::Offset(0.5f, 3, 8.37f, 20)},
                             Step{-40, -33}}) {
        SCOPED_TRACE(step.cameraX);
        camera->transform().SetPosition({step.cameraX, 4, -10});
        Frames(1);
        const Affine2D drawn = Drawn(*copy);
        EXPECT_TRUE(SameBits(drawn, WrittenAt(*copy, step.artX))) << "drawn at x " << drawn.tx;
        EXPECT_FLOAT_EQ(drawn.ty - 2, WrittenAt(*copy, 0).ty - 2) << "only x trails";
    }
    EXPECT_EQ(copy->transform().Position(), (Vector3{20, 2, 4})) << "the root is never moved";
    EXPECT_EQ(Art(*copy)->LocalPosition(), (Vector3{0, 0.25f, 0})) << "the art keeps its own place";
    EXPECT_EQ(Picture(*copy).Version(), version) << "no transform changed for the camera's travel";
}

TEST_F(ParallaxTest, ACopyPlacedLateLinesUpWithOnePlacedEarly) {
    platform::Camera* camera = AddCamera(0);
    platform::GameObject* early = Place(10);
    Frames(1);
    camera->transform().SetPosition({37, 4, -10});
    Frames(1);
    platform::GameObject* late = Place(22);
    // Both are drawn at (1 − f) × root + f × camera − lead: their spacing is half their roots' 12.
    EXPECT_FLOAT_EQ(Drawn(*late).tx - Drawn(*early).tx, 6) << "from the moment it is placed";
    EXPECT_FLOAT_EQ(Art(*early)->DrawnPosition(37).x, 0.5f * 10 + 0.5f * 37 - 3);
}

TEST_F(ParallaxTest, SwitchedOffTheArtStaysWhereItWasLastDrawnAndSwitchedOnItTrailsAgain) {
    platform::Camera* camera = AddCamera(6);
    platform::GameObject* copy = Place(20);
    Frames(1);
    auto* parallax = copy->GetComponent<Parallax>();
    parallax->SetEnabled(false);
    camera->transform().SetPosition({30, 4, -10});
    Frames(1);
    EXPECT_FLOAT_EQ(Art(*copy)->LocalPosition().x, Parallax::Offset(0.5f, 3, 6, 20));
    EXPECT_TRUE(SameBits(Drawn(*copy), WrittenAt(*copy, Parallax::Offset(0.5f, 3, 6, 20))));
    parallax->SetEnabled(true);
    EXPECT_TRUE(SameBits(Drawn(*copy), WrittenAt(*copy, Parallax::Offset(0.5f, 3, 30, 20))));
    platform::Destroy(copy);
    Frames(1);
}

TEST_F(ParallaxTest, ACulledAnimatorOnTheArtPosesWhereTheArtIsDrawn) {
    platform::RegisterAnimationTypes();
    engine->AddService(std::make_unique<platform::AnimationService>());
    auto* spin = dynamic_cast<platform::AnimatorController*>(loader->LoadAsset("animations/cull.json"));
    ASSERT_NE(spin, nullptr);
    auto* animator = Art(*hill)->gameObject().AddComponent<platform::Animator>();
    animator->SetController(spin);
    animator->SetCullingMode(platform::AnimatorCulling::PoseInView);
    animator->SetCullRadius(0.5f);
    struct Case {
        float cameraX;
        bool posed;
    };
    // Root at 60: the art is drawn at 0.5 × (camera x − 60) − 3 + 60, posed while that lies within the
    // view's half width (8.89) and the radius of the camera: from camera x 35.2 on. The root is out of
    // every view here.
    const Case cases[] = {{36, true}, {50, true}, {35, false}, {20, false}};
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(row++));
        platform::Camera* camera = AddCamera(c.cameraX);
        platform::GameObject* copy = Place(60);
        Art(*copy)->SetLocalRotation(33);
        Frames(2);
        EXPECT_EQ(Art(*copy)->LocalRotation() != 33, c.posed);
        platform::Destroy(copy);
        platform::Destroy(&camera->gameObject());
        Frames(1);
    }
}

TEST_F(ParallaxTest, WithoutACameraTheArtIsDrawnWhereItWasAuthored) {
    platform::GameObject* copy = Place(20);
    Frames(2);
    EXPECT_FLOAT_EQ(Art(*copy)->LocalPosition().x, 0);
    EXPECT_EQ(Art(*copy)->Position(), (Vector3{20, 2.25f, 4}));
}

}  // namespace
