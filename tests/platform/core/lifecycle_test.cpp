// The moments of components and the scene's ownership of objects.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/scene.hpp"
#include "support/probe.hpp"

namespace {

using platform::GameObject;
using test::Probe;

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::RegisterTestTypes();
        Probe::Journal().clear();
    }
    Probe* AddProbe(GameObject* o, std::string label) {
        auto* p = o->AddComponent<Probe>();
        p->label = std::move(label);
        return p;
    }
    std::vector<std::string> TakeJournal() { return std::exchange(Probe::Journal(), {}); }

    platform::Engine engine{platform::Clock::Fixed(1.0 / 60)};
    platform::Scene& scene = engine.GetScene();
};

TEST_F(LifecycleTest, BatchWakesInCreationOrderAndStartsBeforeFirstUpdate) {
    scene.BeginBatch();
    auto* a = scene.CreateObject("A");
    auto* b = scene.CreateObject("B");
    Probe* pa = AddProbe(a, "a");
    AddProbe(b, "b");
    pa->label = "a";
    EXPECT_TRUE(TakeJournal().empty()) << "nothing wakes inside a batch";
    scene.EndBatch();
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    engine.RunFrame();
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate",
                                                       "b.LateUpdate"}));
}

// A batch of many new things (a piece) grows the scene's lists ahead of need; the small batches that
// follow (a chest's coins) fit in that room and grow nothing.
TEST_F(LifecycleTest, ABatchOfManyThingsMakesRoomSoFewerLaterGrowNothing) {
    auto batch = [&](int objects) {
        scene.BeginBatch();
        for (int i = 0; i < objects; ++i) AddProbe(scene.CreateObject("O"), "o");
        scene.EndBatch();
    };
    batch(3);
    EXPECT_LT(scene.AllObjects().capacity(), 64u) << "a few things made leave the lists as they grew";
    batch(40);
    const std::size_t made = scene.AllObjects().size();
    ASSERT_GE(scene.AllObjects().capacity(), made + made / 2 + 64);
    const GameObject* const* objects = scene.AllObjects().data();
    for (int i = 0; i < 10; ++i) {
        batch(3);
        platform::Destroy(scene.AllObjects().back());
        engine.RunFrame();
    }
    EXPECT_EQ(scene.AllObjects().data(), objects) << "the list of objects never moved";
}

TEST_F(LifecycleTest, InactiveObjectWakesAtFirstActivationAndDisabledComponentSkipsFrames) {
    auto* parent = scene.CreateObject("Parent");
    parent->SetActive(false);
    auto* child = scene.CreateObject("Child", &parent->transform());
    AddProbe(child, "c");
    EXPECT_FALSE(child->ActiveInHierarchy());
    engine.RunFrame();
    EXPECT_TRUE(TakeJournal().empty());

    parent->SetActive(true);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    Probe* p = child->GetComponent<Probe>();
    p->SetEnabled(false);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"c.OnDisable"}));
    engine.RunFrame();
    EXPECT_TRUE(TakeJournal().empty()) << "a disabled component gets no Start or Update";
    p->SetEnabled(true);
    engine.RunFrame();
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"c.OnEnable", "c.Start", "c.Update", "c.LateUpdate"}));
    parent->SetActive(false);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"c.OnDisable"}));
}

TEST_F(LifecycleTest, DestroyHappensAtTheEndOfTheFrameAndRefsReadNone) {
    auto* o = scene.CreateObject("Doomed");
    auto* child = scene.CreateObject("Child", &o->transform());
    Probe* p = AddProbe(child, "p");
    platform::Ref<Probe> ref(p);
    platform::Ref<GameObject> objectRef(o);
    TakeJournal();

    platform::Destroy(o);
    EXPECT_TRUE(ref) << "still there until the frame ends";
    engine.RunFrame();
    const auto journal = TakeJournal();
    ASSERT_GE(journal.size(), 3u);
    EXPECT_EQ(journal[journal.size() - 2], "p.OnDisable");
    EXPECT_EQ(journal.back(), "p.OnDestroy");
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objectRef);
    EXPECT_TRUE(scene.AllObjects().empty());
}

