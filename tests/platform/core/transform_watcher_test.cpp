// Transform watchers: told of the first change after each look, through parents, until they let go.
#include <gtest/gtest.h>

#include "platform/core/engine.hpp"

namespace {

// Counts the calls and reads no transform, so being told is never itself a look.
struct Counter final : platform::TransformWatcher {
    void TransformChanged() override { ++told; }
    int told = 0;
};

TEST(TransformWatcherTest, ToldOfTheFirstChangeAfterEachLookThroughParents) {
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    auto& scene = engine.GetScene();
    auto* parent = scene.CreateObject("Parent");
    auto* child = scene.CreateObject("Child", &parent->transform());
    auto* other = scene.CreateObject("Other");
    Counter watcher, second;
    watcher.Watch(child->transform());
    second.Watch(child->transform());
    (void)child->transform().Version();  // the first look

    struct Case {
        const char* what;
        // The lambdas capture nothing and so convert to a plain function pointer; each takes the
        // three objects and leaves unnamed those it does not need.
        void (*write)(platform::GameObject& parent, platform::GameObject& child, platform::GameObject& other);
        bool look;  // read the child's transform afterwards
        int told;   // in all, so far
    };
    // The rows run in order on one scene and told is a running total, so they cannot be reordered
    // alone. The first row does not look, which is why the second, a real change, brings no new
    // call; the look after it arms the watchers again.
    const Case cases[] = {
        {"its own move", [](auto&, auto& c, auto&) { c.transform().SetLocalPosition({1, 0, 0}); }, false, 1},
        {"another before a look: not told again", [](auto&, auto& c, auto&) { c.transform().SetLocalRotation(5); }, true, 1},
        {"a write that changes nothing", [](auto&, auto& c, auto&) { c.transform().SetLocalRotation(5); }, true, 1},
        {"the parent's move", [](auto& p, auto&, auto&) { p.transform().SetPosition({0, 3, 0}); }, true, 2},
        {"the parent's scale", [](auto& p, auto&, auto&) { p.transform().SetLocalScale({2, 2, 1}); }, true, 3},
        {"a new parent", [](auto&, auto& c, auto& o) { c.transform().SetParent(&o.transform()); }, true, 4},
        {"the old parent no longer counts", [](auto& p, auto&, auto&) { p.transform().SetPosition({9, 9, 0}); }, true, 4},
        {"the new one does", [](auto&, auto&, auto& o) { o.transform().SetLocalRotation(30); }, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write(*parent, *child, *other);
        // Reading the position counts as a look just as reading the version does.
        if (c.look) (void)child->transform().Position();
        EXPECT_EQ(watcher.told, c.told);
        EXPECT_EQ(second.told, c.told) << "every watcher of the transform is told";
    }

    second.Unwatch();
    // The last row ended with a look, so this move is told: 5 becomes 6 for the watcher still
    // attached.
    child->transform().SetLocalPosition({4, 4, 0});
    EXPECT_EQ(watcher.told, 6);
    EXPECT_EQ(second.told, 5) << "let go: no longer told";
    {
        // Destroyed at the end of the block without a call to Unwatch, so its destructor has to
        // detach it.
        Counter passing;
        passing.Watch(child->transform());
    }  // gone: it must have let go, or the next change would reach it
    (void)child->transform().Version();
    // The version read just above is needed: without that look the move would go untold and the
    // count would stay at 6.
    child->transform().SetLocalPosition({5, 4, 0});
    EXPECT_EQ(watcher.told, 7);
}

}  // namespace
