// Multicast events: order, identity of handlers, lists replaced whole, handlers that outlive their owners.
#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "platform/core/event.hpp"
#include "support/probe.hpp"

namespace {

struct Counter {
    std::vector<std::string>* log;
    std::string name;
    void On(int v) { log->push_back(name + std::to_string(v)); }
};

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
    e.Unsubscribe({&a, &Counter::On});  // the first match goes
    e.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"b2", "a2"}));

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

TEST(EventTest, ARaiseSeesTheListAsItWasWhenItBegan) {
    std::vector<std::string> log;
    platform::Event<> e;
    platform::Event<>::HandlerType late([&] { log.push_back("late"); });
    platform::Event<>::HandlerType second([&] { log.push_back("second"); });
    platform::Event<>::HandlerType first([&] {
        log.push_back("first");
        e.Subscribe(late);
        e.Unsubscribe(second);
    });
    e.Subscribe(first);
    e.Subscribe(second);
    e.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    log.clear();
    e.Unsubscribe(first);
    e.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"late"}));
}

TEST(EventTest, HandlerOfADestroyedComponentIsSkippedAndDropped) {
    test::RegisterTestTypes();
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    auto* probe = engine.GetScene().CreateObject("P")->AddComponent<test::Probe>();
    platform::Event<> e;
    e.Subscribe({probe, &test::Probe::Hit});
    e.Raise();
    EXPECT_EQ(probe->hits, 1);
    platform::Destroy(&probe->gameObject());
    engine.RunFrame();
    EXPECT_FALSE(e.HasSubscribers());
    e.Raise();  // must not call into freed memory (the sanitizer run checks)
    EXPECT_EQ(e.SubscriberCount(), 0u);
}

}  // namespace