#ifndef NDEBUG
// With checks on (debug and sanitizer builds), using a reference to a destroyed object stops at
// once and says where, instead of reading freed memory.
TEST_F(LifecycleTest, UsingARefToADestroyedObjectStopsAndSaysWhere) {
    auto* o = scene.CreateObject("Gone");
    platform::Ref<GameObject> ref(o);
    platform::Destroy(o);
    engine.RunFrame();
    EXPECT_DEATH((void)ref->Name(), "object.hpp:[0-9]+: .*check failed: .*destroyed object");
}
#endif

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
    auto* o = scene.CreateObject("Later");
    platform::Ref<GameObject> ref(o);
    platform::Destroy(o, 0.1f);
    for (int i = 0; i < 5; ++i) engine.RunFrame();
    EXPECT_TRUE(ref) << "5 frames are 0.083 s";
    engine.RunFrame();
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, StaggeredDestroysEachGoOnTheirOwnFrameWhileTheRestWait) {
    // Waiting destroys stay queued between frames while others go around them; each must go exactly once,
    // on its own frame, including one queued twice and one whose object went earlier by another destroy.
    struct Case {
        const char* name;
        float delay;
        int goneAfterFrame;
    };
    const Case cases[] = {{"Now", 0, 1}, {"Short", 0.04f, 3}, {"Long", 0.1f, 6}, {"Twice", 0.02f, 2}, {"Child", 0.1f, 3}};
    std::vector<platform::Ref<GameObject>> refs;
    for (const Case& c : cases) {
        GameObject* parent = c.name == std::string("Child") ? refs[1].Get() : nullptr;
        GameObject* o = scene.CreateObject(c.name, parent ? &parent->transform() : nullptr);
        refs.emplace_back(o);
        platform::Destroy(o, c.delay);
    }
    platform::Destroy(refs[3].Get(), 0.08f);
    for (int frame = 1; frame <= 7; ++frame) {
        engine.RunFrame();
        for (std::size_t i = 0; i < refs.size(); ++i)
            EXPECT_EQ(static_cast<bool>(refs[i]), frame < cases[i].goneAfterFrame) << cases[i].name << " after frame " << frame;
    }
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    auto* o = scene.CreateObject("Keeps");
    Probe* p = AddProbe(o, "p");
    platform::Destroy(p);
    engine.RunFrame();
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(scene.AllObjects().size(), 1u);
}

TEST_F(LifecycleTest, WhatIsDestroyedLeavesEveryListAndTheRestKeepTheirOrder) {
    // A few destroyed among many are looked up one by one, many are dropped in one walk: either way
    // the survivors keep creation order in the object list and in the frames' calls.
    struct Case {
        const char* name;
        std::vector<int> objects;     // destroyed whole, with their children
        std::vector<int> components;  // only the probe goes
    };
    const Case cases[] = {
        {"one in the middle", {37}, {}},
        {"the first and the last", {0, 59}, {}},
        {"a parent with its children", {10}, {}},
        {"components only", {}, {5, 6, 40}},
        {"objects and components together", {3, 50}, {4, 51}},
        {"a run of neighbours, then one far on", {20, 21, 22, 57}, {23, 24}},
        {"most of them", {0, 2, 4, 6, 8, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44}, {1, 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.Clear();
        std::vector<GameObject*> objects;
        std::vector<Probe*> probes;
        for (int i = 0; i < 60; ++i) {
            // Objects 11 to 13 are children of object 10.
            GameObject* parent = i >= 11 && i <= 13 ? objects[10] : nullptr;
            objects.push_back(scene.CreateObject("o" + std::to_string(i), parent ? &parent->transform() : nullptr));
            probes.push_back(AddProbe(objects.back(), std::to_string(i)));
        }
        std::vector<bool> objectGone(60, false), probeGone(60, false);
        for (int i : c.objects) {
            platform::Destroy(objects[static_cast<std::size_t>(i)]);
            for (int k = i; k == i || (i == 10 && k <= 13); ++k) objectGone[k] = probeGone[k] = true;
        }
        for (int i : c.components) {
            platform::Destroy(probes[static_cast<std::size_t>(i)]);
            probeGone[static_cast<std::size_t>(i)] = true;
        }
        engine.RunFrame();
        TakeJournal();
        engine.RunFrame();
        std::vector<std::string> expectedNames, expectedUpdates;
        for (int i = 0; i < 60; ++i) {
            if (!objectGone[static_cast<std::size_t>(i)]) expectedNames.push_back("o" + std::to_string(i));
            if (!probeGone[static_cast<std::size_t>(i)]) expectedUpdates.push_back(std::to_string(i) + ".Update");
        }
        std::vector<std::string> names, updates;
        for (const GameObject* o : scene.AllObjects()) names.push_back(o->Name());
        for (const std::string& line : TakeJournal())
            if (line.ends_with(".Update")) updates.push_back(line);
        EXPECT_EQ(names, expectedNames);
        EXPECT_EQ(updates, expectedUpdates);
    }
}

TEST_F(LifecycleTest, FindersSeeActiveObjectsUnlessAskedAndTheWalkSeesAll) {
    auto* hidden = scene.CreateObject("Hidden");
    hidden->SetTag("Thing");
    hidden->SetActive(false);
    auto* shown = scene.CreateObject("Shown");
    shown->SetTag("Thing");
    EXPECT_EQ(scene.FindWithTag("Thing"), shown);
    EXPECT_EQ(scene.FindWithTag("None"), nullptr);
    ASSERT_EQ(scene.AllObjects().size(), 2u);
    EXPECT_EQ(scene.AllObjects()[0], hidden);
    // By name: active objects only, unless the inactive are asked for too.
    EXPECT_EQ(scene.Find("Hidden"), nullptr);
    EXPECT_EQ(scene.Find("Hidden", true), hidden);
    EXPECT_EQ(scene.Find("Shown"), shown);
}

TEST_F(LifecycleTest, GetComponentInChildrenSearchesDepthFirstAndSkipsInactive) {
    auto* root = scene.CreateObject("Root");
    auto* a = scene.CreateObject("A", &root->transform());
    auto* b = scene.CreateObject("B", &a->transform());
    Probe* deep = AddProbe(b, "deep");
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), deep);
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(true), deep);
}

