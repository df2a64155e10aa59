// The rate-us action: one manager per scene, the store page asked for, then the window closed.
#include "ads/rate_us_manager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_types.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene.hpp"
#include "support/opener_recorder.hpp"
#include "support/set_fields.hpp"
#include "ui/ui_manager.hpp"
#include "ui/ui_window.hpp"

namespace {

using Tolvane::RateUsManager;
using Tolvane::UI::UIManager;
using Tolvane::UI::UIWindow;

// GoogleTest builds a new fixture for each test, so every test starts with its own engine and an
// empty scene. Managers left by one test can't be taken for the first manager of the next.
class RateUsManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Tolvane::RegisterGameTypes(); }
    void TearDown() override { engine.Shutdown(); }

    RateUsManager* AddManager(const std::string& name) {
        return engine.GetScene().CreateObject(name)->AddComponent<RateUsManager>();
    }

    platform::Engine engine{platform::Clock::Fixed(1.0 / 60)};
};

TEST_F(RateUsManagerTest, ALaterManagerRemovesItsOwnObjectAndTheFirstStays) {
    RateUsManager* first = AddManager("RateUs");
    // The returned pointer is dropped on purpose: this component's object is gone once the frame
    // below has run.
    AddManager("SecondRateUs");
    engine.RunFrame();
    EXPECT_EQ(RateUsManager::instance(), first);
    EXPECT_EQ(engine.GetScene().Find("SecondRateUs"), nullptr);
    EXPECT_NE(engine.GetScene().Find("RateUs"), nullptr);
}

TEST_F(RateUsManagerTest, RateUsAsksForTheStorePageThenClosesTheOpenWindow) {
    test::OpenerRecorder opener;
    RateUsManager* manager = AddManager("RateUs");
    test::SetFields(*manager, {{"m_PackageIdentifier", "com.example.run"}});
    // `StoreUrl` gives the market-scheme address, while the opener is expected to receive the web
    // page for the same package identifier.
    EXPECT_EQ(manager->StoreUrl(), "market://details?id=com.example.run");

    // No interface yet: only the page.
    manager->rateUs();
    EXPECT_EQ(opener.NextStart(),
              (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.example.run"}));

    // Created only after the first `rateUs` call, so that call also covers a scene with no
    // `UIManager`.
    auto* ui = engine.GetScene().CreateObject("UI")->AddComponent<UIManager>();
    auto* window = engine.GetScene().CreateObject("RateUsWindow")->AddComponent<UIWindow>();
    ui->OpenWindow(window);
    // Without this check, the null active window expected at the end could simply mean that the
    // window never opened.
    ASSERT_EQ(ui->ActiveWindow(), window);
    manager->rateUs();
    EXPECT_EQ(opener.NextStart(),
              (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.example.run"}));
    EXPECT_EQ(ui->ActiveWindow(), nullptr);
    // Closing has two effects: the manager forgets the window, and the window's object is switched
    // off.
    EXPECT_FALSE(window->gameObject().ActiveSelf());
}

}  // namespace
