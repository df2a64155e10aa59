// Multicast events: order, identity of handlers, lists changed during a raise, handlers that outlive their owners.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/event.hpp"
#include "support/probe.hpp"

namespace {

// Handlers keep the address of a Counter and write through its log pointer, so both the Counter
// and the log must outlive any raise that calls them.
struct Counter {
    std::vector<std::string>* log;
    std::string name;
    void On(int v) { log->push_back(name + std::to_string(v)); }
};

// Each pair of braces builds a new handler, so unsubscribing works only if handlers compare equal
// by object and method rather than by their own address.
TEST(EventTest, CallsInSubscriptionOrderAndUnsubscribesByTheSameHandler) {
    std::vector<std::string> log;
    Counter a{&log, "a"}, b{&log, "b"};
    platform::Event<int> e;
    EXPECT_FALSE(e.HasSubscribers());
    e.Subscribe({&a, &Counter::On});
    e.Subscribe({&b, &Counter::On});
    e.Subscribe({&a, &Counter::On});
    e.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a1"}));

    log.clear();
    // The list goes from a, b, a to b, a. Removing the last match instead would log a2 before b2.
    e.Unsubscribe({&a, &Counter::On});  // the first match goes
    e.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"b2", "a2"}));

    // A lambda offers no object and method to rebuild an equal handler from, so this one is kept
    // in a variable and the same handler is used to unsubscribe.
    platform::Event<int>::HandlerType lambda([&](int v) { log.push_back("l" + std::to_string(v)); });
    e.Subscribe(lambda);
    e.Unsubscribe({&b, &Counter::On});
    e.Unsubscribe({&a, &Counter::On});
    log.clear();
    e.Raise(3);
    EXPECT_EQ(log, (std::vector<std::string>{"l3"}));
    e.Unsubscribe(lambda);
    EXPECT_FALSE(e.HasSubscribers());
}

// Handlers that change the list they are raised from. Each case's handlers log their names; the
// first raise is the one during which the changes happen, the second shows the list they left.
struct Changing {
    platform::Event<> event;
    std::vector<std::string> log;
    // Kept by name so that Unsubscribe presents the same handler that Subscribe did. The handlers
    // capture this, so the object must not be copied or moved once any have been added.
    std::map<std::string, platform::Event<>::HandlerType> handlers;
    // Above zero only inside RaiseNested; handlers called then log their names in brackets, which
    // separates the two raises in the expected lists.
    int depth = 0;

    /// A handler that logs `name`, then does `then` (on its first call only, so nothing repeats for ever).
    void Add(const std::string& name, std::function<void()> then = {}) {
        // Shared by all copies of the handler, so one that is subscribed twice still does its
        // follow-up once in total.
        auto calls = std::make_shared<int>(0);
        handlers[name] = platform::Event<>::HandlerType([this, name, then, calls] {
            log.push_back(depth > 0 ? "(" + name + ")" : name);
            // The count goes up before the follow-up runs. When that follow-up raises the event
            // again, the handler is re-entered with the count at 1 and does not recurse.
            if (then && (*calls)++ == 0) then();
        });
    }
    void Subscribe(const std::string& name) { event.Subscribe(handlers.at(name)); }
    void Unsubscribe(const std::string& name) { event.Unsubscribe(handlers.at(name)); }
    void RaiseNested() {
        ++depth;
        event.Raise();
        --depth;
    }
};

