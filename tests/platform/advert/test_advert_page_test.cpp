// The local service's advert pages in the advert fixture scene: the countdown, closing by key and by
// pointer, the game's interface shut out while a page is up, and the picture.
#include "platform/advert/test_advert_page.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "ads/interstitial_ad_manager.hpp"
#include "ads/read_text.hpp"
#include "ads/rewarded_ad_manager.hpp"
#include "platform/render/png.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/ui_text.hpp"
#include "support/ad_scene.hpp"
#include "support/temp_dir.hpp"

namespace {

using platform::TestAdvertPage;
using test::AdScene;

constexpr int kSecond = 60;  // frames

// The fixture's game button sits in the middle of the picture; the page's close button in the
// top-right corner once the countdown is over (pixels of the 1280 x 720 picture).
constexpr int kGameButtonX = 640, kGameButtonY = 360;
constexpr int kCloseX = 1150, kCloseY = 65;

/// The interstitial of the fixture on screen: its adverts loaded, the switch read, the show asked.
TestAdvertPage* ShowInterstitial(AdScene& scene) {
    scene.Frames(3);
    scene.Find<InterstitialAdManager>("Ads")->ShowAd();
    scene.Frames(1);
    return scene.service->Showing();
}

TEST(TestAdvertPage, AnInterstitialCanBeClosedOnlyAfterItsCountdown) {
    AdScene scene({});
    ASSERT_TRUE(scene.Ready());
    TestAdvertPage* page = ShowInterstitial(scene);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetKind(), TestAdvertPage::Kind::Interstitial);
    auto* countdown = scene.Find<platform::UiText>("Countdown");
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->Text(), "Close in 5");

    scene.Key("Escape");
    scene.Key("Return");
    scene.Click(kCloseX, kCloseY);
    EXPECT_EQ(scene.service->Showing(), page) << "nothing closes an interstitial before its countdown ends";
    EXPECT_EQ(countdown->Text(), "Close in 5") << "six frames in";

    scene.Frames(2 * kSecond);
    EXPECT_EQ(countdown->Text(), "Close in 3");
    scene.Frames(3 * kSecond);
    EXPECT_TRUE(page->Closable());
    scene.Key("Return");  // the close button has the focus as it appears
    EXPECT_EQ(scene.service->Showing(), nullptr);
    EXPECT_EQ(scene.engine.GetScene().Find("TestAdvert"), nullptr) << "the page's object is gone";
}

TEST(TestAdvertPage, ClosesByPointerOrBackOnceClosable) {
    for (const char* how : {"pointer", "Escape"}) {
        SCOPED_TRACE(how);
        AdScene scene({.interstitialLength = 1});
        ASSERT_TRUE(scene.Ready());
        ASSERT_NE(ShowInterstitial(scene), nullptr);
        scene.Frames(kSecond);
        if (std::string(how) == "pointer") scene.Click(kCloseX, kCloseY);
        else scene.Key(how);
        EXPECT_EQ(scene.service->Showing(), nullptr);
    }
}

TEST(TestAdvertPage, TheGamesInterfaceTakesNoInputWhileAPageIsUp) {
    AdScene scene({.interstitialLength = 1});
    ASSERT_TRUE(scene.Ready());
    auto* gameCanvas = scene.Find<platform::Canvas>("GameUI");
    scene.Frames(3);
    scene.Click(kGameButtonX, kGameButtonY);
    ASSERT_EQ(scene.Hits("Restart"), 1) << "the game's button works before the advert";

    ASSERT_NE(ShowInterstitial(scene), nullptr);
    EXPECT_FALSE(gameCanvas->Enabled());
    scene.Click(kGameButtonX, kGameButtonY);  // lands on the page's backdrop
    scene.Frames(kSecond);
    scene.Key("Return");
    EXPECT_EQ(scene.service->Showing(), nullptr);
    EXPECT_EQ(scene.Hits("Restart"), 1) << "the press over the advert did not reach the game";
    EXPECT_TRUE(gameCanvas->Enabled()) << "the game's interface is back";
    scene.Click(kGameButtonX, kGameButtonY);
    EXPECT_EQ(scene.Hits("Restart"), 2);
}

TEST(TestAdvertPage, ARewardedVideoClosedEarlyIsSkipped) {
    AdScene scene({.rewardedLength = 2});
    ASSERT_TRUE(scene.Ready());
    scene.Frames(3);
    scene.Find<RewardedAdManager>("Ads")->ShowAd();
    scene.Frames(1);
    TestAdvertPage* page = scene.service->Showing();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetKind(), TestAdvertPage::Kind::RewardedVideo);
    scene.Key("Escape");
    EXPECT_EQ(scene.service->Showing(), nullptr);
}

TEST(TestAdvertPage, TheTestInterstitialFillsTheDrawingAreaWithItsCloseButtonInTheCorner) {
    const test::TempDir dir("test_advert_page");
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{2340, 1080}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const std::string shot = dir / ("interstitial-" + std::to_string(width) + ".png");
        AdScene scene({.interstitialLength = 1,
                       .width = width,
                       .height = height,
                       .screenshotPath = shot,
                       .screenshotFrame = 3 + 1 + kSecond + 2});
        ASSERT_TRUE(scene.Ready());
        ASSERT_NE(ShowInterstitial(scene), nullptr);
        scene.Frames(kSecond + 3);
        ASSERT_TRUE(scene.render->ScreenshotWritten()) << scene.render->ScreenshotError();
        std::string error;
        const std::optional<platform::Image> image = platform::ReadPng(shot, error);
        ASSERT_TRUE(image) << error;
        ASSERT_EQ(image->width, width);
        const auto pixel = [&](float x, float y) {
            const std::size_t at =
                (static_cast<std::size_t>(y) * image->width + static_cast<std::size_t>(x)) * 4;
            return std::array<int, 3>{image->rgba[at], image->rgba[at + 1], image->rgba[at + 2]};
        };
        // The page fills the drawing area (the letterbox's bars, if any, stay outside it).
        const platform::PixelRect area = scene.render->DrawingArea();
        const float x0 = static_cast<float>(area.x), y0 = static_cast<float>(area.y);
        const float w = static_cast<float>(area.w), h = static_cast<float>(area.h);
        for (const auto& corner : {pixel(x0 + 4, y0 + h - 4), pixel(x0 + w - 4, y0 + h - 4), pixel(x0 + 4, y0 + h / 3)}) {
            EXPECT_NEAR(corner[0], 23, 2) << "the page's backdrop covers the whole drawing area";
            EXPECT_NEAR(corner[1], 28, 2);
            EXPECT_NEAR(corner[2], 43, 2);
        }
        // The close button (180 x 70 units, 40 in from the right and 30 down) scales with the
        // canvas; this is its face left of the label.
        const float unit = platform::CanvasScale({w, h}, {1280, 720}, 0.5f);
        const auto face = pixel(x0 + w - 210 * unit, y0 + 40 * unit);
        EXPECT_GT(face[0], 200);
        EXPECT_GT(face[1], 150);
        EXPECT_LT(face[2], 100);
    }
}

}  // namespace
