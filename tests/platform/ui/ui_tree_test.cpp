// The kept layout against one made from scratch: after any change a player could see, the widgets
// kept from the last frame must be laid out exactly as a fresh walk of the tree lays them out.
#include "platform/ui/ui_tree.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/platform_types.hpp"
#include "platform/app/script_set.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene.hpp"
#include "platform/ui/ui_button.hpp"
#include "platform/ui/ui_group.hpp"
#include "platform/ui/ui_text.hpp"

namespace platform {
namespace {

constexpr UiBox kCanvas{0, 0, 1280, 720};

/// One line per laid-out widget: its object, box, state and what it belongs to.
std::string Describe(const std::vector<UiTree::Item>& items) {
    // Lines follow the order of the items, so two layouts with the same widgets in another order
    // differ. Numbers print with the stream's default six significant digits; a smaller difference
    // does not show.
    std::ostringstream out;
    const auto name = [](const Component* c) { return c ? c->gameObject().Name() : std::string("-"); };
    for (const UiTree::Item& item : items)
        out << name(item.widget) << " [" << item.box.x << ' ' << item.box.y << ' ' << item.box.w << ' ' << item.box.h
            << "] alpha " << item.state.alpha << " scale " << item.state.scale << (item.state.interactable ? "" : " locked")
            << (item.catches ? " catches" : "") << " in " << name(item.group) << (item.button ? " usable" : "") << '\n';
    return out.str();
}

/// A canvas's objects: a page up (a panel, a button with its label), a page hidden, a plain holder with
/// a score; and a button outside the canvas.
struct Pages {
    // Parents are made before their children, and the panel before the play button, so the panel
    // starts as the page's first child. Cases that reorder or replace children build on this
    // order.
    explicit Pages(Scene& s) : scene(s) {
        root = scene.CreateObject("Root");
        page = Make("Page", root);
        pageGroup = page->AddComponent<UiGroup>();
        panel = Make("Panel", page)->AddComponent<UiImage>();
        // Anchored to all four sides with a size of -40, the panel is its parent's box less 20
        // units on each side; the label below does the same with 10.
        panel->SetAnchoring({{0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -40}, {0, 0}});
        play = Make("Play", page)->AddComponent<UiButton>();
        play->SetAnchoring({{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {300, 100}, {0, 80}});
        label = Make("Label", &play->gameObject())->AddComponent<UiText>();
        label->SetAnchoring({{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}});
        hidden = Make("Hidden", root);
        hidden->AddComponent<UiGroup>()->SetAlpha(0.5f);
        Make("Back", hidden)->AddComponent<UiButton>()->SetAnchoring({{0, 1}, {0, 1}, {0, 1}, {120, 120}, {20, -20}});
        // Switched off only once its button exists, so the page starts complete but out of the
        // layout, and a single SetActive(true) brings it in.
        hidden->SetActive(false);
        holder = Make("Holder", root);
        score = Make("Score", holder)->AddComponent<UiText>();
        score->SetAnchoring({{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {400, 60}, {0, -20}});
        stray = Make("Stray", nullptr)->AddComponent<UiButton>();
    }
    GameObject* Make(const std::string& name, GameObject* parent) {
        return scene.CreateObject(name, parent ? &parent->transform() : nullptr);
    }

    // The scene owns the objects; these are plain pointers into it. After a Destroy and the frame
    // that carries it out, the pointer concerned must not be followed any more.
    Scene& scene;
    GameObject* root;
    GameObject* page;
    UiGroup* pageGroup;
    UiImage* panel;
    UiButton* play;
    UiText* label;
    GameObject* hidden;
    GameObject* holder;
    UiText* score;
    UiButton* stray;
};

// Gives each test its own engine and pages, and a reference layout to hold the kept one against.
// Tests bring their own UiTree, since how long a tree lives and what it has seen is what they are
// about.
class UiTreeTest : public ::testing::Test {
protected:
    /// The layout a tree that has never seen this one makes of it.
    std::string Fresh(const UiBox& box = kCanvas) const {
        // The tree lives only for this call, so it has nothing kept to reuse and leaves no watch
        // behind that could upset a later Watched() check.
        UiTree fresh;
        fresh.Update(pages.root->transform(), box);
        return Describe(fresh.Items());
    }

    // Must stay above the pages: members are built in the order declared, and the pages are made
    // in this engine's scene.
    Engine engine{Clock::Fixed(1.0 / 60)};
    Pages pages{engine.GetScene()};
};

// Each case changes one thing between two updates of the same tree, then compares the result with
// a new tree's. The changes range over structure, settings, poses and destruction, alone and
// mixed, because a kept layout has to notice each kind.
TEST_F(UiTreeTest, AfterEachChangeTheKeptLayoutIsTheOneMadeFromScratch) {
    struct Case {
        const char* name;
        std::function<void(Pages&)> change;
        bool frame = false;  // the change takes a frame (destruction)
        UiBox box = kCanvas;
    };
    const Case cases[] = {
        {"a hidden page shown", [](Pages& p) { p.hidden->SetActive(true); }},
        {"the page hidden", [](Pages& p) { p.page->SetActive(false); }},
        {"a plain holder hidden", [](Pages& p) { p.holder->SetActive(false); }},
        {"a label moved to another holder", [](Pages& p) { p.label->transform().SetParent(&p.holder->transform(), false); }},
        {"a button brought in from outside",
         [](Pages& p) { p.stray->transform().SetParent(&p.page->transform(), false); }},
        {"a button taken out of the canvas", [](Pages& p) { p.play->transform().SetParent(nullptr, false); }},
        {"the panel drawn last",
         [](Pages& p) {
             // Leaving the page and coming back puts the panel after the play button among the
             // page's children. The parent ends up the same; only the order tells the change.
             p.panel->transform().SetParent(nullptr, false);
             p.panel->transform().SetParent(&p.page->transform(), false);
         }},
        {"a new anchoring", [](Pages& p) { p.play->SetOffset({40, 120}); }},
        {"a new size", [](Pages& p) { p.score->SetSize({500, 60}); }},
        {"moved by its transform", [](Pages& p) { p.play->transform().SetLocalPosition({0, -200, 0}); }},
        {"scaled by its transform", [](Pages& p) { p.play->transform().SetLocalScale({1.2f, 1.2f, 1}); }},
        {"a button and its label moved at once",
         [](Pages& p) {
             // The label is the button's child, so its box changes twice over: through the
             // button's new offset and through its own scale.
             p.play->SetOffset({0, 300});
             p.label->transform().SetLocalScale({0.5f, 0.5f, 1});
         }},
        {"the page faded and the score moved at once",
         [](Pages& p) {
             // The two changes fall in separate branches under the root, so following only one of
             // them would leave the other stale.
             p.pageGroup->SetAlpha(0.25f);
             p.score->SetOffset({0, -60});
         }},
        {"the page faded", [](Pages& p) { p.pageGroup->SetAlpha(0.25f); }},
        {"the page faded out", [](Pages& p) { static_cast<Tintable*>(p.pageGroup)->SetColor({1, 1, 1, 0}); }},
        {"the page locked", [](Pages& p) { p.pageGroup->SetInteractable(false); }},
        {"the page lets pointers through", [](Pages& p) { p.pageGroup->SetBlocksInput(false); }},
        {"the page's group switched off", [](Pages& p) { p.pageGroup->SetEnabled(false); }},
        {"a button disabled", [](Pages& p) { p.play->SetInteractable(false); }},
        {"a field written by a script's set line",
         [](Pages& p) {
             // The set line names its field as text, "Play/UiButton.m_Offset", so the types are
             // registered before it runs.
             RegisterPlatformTypes();
             RunSetLine(Json{{"set", p.play->gameObject().Name() + "/UiButton.m_Offset"}, {"value", {0, 200}}});
         }},
        {"more poses changed than are named one by one",
         [](Pages& p) {
             // Each of the twelve writes differs from the one before, so each is a real change of
             // pose. The panel is scaled after them, to see that a change arriving late in a long
             // run is still found.
             for (int i = 1; i <= 12; ++i) p.label->transform().SetLocalPosition({0, static_cast<float>(i), 0});
             p.panel->transform().SetLocalScale({0.5f, 1, 1});
         }},
        {"two widgets moved by their poses alone",
         [](Pages& p) {
             // Only poses move: the kept widgets are all still there, and those moved are found by their poses.
             p.label->transform().SetLocalPosition({5, 5, 0});
             p.panel->transform().SetLocalScale({0.5f, 1, 1});
         }},
        {"a widget switched off", [](Pages& p) { p.panel->SetEnabled(false); }},
        {"a widget added to a plain holder", [](Pages& p) { p.holder->AddComponent<UiImage>(); }},
        {"a group added to a plain holder", [](Pages& p) { p.holder->AddComponent<UiGroup>()->SetAlpha(0.5f); }},
        {"a widget destroyed", [](Pages& p) { Destroy(p.panel); }, true},
        {"a widget destroyed as another component comes in its place",
         [](Pages& p) {
             // The object stays and gets another component before the frame ends, so it has as
             // many components afterwards as before. A check that only counted them would miss the
             // lost widget.
             Destroy(p.panel);
             p.panel->gameObject().AddComponent<Component>();
         },
         true},
        {"a widget destroyed as a group comes in its place",
         [](Pages& p) {
             Destroy(p.panel);
             p.panel->gameObject().AddComponent<UiGroup>()->SetAlpha(0.5f);
         },
         true},
        {"an object destroyed", [](Pages& p) { Destroy(&p.play->gameObject()); }, true},
        {"an object destroyed and another made in its place",
         [](Pages& p) {
             // One child goes and another comes under the same button, leaving the number of
             // children as it was.
             Destroy(&p.label->gameObject());
             p.Make("Caption", &p.play->gameObject())->AddComponent<UiText>()->SetSize({50, 50});
         },
         true},
        {"a square drawing area", [](Pages&) {}, false, {0, 0, 720, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hides the fixture's engine on purpose: cases destroy and move objects, so each one
        // starts from untouched pages.
        Engine engine{Clock::Fixed(1.0 / 60)};
        Pages p(engine.GetScene());
        engine.RunFrame();
        UiTree tree;
        tree.Update(p.root->transform(), kCanvas);
        const std::string before = Describe(tree.Items());
        c.change(p);
        // Destroy is carried out by the frame, so without this the second update would still find
        // the old widget.
        if (c.frame) engine.RunFrame();
        EXPECT_TRUE(tree.Update(p.root->transform(), c.box)) << "laid out again";
        UiTree fresh;
        fresh.Update(p.root->transform(), c.box);
        EXPECT_EQ(Describe(tree.Items()), Describe(fresh.Items()));
        // Without this a case whose change has no effect would pass, as both trees would agree on
        // the old layout.
        EXPECT_NE(Describe(tree.Items()), before) << "the case changes what is shown";
    }
}

// The other half of the bargain: writes that cannot alter a box or a state must not cost a new
// layout. All of them are made together before one update, and then a real change shows that the
// tree still listens.
TEST_F(UiTreeTest, WhatTheLayoutDoesNotReadKeepsTheLayout) {
    UiTree tree;
    ASSERT_TRUE(tree.Update(pages.root->transform(), kCanvas));
    const std::uint64_t version = tree.Version();
    // A text's words and a colour are read when drawing; the hidden page's insides, and anything
    // outside the canvas, are nobody's layout.
    pages.score->SetText("123 m");
    // A widget's own colour, alpha included, is not part of its item, unlike a group's alpha,
    // which reaches the widgets below it.
    pages.panel->SetColor({1, 0, 0, 0.5f});
    pages.play->transform().SetLocalRotation(15);
    pages.holder->transform().SetLocalPosition({30, 0, 0});  // a plain holder's pose is nobody's layout
    pages.hidden->transform().GetChild(0)->SetLocalPosition({50, 0, 0});
    pages.Make("Extra", pages.hidden);
    pages.stray->SetOffset({300, 300});
    pages.Make("Elsewhere", nullptr)->AddComponent<UiImage>();
    engine.RunFrame();
    EXPECT_FALSE(tree.Update(pages.root->transform(), kCanvas));
    EXPECT_EQ(tree.Version(), version);
    // Shows that the kept layout was right to stay, and not merely that the changes went
    // unnoticed.
    EXPECT_EQ(Describe(tree.Items()), Fresh());

    pages.play->SetOffset(pages.play->Anchoring().offset);
    EXPECT_FALSE(tree.Update(pages.root->transform(), kCanvas)) << "the same value written again";
    // One unit up from 80 is enough, and the version rises by exactly one for the one new layout.
    pages.play->SetOffset({0, 81});
    EXPECT_TRUE(tree.Update(pages.root->transform(), kCanvas));
    EXPECT_EQ(tree.Version(), version + 1);
}

TEST_F(UiTreeTest, APageFadedOutIsLaidOutAfreshWhenItShowsAgain) {
    UiTree tree;
    tree.Update(pages.root->transform(), kCanvas);
    EXPECT_TRUE(pages.play->transform().Watched());
    // At alpha 0 the page's widgets leave the items altogether, and with them go the watches on
    // their transforms.
    pages.pageGroup->SetAlpha(0);
    ASSERT_TRUE(tree.Update(pages.root->transform(), kCanvas));
    EXPECT_EQ(Describe(tree.Items()), Fresh()) << "nothing of the page is drawn or caught";
    // Nobody keeps the page's insides now: an animator may put their poses off again.
    EXPECT_FALSE(pages.play->transform().Watched());
    EXPECT_TRUE(pages.page->transform().Watched()) << "the page itself stays in the tree";
    // What happens on a page nobody sees waits until it shows.
    pages.play->SetOffset({0, 300});
    pages.label->transform().SetParent(&pages.page->transform(), false);
    // Destroys the image component only; its object stays on the page. With the new offset and the
    // moved label, three kinds of change now wait unseen.
    Destroy(pages.panel);
    engine.RunFrame();
    EXPECT_FALSE(tree.Update(pages.root->transform(), kCanvas));
    // Any alpha above 0 brings the page back, and the tree has to walk it anew: what it knew from
    // before the fade is out of date in all three ways.
    pages.pageGroup->SetAlpha(0.1f);
    ASSERT_TRUE(tree.Update(pages.root->transform(), kCanvas));
    EXPECT_EQ(Describe(tree.Items()), Fresh());
    // The panel was the page's first child. It is gone by now, so its pointer is only compared and
    // not followed.
    EXPECT_NE(tree.Items().front().widget, pages.panel);
    EXPECT_TRUE(pages.play->transform().Watched());
}

// The trees sit in optionals so that each can be ended at a chosen moment with reset().
TEST_F(UiTreeTest, ATreeGoneWatchesNothing) {
    // Two keepers of the same objects: each lets go of its own watch, and not of a destroyed object's.
    std::optional<UiTree> first(std::in_place), second(std::in_place);
    first->Update(pages.root->transform(), kCanvas);
    second->Update(pages.root->transform(), kCanvas);
    Destroy(&pages.label->gameObject());
    engine.RunFrame();
    first.reset();
    // A watch belongs to the tree that set it, so the button stays watched until the second tree
    // goes too.
    EXPECT_TRUE(pages.play->transform().Watched());
    second.reset();
    EXPECT_FALSE(pages.play->transform().Watched());
    EXPECT_FALSE(pages.root->transform().Watched());
}

TEST_F(UiTreeTest, SettingsAloneAreFollowedByWhoseTheyAre) {
    // One kept tree through a page's life of settings (fades, locks, moves), each step set against a
    // fresh walk; some steps write settings the layout does not read and must leave it alone.
    UiGroup* second = pages.page->AddComponent<UiGroup>();  // the layout reads the first group only
    // Steps build on each other, so their order matters: the offset of 250 written while the page
    // is invisible must appear when the next step fades it in.
    struct Step {
        const char* name;
        std::function<void(Pages&)> change;
        bool laidOut;
    };
    const Step steps[] = {
        {"the page faded out", [](Pages& p) { p.pageGroup->SetAlpha(0); }, true},
        {"a setting inside the page nobody sees", [](Pages& p) { p.play->SetOffset({0, 250}); }, false},
        {"the page fading in again", [](Pages& p) { p.pageGroup->SetAlpha(0.3f); }, true},
        {"the page fading on", [](Pages& p) { p.pageGroup->SetAlpha(0.6f); }, true},
        {"a button locked as the score moves",
         [](Pages& p) {
             p.play->SetInteractable(false);
             p.score->transform().SetLocalPosition({4, 4, 0});
         },
         true},
        {"the group after the first faded",
         [second](Pages&) {
             // Captured from the test, as Pages has no field for this group. Its alpha is not
             // read, so the update must return false.
             second->SetAlpha(0.2f);
         },
         false},
        {"a button outside the canvas moved, and one on a page switched off",
         [](Pages& p) {
             p.stray->SetOffset({10, 10});
             p.hidden->transform().GetChild(0)->gameObject().GetComponent<UiButton>()->SetSize({10, 10});
         },
         false},
        {"more settings than are named one by one",
         [](Pages& p) {
             // The fades end at 0.05 * 12 = 0.6, the alpha the page already had. What really
             // changes is the score's size, written last, which must not get lost behind the
             // twelve writes.
             for (int i = 1; i <= 12; ++i) p.pageGroup->SetAlpha(0.05f * static_cast<float>(i));
             p.score->SetSize({120, 40});
         },
         true},
        {"a fade with a page shown in the same frame",
         [](Pages& p) {
             // A setting and a change of structure together: the newly shown page needs a walk,
             // and the fade must be in its result as well.
             p.pageGroup->SetAlpha(0.9f);
             p.hidden->SetActive(true);
         },
         true},
        {"the page unlocked and let through",
         [](Pages& p) {
             p.pageGroup->SetInteractable(false);
             p.pageGroup->SetBlocksInput(false);
             // Lifts the button's own lock from the earlier step while the group around it is
             // being locked.
             p.play->SetInteractable(true);
         },
         true},
    };
    UiTree tree;
    tree.Update(pages.root->transform(), kCanvas);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(pages);
        // False is checked as strictly as true, so a tree that laid everything out each time would
        // fail here. No frame is run, as no step destroys anything.
        EXPECT_EQ(tree.Update(pages.root->transform(), kCanvas), step.laidOut);
        EXPECT_EQ(Describe(tree.Items()), Fresh());
    }
}

// What was kept for the first root must not survive: only the score lies under the holder, so one
// item is left.
TEST_F(UiTreeTest, ATreeGivenAnotherRootWalksIt) {
    UiTree tree;
    tree.Update(pages.root->transform(), kCanvas);
    tree.Update(pages.holder->transform(), kCanvas);
    ASSERT_EQ(tree.Items().size(), 1u);
    EXPECT_EQ(tree.Items()[0].widget, pages.score);
}

}  // namespace
}  // namespace platform
