// Pages and windows through the manager: the chained page change, one-shot finish events and the
// active page and window. The animations' finishes are played by hand (`Opened`, `Closed`).
#include "ui/ui_manager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/game_types.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/game_object.hpp"
#include "platform/ui/ui_group.hpp"
#include "support/set_fields.hpp"
#include "ui/ui_screen.hpp"
#include "ui/ui_window.hpp"

namespace Tolvane::UI {
namespace {

// Builds four pages, A to D, and a manager that knows the first three. Each page's open and close
// requests are logged by name in `events`, so a test can compare the exact order. No animation
// finishes by itself here: a test calls Opened or Closed at the moment it wants the finish to
// happen.
class UIManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        engine.GetScene().MakeActive();
        for (const char* name : {"A", "B", "C", "D"}) {
            platform::GameObject* object = engine.GetScene().CreateObject(name);
            groups.push_back(object->AddComponent<platform::UiGroup>());
            UIScreen* screen = object->AddComponent<UIScreen>();
            // "#A" refers to the scene object of that name, so each page gets the group on its own
            // object.
            test::SetFields(*screen, {{"m_CanvasGroup", std::string("#") + name}});
            Record(*screen, name);
            screens.push_back(screen);
        }
        manager = engine.GetScene().CreateObject("UI")->AddComponent<UIManager>();
        // D is left out on purpose, to stand for a page the manager is asked to open without
        // having it in its list.
        test::SetFields(*manager, {{"m_Screens", {"#A", "#B", "#C"}}});
    }
    // Shut down here, while `events` still exists: it is declared after the engine and so
    // destroyed before it, and the pages' handlers write to it.
    void TearDown() override { engine.Shutdown(); }

