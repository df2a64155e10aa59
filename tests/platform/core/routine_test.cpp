// Routines: when they run, what their waits wait for, and when they stop.
#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "platform/core/time.hpp"
#include "support/probe.hpp"

namespace {

using platform::Routine;

// Each test gets its own engine on a fixed clock of 1/60 s a frame, so a wait in seconds ends
// after a known number of Frames.
class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::RegisterTestTypes();
        owner = scene.CreateObject("Owner")->AddComponent<test::Probe>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame();
    }

    platform::Engine engine{platform::Clock::Fixed(1.0 / 60)};
    // Refers into engine, so it must stay declared after it: members are initialised in the order
    // they are declared.
    platform::Scene& scene = engine.GetScene();
    test::Probe* owner = nullptr;
    std::vector<std::string> steps;
};

// The coroutine keeps a reference to steps, so the vector must outlive its last resumption. One
// entry means that it still waits, two that the wait has ended.
Routine Steps(std::vector<std::string>& steps, platform::detail::WaitAwaiter wait) {
    steps.push_back("before");
    co_await std::move(wait);
    steps.push_back("after");
}

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWait) {
    Frames(1);
    owner->StartRoutine(Steps(steps, platform::NextFrame()));
    EXPECT_EQ(steps, (std::vector<std::string>{"before"}));
    Frames(1);
    EXPECT_EQ(steps.size(), 2u);
}

TEST_F(RoutineTest, ScaledWaitsFreezeAtTimeScaleZeroAndRealWaitsDoNot) {
    std::vector<std::string> scaled, real;
    platform::Time::SetTimeScale(0);
    // Both waits start in the same frame and differ only in their clock. Five frames give 5/60 =
    // 0.083 s, six give 0.1 s.
    owner->StartRoutine(Steps(scaled, platform::WaitForSeconds(0.1f)));
    owner->StartRoutine(Steps(real, platform::WaitForSecondsRealtime(0.1f)));
    Frames(5);
    EXPECT_EQ(real.size(), 1u) << "5 frames are less than 0.1 s";
    Frames(1);
    EXPECT_EQ(real.size(), 2u) << "the sixth 1/60 s frame ends a 0.1 s wait";
    Frames(60);
    EXPECT_EQ(scaled.size(), 1u) << "no game time passes at time scale 0";
    platform::Time::SetTimeScale(1);
    Frames(6);
    EXPECT_EQ(scaled.size(), 2u);
}

TEST_F(RoutineTest, WaitUntilAndEndOfFrame) {
    bool flag = false;
    owner->StartRoutine(Steps(steps, platform::WaitUntil([&] { return flag; })));
    Frames(3);
    EXPECT_EQ(steps.size(), 1u);
    flag = true;
    Frames(1);
    EXPECT_EQ(steps.size(), 2u);

    std::vector<std::string> late;
    struct Marker : platform::Component {
        std::vector<std::string>* log;
        void LateUpdate() override { log->push_back("late-update"); }
    };
    auto* marker = scene.CreateObject("M")->AddComponent<Marker>();
    marker->log = &late;
    // The marker logs into the same vector as the routine, so one comparison shows that the
    // routine resumes after LateUpdate of the same frame.
    owner->StartRoutine(Steps(late, platform::EndOfFrame()));
    Frames(1);
    EXPECT_EQ(late, (std::vector<std::string>{"before", "late-update", "after"}));
}

TEST_F(RoutineTest, StopsWhenItsObjectIsDeactivatedOrDestroyed) {
    // 0.05 s is three frames, so ten frames would surely have resumed a routine that was still
    // alive.
    owner->StartRoutine(Steps(steps, platform::WaitForSeconds(0.05f)));
    owner->gameObject().SetActive(false);
    Frames(10);
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_EQ(scene.Routines().Count(), 0u);

    // Active again, because an inactive object would refuse the second routine.
    owner->gameObject().SetActive(true);
    std::vector<std::string> other;
    owner->StartRoutine(Steps(other, platform::WaitForSeconds(0.05f)));
    platform::Destroy(&owner->gameObject());
    Frames(10);
    EXPECT_EQ(other.size(), 1u);
    EXPECT_EQ(scene.Routines().Count(), 0u);
}

TEST_F(RoutineTest, AnInactiveObjectStartsNoRoutine) {
    owner->gameObject().SetActive(false);
    EXPECT_FALSE(owner->StartRoutine(Steps(steps, platform::NextFrame())));
    // Not even "before" is logged: calling Steps only creates the coroutine, and its body waits
    // for StartRoutine to run it.
    EXPECT_TRUE(steps.empty());
}

TEST_F(RoutineTest, WaitsForAnAsyncResult) {
    platform::AsyncResult<int> result;
    owner->StartRoutine(Steps(steps, platform::WaitFor(result)));
    Frames(2);
    EXPECT_EQ(steps.size(), 1u);
    result.Set(7);
    Frames(1);
    EXPECT_EQ(steps.size(), 2u);
}

}  // namespace