TEST_F(LifecycleTest, ComponentsAddedDuringUpdateStartNextFrame) {
    struct Spawner : platform::Component {
        void Update() override {
            if (!spawned) spawned = gameObject().AddComponent<Probe>();
        }
        Probe* spawned = nullptr;
    };
    auto* o = scene.CreateObject("Spawner");
    auto* s = o->AddComponent<Spawner>();
    engine.RunFrame();
    ASSERT_NE(s->spawned, nullptr);
    s->spawned->label = "late";
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"probe.Awake", "probe.OnEnable"}));
    engine.RunFrame();
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"late.Start", "late.Update", "late.LateUpdate"}));
}

// Taken out of the frames and put back, from outside a frame or by another's Update (before it, at
// it, after it): everyone still updates once a frame, in creation order, and one put back further on
// updates in the frame it came back in.
TEST_F(LifecycleTest, AComponentOutOfTheFramesComesBackInItsPlace) {
    struct Switcher : Probe {
        void Update() override {
            Probe::Update();
            for (Probe* p : off) p->SetUpdating(false);
            for (Probe* p : on) p->SetUpdating(true);
            off.clear();
            on.clear();
        }
        std::vector<Probe*> off, on;
    };
    Probe* a = AddProbe(scene.CreateObject("A"), "a");
    auto* s = scene.CreateObject("S")->AddComponent<Switcher>();
    s->label = "s";
    Probe* b = AddProbe(scene.CreateObject("B"), "b");
    Probe* c = AddProbe(scene.CreateObject("C"), "c");
    engine.RunFrame();
    TakeJournal();
    auto updates = [&] {
        engine.RunFrame();
        std::vector<std::string> order;
        for (const std::string& line : TakeJournal())
            if (line.ends_with(".Update")) order.push_back(line.substr(0, line.find('.')));
        return order;
    };
    using Order = std::vector<std::string>;
    b->SetUpdating(false);
    EXPECT_EQ(updates(), (Order{"a", "s", "c"}));
    EXPECT_FALSE(b->Updating());
    s->on = {b};  // put back after the one that does it: this very frame
    s->off = {a};  // taken out after its turn: the rest keep theirs
    EXPECT_EQ(updates(), (Order{"a", "s", "b", "c"}));
    s->on = {a};  // put back before it: from the next frame
    s->off = {s};  // itself, then back at once: no second turn
    s->on.push_back(s);
    EXPECT_EQ(updates(), (Order{"s", "b", "c"}));
    EXPECT_EQ(updates(), (Order{"a", "s", "b", "c"}));
    s->off = {s, c};
    EXPECT_EQ(updates(), (Order{"a", "s", "b"}));
    a->SetUpdating(true);  // already in: nothing changes
    c->SetUpdating(true);
    s->SetUpdating(true);
    EXPECT_EQ(updates(), (Order{"a", "s", "b", "c"}));
}