TEST(EventTest, ARaiseCallsTheListAsItWasWhenItBegan) {
    struct Case {
        const char* name;
        std::function<void(Changing&)> arrange;  // adds the handlers and subscribes them
        std::vector<std::string> first, second;
    };
    const Case cases[] = {
        {"added during a raise waits for the next",
         [](Changing& c) {
             c.Add("late");
             // The second raise calls this handler again, but its follow-up is spent, so "late" is
             // subscribed only once.
             c.Add("a", [&c] { c.Subscribe("late"); });
             c.Add("b");
             c.Subscribe("a"), c.Subscribe("b");
         },
         {"a", "b"}, {"a", "b", "late"}},
        {"removing itself finishes this raise and misses the next",
         [](Changing& c) {
             c.Add("a");
             c.Add("self", [&c] { c.Unsubscribe("self"); });
             c.Add("b");
             c.Subscribe("a"), c.Subscribe("self"), c.Subscribe("b");
         },
         {"a", "self", "b"}, {"a", "b"}},
        {"one removed by another is still called in this raise only",
         [](Changing& c) {
             c.Add("b");
             c.Add("a", [&c] { c.Unsubscribe("b"); });
             c.Add("c");
             c.Subscribe("a"), c.Subscribe("b"), c.Subscribe("c");
         },
         {"a", "b", "c"}, {"a", "c"}},
        {"cleared during a raise",
         [](Changing& c) {
             c.Add("a", [&c] { c.event.Clear(); });
             c.Add("b");
             c.Subscribe("a"), c.Subscribe("b");
         },
         {"a", "b"}, {}},
        {"a raise inside a raise sees the list as that raise began",
         [](Changing& c) {
             c.Add("late");
             c.Add("a", [&c] {
                 // Subscribing before the nested raise is the point: the inner raise begins with
                 // "late" in the list and calls it, while the outer one continues with the list it
                 // started from.
                 c.Subscribe("late");
                 c.RaiseNested();
             });
             c.Add("b");
             c.Subscribe("a"), c.Subscribe("b");
         },
         {"a", "(a)", "(b)", "(late)", "b"}, {"a", "b", "late"}},
        {"removed inside a nested raise, then the outer raise goes on",
         [](Changing& c) {
             c.Add("b");
             c.Add("a", [&c] { c.RaiseNested(); });
             c.Add("remover", [&c] {
                 // The nested call comes first, with depth at 1, so "b" is removed there. The
                 // outer raise still calls "b" from its own list, and its later call to this
                 // handler finds the follow-up spent.
                 if (c.depth > 0) c.Unsubscribe("b");
             });
             c.Subscribe("a"), c.Subscribe("b"), c.Subscribe("remover");
         },
         {"a", "(a)", "(b)", "(remover)", "b", "remover"}, {"a", "remover"}},
        {"the same handler twice: removing it takes the first only",
         [](Changing& c) {
             c.Add("x");
             // The list x, a, x becomes a, x. Had the last match gone instead, the second raise
             // would log "x" before "a".
             c.Add("a", [&c] { c.Unsubscribe("x"); });
             c.Subscribe("x"), c.Subscribe("a"), c.Subscribe("x");
         },
         {"x", "a", "x"}, {"a", "x"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Changing c;
        // Arranged in place, because the handlers hold the address of this object; a fresh one for
        // each case also starts the log and the call counts anew.
        k.arrange(c);
        c.event.Raise();
        EXPECT_EQ(c.log, k.first);
        c.log.clear();
        c.event.Raise();
        EXPECT_EQ(c.log, k.second);
    }
}

TEST(EventTest, ListsMovedByRaisesTakeTurnsAndKeepEveryChange) {
    // Every raise moves the list (its first handler adds or removes "p"), so the moved-from list comes
    // back as the spare for the next move; changes between raises are made in place.
    Changing c;
    c.Add("p");
    c.Add("q");
    bool on = false;
    // Put into the map directly because Add runs a follow-up only on the first call, and this
    // handler has to change the list on every raise.
    c.handlers["toggle"] = platform::Event<>::HandlerType([&c, &on] {
        c.log.push_back("toggle");
        on ? c.Unsubscribe("p") : c.Subscribe("p");
        on = !on;
    });
    c.Subscribe("toggle");
    std::vector<std::vector<std::string>> seen;
    for (int round = 0; round < 4; ++round) {
        c.log.clear();
        c.event.Raise();
        seen.push_back(c.log);
        // Adds and removes "q" between raises, so it must never appear in a log and the list must
        // end as it was.
        c.Subscribe("q");
        c.Unsubscribe("q");
    }
    using Log = std::vector<std::string>;
    // In rounds 0 and 2 "p" is added too late to be called; in rounds 1 and 3 it is removed but
    // still called, since the raise had already begun.
    EXPECT_EQ(seen, (std::vector<Log>{{"toggle"}, {"toggle", "p"}, {"toggle"}, {"toggle", "p"}}));
    // The fourth raise removed "p", which leaves only the toggle.
    EXPECT_EQ(c.event.SubscriberCount(), 1u);
}

TEST(EventTest, AHandlerMayDestroyItsEventDuringTheRaise) {
    std::vector<std::string> log;
    auto owned = std::make_unique<platform::Event<>>();
    owned->Subscribe(platform::Event<>::HandlerType([&] {
        log.push_back("first");
        // Destroys the event while this handler, one of its own subscribers, is still running. The
        // second handler must be called all the same, and it touches only the log, which outlives
        // the event.
        owned.reset();
    }));
    owned->Subscribe(platform::Event<>::HandlerType([&] { log.push_back("second"); }));
    owned->Raise();  // the sanitizer run checks that nothing freed is touched
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

TEST(EventTest, HandlerOfADestroyedComponentIsSkippedAndDropped) {
    test::RegisterTestTypes();
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    auto* probe = engine.GetScene().CreateObject("P")->AddComponent<test::Probe>();
    platform::Event<> e;
    e.Subscribe({probe, &test::Probe::Hit});
    e.Raise();
    // Read before the object is destroyed; after the frame below, probe no longer points to a live
    // component.
    EXPECT_EQ(probe->hits, 1);
    platform::Destroy(&probe->gameObject());
    engine.RunFrame();
    // Nothing has unsubscribed the handler and no raise has come since, so this check must itself
    // see that the component is gone. The count after the raise then shows that the entry was
    // dropped.
    EXPECT_FALSE(e.HasSubscribers());
    e.Raise();  // must not call into freed memory (the sanitizer run checks)
    EXPECT_EQ(e.SubscriberCount(), 0u);
}

}  // namespace