    // The name is captured by value, as the handlers outlive this call.
    void Record(UIScreen& screen, const std::string& name) {
        screen.OnOpen += [this, name] { events.push_back(name + " open"); };
        screen.OnClose += [this, name] { events.push_back(name + " close"); };
    }
    // Makes a window with its group on the same object. It is not logged; tests read its state
    // directly.
    UIWindow* Window(const std::string& name) {
        platform::GameObject* object = engine.GetScene().CreateObject(name);
        object->AddComponent<platform::UiGroup>();
        UIWindow* window = object->AddComponent<UIWindow>();
        test::SetFields(*window, {{"m_CanvasGroup", "#" + name}});
        return window;
    }
    // Hands over the log and leaves it empty, so each check sees only what happened since the one
    // before.
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    platform::Engine engine{platform::Clock::Fixed(1.0 / 60)};
    std::vector<UIScreen*> screens;
    std::vector<platform::UiGroup*> groups;
    UIManager* manager = nullptr;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// The start closes all listed pages in order, even though none was open, and then opens the first.
// D is not listed and so is not touched.
TEST_F(UIManagerTest, TheFirstFrameClosesEveryPageThenOpensPageZero) {
    engine.RunFrame();
    EXPECT_EQ(Take(), (Events{"A close", "B close", "C close", "A open"}));
    EXPECT_EQ(manager->ActiveScreen(), screens[0]);
    EXPECT_FALSE(screens[0]->open()) << "open only once its opening has finished";
    EXPECT_EQ(UIManager::Singleton(), manager);
    // A Ref is held rather than a plain pointer because the object is expected to be gone after
    // the frame; the Ref then tests false.
    platform::Ref<UIManager> second = engine.GetScene().CreateObject("UI2")->AddComponent<UIManager>();
    // Empties the log so that the last check covers the second manager's first frame alone.
    Take();
    engine.RunFrame();
    EXPECT_EQ(UIManager::Singleton(), manager);
    EXPECT_FALSE(second) << "a second manager removes its own object";
    EXPECT_TRUE(Take().empty()) << "and opens nothing";
}

TEST_F(UIManagerTest, APageOpensWhenTheOldOneHasClosedAndOnlyOnce) {
    engine.RunFrame();
    // Finishes A's opening by hand; until then the page does not count as open.
    screens[0]->Opened();
    Take();
    manager->OpenScreen(screens[1]);
    // The active page is closed last, after the other listed ones. B is closed too although it is
    // the page asked for, and its opening waits for A's finish.
    EXPECT_EQ(Take(), (Events{"B close", "C close", "A close"})) << "the others are closed again, then A";
    EXPECT_EQ(manager->ActiveScreen(), screens[1]) << "B is the active page at once";
    EXPECT_TRUE(screens[0]->open()) << "A is still touchable while it closes";
    EXPECT_TRUE(groups[0]->Interactable());
    screens[0]->Closed();
    EXPECT_EQ(Take(), (Events{"B open"}));
    EXPECT_FALSE(screens[0]->open());
    EXPECT_FALSE(groups[0]->Interactable());
    EXPECT_FALSE(groups[0]->BlocksInput());
    // A is closed a second time with no page change pending. If the handler that opened B were
    // still attached, "B open" would appear again.
    screens[0]->Close();
    screens[0]->Closed();
    EXPECT_EQ(Take(), (Events{"A close"})) << "the chain was one-shot";
    screens[1]->Opened();
    EXPECT_TRUE(groups[1]->Interactable());
    EXPECT_TRUE(groups[1]->BlocksInput());
}

// The active page gets no short cut: the change to itself runs as any other, so its close must
// finish before it opens again.
TEST_F(UIManagerTest, ReopeningTheActivePageClosesItAndOpensItAgain) {
    engine.RunFrame();
    screens[0]->Opened();
    Take();
    manager->OpenScreen(screens[0]);
    EXPECT_EQ(Take(), (Events{"B close", "C close", "A close"}));
    screens[0]->Closed();
    EXPECT_EQ(Take(), (Events{"A open"}));
    EXPECT_EQ(manager->ActiveScreen(), screens[0]);
}

// Two changes overlap: A to B, then B to D before A has finished. Each waiting page hangs on the
// finish of the one before it, so the finishes must come as A, then B, for D to open.
TEST_F(UIManagerTest, APageAskedForDuringAChangeWaitsForThePageBeforeIt) {
    engine.RunFrame();
    screens[0]->Opened();
    manager->OpenScreen(screens[1]);  // A closing towards B
    Take();
    manager->OpenScreen(screens[3]);  // D, not one of the manager's pages
    // B is now the active page and is therefore closed last, although it has not opened yet.
    EXPECT_EQ(Take(), (Events{"A close", "C close", "B close"}));
    EXPECT_EQ(manager->ActiveScreen(), screens[3]);
    screens[0]->Closed();
    EXPECT_EQ(Take(), (Events{"B open"})) << "A's chain still opens B";
    screens[1]->Closed();
    EXPECT_EQ(Take(), (Events{"D open"})) << "D waits until B has closed";
}

TEST_F(UIManagerTest, ClosingPagesByNameIndexOrAll) {
    engine.RunFrame();
    Take();
    // Without an argument the active page, A, is spared. Passing null in the next call spares
    // none.
    manager->CloseAllScreens();
    EXPECT_EQ(Take(), (Events{"B close", "C close"})) << "all but the active page";
    manager->CloseAllScreens(nullptr);
    EXPECT_EQ(Take(), (Events{"A close", "B close", "C close"}));
    EXPECT_EQ(manager->ActiveScreen(), nullptr) << "closing the active page leaves none";
    // The cast picks the overload that takes a page, as CloseScreen also accepts an index.
    manager->CloseScreen(static_cast<UIScreen*>(nullptr));
    manager->CloseScreen(7);
    EXPECT_TRUE(Take().empty()) << "no page, or one out of range, closes nothing";
    manager->OpenScreen(2);
    // The manager has no page to wait for, so C opens within the same call, with no finish played.
    EXPECT_EQ(Take(), (Events{"A close", "B close", "C close", "C open"})) << "no active page: at once";
    // Closing a page that is not the active one leaves the active page, C, as it was.
    manager->CloseScreen(1);
    EXPECT_EQ(Take(), (Events{"B close"}));
    EXPECT_EQ(manager->ActiveScreen(), screens[2]);
}

// Each round raises all three kinds of event. Handlers of OnClosed and OnOpened are dropped after
// their first call, so they count 1 after two rounds, while OnOpenChanged hears 2 * 2 = 4 changes.
TEST_F(UIManagerTest, FinishEventsAreOneShotTheOthersStay) {
    int closed = 0, opened = 0, changes = 0;
    screens[0]->OnClosed += [&] { ++closed; };
    screens[0]->OnOpened += [&] { ++opened; };
    screens[0]->OnOpenChanged += [&](bool) { ++changes; };
    for (int i = 0; i < 2; ++i) {
        screens[0]->Opened();
        screens[0]->Closed();
    }
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(changes, 4);
}

// The animator is switched off only when an opening has finished. Both Open and Close must switch
// it on again first, or their animation could not run.
TEST_F(UIManagerTest, APageRestsWithItsAnimatorOffAndWakesItToMove) {
    platform::GameObject& object = screens[0]->gameObject();
    auto* animator = object.AddComponent<platform::Animator>();
    test::SetFields(*screens[0], {{"m_Animator", "#A"}});
    screens[0]->Opened();
    EXPECT_FALSE(animator->Enabled()) << "at rest in the open pose";
    screens[0]->Close();
    EXPECT_TRUE(animator->Enabled());
    screens[0]->Closed();
    EXPECT_TRUE(animator->Enabled()) << "a closed page keeps its animator on";
    // Brings the page back to rest with the animator off, so that the Open below has something to
    // wake.
    screens[0]->Opened();
    screens[0]->Open();
    EXPECT_TRUE(animator->Enabled());
}

// Unlike pages, opening W2 does not close W1: both are open, and only the last one opened is the
// active window.
TEST_F(UIManagerTest, WindowsStackWithoutClosingEachOther) {
    UIWindow* w1 = Window("W1");
    UIWindow* w2 = Window("W2");
    int w1Closed = 0;
    w1->OnClosed += [&] { ++w1Closed; };
    manager->OpenWindow(w1);
    manager->OpenWindow(w2);
    w1->Opened();
    w2->Opened();
    EXPECT_TRUE(w1->IsOpen());
    EXPECT_EQ(manager->ActiveWindow(), w2);
    // W1 is not the active window, so its close must not clear W2 from that place.
    manager->CloseWindow(w1);
    w1->Closed();
    EXPECT_FALSE(w1->IsOpen());
    EXPECT_EQ(manager->ActiveWindow(), w2) << "closing another window leaves the active one";
    manager->CloseActiveWindow();
    EXPECT_EQ(manager->ActiveWindow(), nullptr);
    // A second finish for W1 finds no handler left, so the count stays at 1.
    w1->Closed();
    EXPECT_EQ(w1Closed, 1);
    manager->CloseActiveWindow();  // none: nothing to do
}

}  // namespace
}  // namespace Tolvane::UI
