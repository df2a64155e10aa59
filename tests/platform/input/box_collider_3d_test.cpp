/*
 * Casts rays at box colliders in a scene and checks which box is hit, where, and what keeps a box
 * from being hit. The fixture places boxes and shoots rays along +z from z = -10, each cast
 * writing to one shared hit. A table of shapes then varies centre, size, scale and rotation of a
 * single box. The last test starts from a screen point instead, which the main camera turns into a
 * ray.
 */
#include "platform/input/box_collider_3d.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/core/engine.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"

namespace platform {
namespace {

/// A ray along +z from in front of everything, as the orthographic camera casts them.
Ray3 RayAt(float x, float y) { return {{x, y, -10}, {0, 0, 1}}; }

class BoxRaycastTest : public testing::Test {
protected:
    // The scene owns the object; the reference lets a test go on to tag, disable or reshape the
    // box.
    BoxCollider3D& Box(const char* name, Vector3 position, Vector3 size = {1, 1, 1}) {
        GameObject* o = engine.GetScene().CreateObject(name);
        o->transform().SetPosition(position);
        auto* box = o->AddComponent<BoxCollider3D>();
        box->SetSize(size);
        return *box;
    }
    // The shared hit is handed over as it is, so read it only after a cast that returned true.
    bool Cast(float x, float y) { return RaycastBoxes(RayAt(x, y), engine.GetScene(), hit); }

    Engine engine{Clock::Fixed(1.0 / 60)};
    RaycastHit3D hit;
};

TEST_F(BoxRaycastTest, NearestBoxWinsWhateverOrderTheyWereMadeIn) {
    Box("Far", {0, 0, 5});
    Box("Near", {0, 0, 1}).gameObject().SetTag("Button");
    // Its front at z = -1.5 is closer to the start of the ray, but it spans x from 2.5 to 3.5 and
    // the ray runs at x = 0.2.
    Box("Nearer but aside", {3, 0, -1});
    ASSERT_TRUE(Cast(0.2f, -0.3f));
    EXPECT_EQ(hit.name, "Near");
    EXPECT_EQ(hit.tag, "Button");
    EXPECT_EQ(hit.gameObject.Get(), engine.GetScene().Find("Near"));
    EXPECT_FLOAT_EQ(hit.distance, 10.5f);  // to the front face at z = 0.5
    EXPECT_EQ(hit.point, Vector3(0.2f, -0.3f, 0.5f));
}

TEST_F(BoxRaycastTest, MissesBesideAndBehindTheRay) {
    Box("Aside", {3, 0, 0});
    Box("Behind", {0, 0, -20});
    EXPECT_FALSE(Cast(0, 0));
    // The box at x = 3 is one wide and ends at 3.5, so 3.6 just misses it.
    EXPECT_FALSE(Cast(3.6f, 0));
}

TEST_F(BoxRaycastTest, InactiveObjectsAndDisabledBoxesAreNotHit) {
    // This box and the next lie in front of Live, so either would win if it were still counted.
    Box("Hidden", {0, 0, 0}).gameObject().SetActive(false);
    Box("Off", {0, 0, 1}).SetEnabled(false);
    Box("Live", {0, 0, 2});
    ASSERT_TRUE(Cast(0, 0));
    EXPECT_EQ(hit.name, "Live");
}

struct ShapeCase {
    const char* name;
    Vector3 center, size, scale;
    float rotation;
    // Where the ray goes, relative to the object at x = 10 and not to the collider's centre.
    Vector2 at;
    bool hits;
};
// Lets GoogleTest print the case by name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const ShapeCase& c) { return out << c.name; }

class BoxShapeTest : public BoxRaycastTest, public testing::WithParamInterface<ShapeCase> {};

TEST_P(BoxShapeTest, CentreSizeScaleAndRotationShapeTheBox) {
    const ShapeCase& c = GetParam();
    BoxCollider3D& box = Box("Box", {10, 0, 0}, c.size);
    box.SetCenter(c.center);
    box.transform().SetLocalScale(c.scale);
    box.transform().SetLocalRotation(c.rotation);
    EXPECT_EQ(Cast(10 + c.at.x, c.at.y), c.hits);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, BoxShapeTest,
    testing::Values(ShapeCase{"inside_edge", {}, {2, 1, 1}, {1, 1, 1}, 0, {0.99f, 0}, true},
                    ShapeCase{"past_edge", {}, {2, 1, 1}, {1, 1, 1}, 0, {1.01f, 0}, false},
                    ShapeCase{"centre_moves_it", {2, 0, 0}, {1, 1, 1}, {1, 1, 1}, 0, {2.4f, 0}, true},
                    ShapeCase{"scale_grows_it", {}, {1, 1, 1}, {4, 1, 1}, 0, {1.9f, 0}, true},
                    ShapeCase{"scale_grows_the_centre_offset", {1, 0, 0}, {1, 1, 1}, {3, 1, 1}, 0, {3.0f, 0}, true},
                    ShapeCase{"negative_scale_mirrors", {1, 0, 0}, {1, 1, 1}, {-1, 1, 1}, 0, {-1.0f, 0}, true},
                    ShapeCase{"rotation_turns_it", {}, {4, 0.5f, 1}, {1, 1, 1}, 90, {0, 1.5f}, true},
                    ShapeCase{"rotation_turns_it_away", {}, {4, 0.5f, 1}, {1, 1, 1}, 90, {1.5f, 0}, false},
                    ShapeCase{"flat_card_is_hit", {}, {1, 1, 0}, {1, 1, 1}, 0, {0, 0}, true},
                    ShapeCase{"zero_scale_is_never_hit", {}, {1, 1, 1}, {0, 0, 0}, 0, {0.1f, 0}, false}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST_F(BoxRaycastTest, ScreenPointGoesThroughTheMainCamera) {
    RaycastHit3D none;
    EXPECT_FALSE(Input::RaycastBoxes({640, 360}, none));  // no camera yet

    GameObject* cameraObject = engine.GetScene().CreateObject("Main Camera");
    // The tag is given before the cast, which has no camera passed to it and must find one in the
    // scene.
    cameraObject->SetTag("MainCamera");
    cameraObject->transform().SetPosition({0, 0, -10});
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->SetPixelSize({1280, 720});
    Box("JumpButton", {4, -3, 0});

    // Asking the camera for the pixel keeps the test free of the camera's view size.
    const Vector2 onButton = camera->WorldToScreenPoint({4, -3, 0});
    ASSERT_TRUE(Input::RaycastBoxes(onButton, hit));
    EXPECT_EQ(hit.name, "JumpButton");
    // The middle of the 1280 by 720 view looks along x = 0, y = 0, while the button starts at x =
    // 3.5.
    EXPECT_FALSE(Input::RaycastBoxes({640, 360}, hit));
}

}  // namespace
}  // namespace platform
