// Which camera is the main one, asked again after each change that can move the answer: the answer is
// kept between changes, so each case asks once before the change and once after.
#include "platform/render/camera.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/engine.hpp"
#include "platform/core/scene.hpp"

namespace platform {
namespace {

/// Three cameras: a tagged one switched off, the tagged one in use, and an untagged one.
struct Cameras {
    explicit Cameras(Scene& scene) {
        dormant = scene.CreateObject("Dormant")->AddComponent<Camera>();
        dormant->gameObject().SetTag("MainCamera");
        dormant->SetEnabled(false);
        main = scene.CreateObject("Main")->AddComponent<Camera>();
        main->gameObject().SetTag("MainCamera");
        other = scene.CreateObject("Other")->AddComponent<Camera>();
    }
    Camera* dormant;
    Camera* main;
    Camera* other;
};

TEST(CameraTest, TheMainCameraFollowsEveryChangeThatMovesIt) {
    struct Case {
        const char* name;
        std::function<Camera*(Cameras&, Scene&)> change;  // returns the main camera expected after it
        bool frame = false;                               // the change takes a frame (destruction)
    };
    const Case cases[] = {
        {"the main camera switched off",
         [](Cameras& c, Scene&) {
             c.main->SetEnabled(false);
             return c.other;
         }},
        {"its object hidden",
         [](Cameras& c, Scene&) {
             c.main->gameObject().SetActive(false);
             return c.other;
         }},
        {"its tag given to another camera",
         [](Cameras& c, Scene&) {
             c.main->gameObject().SetTag("Untagged");
             c.other->gameObject().SetTag("MainCamera");
             return c.other;
         }},
        {"an earlier tagged camera switched on",
         [](Cameras& c, Scene&) {
             c.dormant->SetEnabled(true);
             return c.dormant;
         }},
        {"the main camera destroyed",
         [](Cameras& c, Scene&) {
             Destroy(c.main);
             return c.other;
         },
         true},
        {"a later camera tagged as well",
         [](Cameras& c, Scene& scene) {
             scene.CreateObject("Later")->AddComponent<Camera>()->gameObject().SetTag("MainCamera");
             return c.main;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine{Clock::Fixed(1.0 / 60)};
        Cameras cameras(engine.GetScene());
        engine.RunFrame();
        ASSERT_EQ(Camera::Main(), cameras.main);
        Camera* expected = c.change(cameras, engine.GetScene());
        if (c.frame) engine.RunFrame();
        EXPECT_EQ(Camera::Main(), expected);
    }
}

TEST(CameraTest, WithoutATaggedCameraTheFirstLiveOneIsMainAndNoneWithoutAny) {
    Engine engine{Clock::Fixed(1.0 / 60)};
    Camera* first = engine.GetScene().CreateObject("First")->AddComponent<Camera>();
    Camera* second = engine.GetScene().CreateObject("Second")->AddComponent<Camera>();
    engine.RunFrame();
    EXPECT_EQ(Camera::Main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), second);
    second->gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), second);
    second->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

}  // namespace
}  // namespace platform