// Switched off or on by another's Update or LateUpdate, before or after it in creation order, through
// the component or its object: a turn still to come this frame follows the switch at once, one that
// has passed is not taken again, and the next frame sees the new state whole.
struct Switch {
    const char* name;
    bool targetFirst;
    bool fromLateUpdate;
    bool turnOn;
    std::vector<std::string> thisFrame;
    std::vector<std::string> nextFrame;
};

class LifecycleSwitchTest : public LifecycleTest, public ::testing::WithParamInterface<std::tuple<Switch, bool>> {};

TEST_P(LifecycleSwitchTest, AnotherComponentsSwitchTakesEffectAtTheTargetsTurn) {
    const auto& [c, throughObject] = GetParam();
    struct Switcher : platform::Component {
        void Update() override {
            if (!late && act) std::exchange(act, nullptr)();
        }
        void LateUpdate() override {
            if (late && act) std::exchange(act, nullptr)();
        }
        bool late = false;
        std::function<void()> act;
    };
    Probe* target = nullptr;
    Switcher* switcher = nullptr;
    for (int i = 0; i < 2; ++i) {
        if ((i == 0) == c.targetFirst) target = AddProbe(scene.CreateObject("T"), "t");
        else switcher = scene.CreateObject("S")->AddComponent<Switcher>();
    }
    auto set = [&, throughObject = throughObject](bool on) {
        if (throughObject) target->gameObject().SetActive(on);
        else target->SetEnabled(on);
    };
    engine.RunFrame();
    if (c.turnOn) set(false);
    switcher->late = c.fromLateUpdate;
    switcher->act = [&] { set(c.turnOn); };
    auto frame = [&] {
        TakeJournal();
        engine.RunFrame();
        std::vector<std::string> turns;
        for (const std::string& line : TakeJournal())
            if (line.ends_with("Update")) turns.push_back(line);
        return turns;
    };
    EXPECT_EQ(frame(), c.thisFrame);
    EXPECT_EQ(frame(), c.nextFrame);
}

using Turns = std::vector<std::string>;
const Turns kBoth{"t.Update", "t.LateUpdate"};
INSTANTIATE_TEST_SUITE_P(
    Switches, LifecycleSwitchTest,
    ::testing::Combine(
        ::testing::Values(Switch{"OffLaterInUpdate", false, false, false, {}, {}},
                          Switch{"OffEarlierInUpdate", true, false, false, {"t.Update"}, {}},
                          Switch{"OnLaterInUpdate", false, false, true, kBoth, kBoth},
                          Switch{"OnEarlierInUpdate", true, false, true, {"t.LateUpdate"}, kBoth},
                          Switch{"OffLaterInLateUpdate", false, true, false, {"t.Update"}, {}},
                          Switch{"OffEarlierInLateUpdate", true, true, false, kBoth, {}},
                          Switch{"OnLaterInLateUpdate", false, true, true, {"t.LateUpdate"}, kBoth},
                          Switch{"OnEarlierInLateUpdate", true, true, true, {}, kBoth}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "ThroughObject" : "");
    });

TEST_F(LifecycleTest, QuitAndPauseReachLiveComponents) {
    AddProbe(scene.CreateObject("A"), "a");
    TakeJournal();
    scene.ApplicationPause(true);
    engine.Shutdown();
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a.Pause", "a.OnApplicationQuit", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, OnlyClassesWithUpdateAreVisitedEveryFrame) {
    EXPECT_EQ(platform::Component::CallbacksOf<test::Quiet>(), 0);
    EXPECT_EQ(platform::Component::CallbacksOf<Probe>(), platform::kUpdate | platform::kLateUpdate);
}

}  // namespace
