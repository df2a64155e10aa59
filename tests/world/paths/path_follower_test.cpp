// The path follower: its four ways of travelling, arrival, pauses, loops, the smart follower's range
// box, and the velocity it measures.
#include "world/paths/path_scene.hpp"

#include <cmath>

#include "platform/core/time.hpp"

namespace {

using Tolvane::Utilities::PathFollower;
using platform::Json;
using platform::Vector3;

// Point speeds are per second, at 60 frames a second, so speed 6 moves 0.1 a frame. The
// acceleration and maxSpeed of an accelerating leg count per frame instead.
class PathFollowerTest : public test::PathScene {
protected:
    float X(const PathFollower* f) const { return f->transform().Position().x; }
};

struct Travel {
    const char* name;
    Json point;  // the fields of the point travelled towards
    // Includes the first frame, which just places the follower, so n frames give n - 1 of travel.
    int frames;
    float expectedX;
    float tolerance;
};

class PathFollowerTravelTest : public PathFollowerTest, public ::testing::WithParamInterface<Travel> {};

// The first frame arrives at the first point, where the follower was placed; the leg begins in the second.
TEST_P(PathFollowerTravelTest, TravelsTowardsThePointAsThePointSays) {
    const Travel& c = GetParam();
    BuildPath({{0, 0, 0}, {10, 0, 0}}, Json::object(), {Json::object(), c.point});
    // The tiny step keeps the follower from arriving early and turning back. Its start away from
    // the path shows that the first frame takes it to the first point.
    PathFollower* follower = AddFollower({{"m_Step", 1e-4}}, {-5, 3, 0});
    game->StartGame();
    float previous = 0;
    for (int i = 0; i < c.frames; ++i) {
        Frames(1);
        ASSERT_GE(X(follower), previous) << "never back, never past the point";
        ASSERT_LE(X(follower), 10);
        previous = X(follower);
    }
    EXPECT_NEAR(X(follower), c.expectedX, c.tolerance);
    EXPECT_FLOAT_EQ(follower->transform().Position().y, 0) << "it started at the first point";
}

// In 61 frames MoveTowards makes 60 moves of 0.05, which is 3. Lerp covers a tenth of what is left
// in each of 3 frames, so 7.29 remains and it stands at 2.71. SmoothDamp gets 1.5 s, five times
// its smoothTime. Acceleration takes steps of 0, 0.01 and 0.02, then 0.03 three times, 0.12 in
// sum.
INSTANTIATE_TEST_SUITE_P(
    MoveTypes, PathFollowerTravelTest,
    ::testing::Values(Travel{"MoveTowards", {{"speed", 3}}, 61, 3, 1e-3f},
                      Travel{"Lerp", {{"moveType", "Lerp"}, {"speed", 6}}, 4, 10 * (1 - 0.9f * 0.9f * 0.9f), 1e-3f},
                      Travel{"SmoothDampArrivesInAboutItsTime", {{"moveType", "SmoothDamp"}, {"smoothTime", 0.3}}, 91,
                             10, 0.02f},
                      Travel{"Acceleration", {{"moveType", 3}, {"acceleration", 0.01}, {"maxSpeed", 0.03}}, 7,
                             0.12f, 1e-5f},
                      Travel{"AnUnknownTypeDoesNotMove", {{"moveType", 7}}, 10, 0, 0}),
    [](const ::testing::TestParamInfo<Travel>& info) { return std::string(info.param.name); });

TEST_F(PathFollowerTest, AnAcceleratingLegStartsFromRestAtEveryPointAndKeepsUnderItsBound) {
    // The length of 0.2 makes the point cut the last step short: 0.04 and 0.08 leave 0.08, less
    // than the bound of 0.1 that the step has reached by then.
    BuildPath({{0, 0, 0}, {0.2f, 0, 0}},  Json::object(),
              {{{"moveType", "Acceleration"}, {"acceleration", 0.04}, {"maxSpeed", 0.1}},
               {{"moveType", "Acceleration"}, {"acceleration", 0.04}, {"maxSpeed", 0.1}}});
    PathFollower* follower = AddFollower({{"m_Step", 0.001}});
    game->StartGame();
    std::vector<float> steps;
    float previous = 0;
    for (int i = 0; i < 12; ++i) {
        Frames(1);
        // Rounded to thousandths, because positions carry float error and the list below is
        // compared exactly. The sign is dropped, so the way back reads like the way out.
        steps.push_back(std::round(std::fabs(X(follower) - previous) * 1000) / 1000);
        previous = X(follower);
    }
    // Arriving at the first point, then out: 0, 0.04, 0.08 and what is left of the 0.2; back from rest.
    EXPECT_EQ(steps, (std::vector<float>{0, 0, 0.04f, 0.08f, 0.08f, 0, 0.04f, 0.08f, 0.08f, 0, 0.04f, 0.08f}));
    EXPECT_LE(follower->OverTimeSpeed(), 0.1f) << "the step never grows past maxSpeed";
}

struct Arrival {
    float step;
    int arrivesInFrame;
};

class PathFollowerArrivalTest : public PathFollowerTest, public ::testing::WithParamInterface<Arrival> {};

TEST_P(PathFollowerArrivalTest, ArrivesOnlyCloserThanItsStep) {
    // After the first frame at Point0, steps of 0, 0.5 and 0.5: the third frame ends exactly 0.5 short.
    BuildPath({{0, 0, 0}, {1, 0, 0}}, Json::object(),
              {Json::object(), {{"moveType", "Acceleration"}, {"acceleration", 0.5}, {"maxSpeed", 0.5}}});
    PathFollower* follower = AddFollower({{"m_Step", GetParam().step}});
    game->StartGame();
    const auto* path = Object("Path")->GetComponent<Tolvane::Utilities::PathDefinition>();
    int frame = 0;
    while (frame < 10) {
        Frames(1);
        ++frame;
        // The path's index gives the arrival away: it is 1 while the follower heads for Point1,
        // and becomes 0 when arriving there makes the follower take the next point.
        if (frame == 1) ASSERT_EQ(follower->CurrentPoint()->gameObject().Name(), "Point1") << "placed on Point0";
        else if (path->CurrentPointIndex() == 0) break;  // arrived, and turned back
    }
    EXPECT_EQ(frame, GetParam().arrivesInFrame);
}

// The comparison is strict: 0.5 away, a step of exactly 0.5 has not arrived, and the fourth frame
// must close the gap, while a step just above 0.5 arrives in the third. The distances 0, 0.5 and 1
// are exact in floats, which lets the edge itself be tested.
INSTANTIATE_TEST_SUITE_P(Radius, PathFollowerArrivalTest,
                         ::testing::Values(Arrival{0.5f, 4}, Arrival{0.5000001f, 3}));

TEST_F(PathFollowerTest, GoesToItsOnlyPointAndStays) {
    BuildPath({{1, 2, 0}});
    PathFollower* follower = AddFollower({}, {5, 5, 0});
    game->StartGame();
    Frames(30);
    EXPECT_EQ(follower->transform().Position(), (Vector3{1, 2, 0}));
    EXPECT_EQ(follower->Velocity(), Vector3::Zero());
}

TEST_F(PathFollowerTest, WithoutAPathOrPointsItNeverMovesNorMeasures) {
    // First no path at all, then a path without points; either must leave the follower idle.
    for (bool withPath : {false, true}) {
        if (withPath) BuildPath({});
        PathFollower* follower = AddFollower(withPath ? Json::object() : Json{{"m_PathDefinition", nullptr}},
                                             {5, 5, 0});
        game->StartGame();
        Frames(5);
        follower->transform().SetPosition({6, 5, 0});  // moved by something else: still nothing measured
        Frames(5);
        EXPECT_EQ(follower->transform().Position(), (Vector3{6, 5, 0}));
        EXPECT_EQ(follower->Velocity(), Vector3::Zero());
        // Removed so that the second round does not run beside the first round's follower.
        platform::Destroy(&follower->gameObject());
        Frames(1);
    }
}

struct Loop {
    bool continueToStart;
    bool crossesTheCorner;  // travels the diagonal from the last point to the first
};

class PathFollowerLoopTest : public PathFollowerTest, public ::testing::WithParamInterface<Loop> {};

TEST_P(PathFollowerLoopTest, FromTheLastPointGoesStraightBackOrRetraces) {
    BuildPath({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, {{"m_ContinueToStart", GetParam().continueToStart}},
              {{{"speed", 6}}, {{"speed", 6}}, {{"speed", 6}}});
    PathFollower* follower = AddFollower();
    game->StartGame();
    bool diagonal = false;
    bool backAtStart = false;
    for (int i = 0; i < 200; ++i) {
        Frames(1);
        const Vector3 p = follower->transform().Position();
        // The legs run along y = 0 and x = 2, so a position inside this area can lie on the
        // diagonal alone.
        if (p.x > 0.2f && p.x < 1.8f && p.y > 0.2f) diagonal = true;
        // At 0.1 a frame the two legs take about 40 frames, so after 50 a position at the start
        // means a return and not the beginning.
        if (i > 50 && p.x < 0.05f && p.y < 0.05f) backAtStart = true;
    }
    EXPECT_EQ(diagonal, GetParam().crossesTheCorner);
    EXPECT_TRUE(backAtStart);
}

INSTANTIATE_TEST_SUITE_P(Ends, PathFollowerLoopTest, ::testing::Values(Loop{true, true}, Loop{false, false}));

struct Pause {
    const char* name;
    bool useGlobalDelay;
    bool followDelays;
    float seconds;  // the pause expected at each point
};

class PathFollowerPauseTest : public PathFollowerTest, public ::testing::WithParamInterface<Pause> {};

TEST_P(PathFollowerPauseTest, PausesAtEachPointAsTheDelaysSay) {
    const Pause& c = GetParam();
    // At 60 a second the leg of 1 takes a single frame, so the frames counted at x = 1 are the
    // pause and hardly anything else.
    const Json point{{"speed", 60}, {"delay", 0.5}};
    BuildPath({{0, 0, 0}, {1, 0, 0}}, {{"m_UseGlobalDelay", c.useGlobalDelay}, {"m_GlobalDelay", 0.25}},
              {point, point});
    PathFollower* follower = AddFollower({{"m_FollowDelays", c.followDelays}, {"m_Delay", 1}});
    game->StartGame();
    // 100 frames are enough for the longest pause at the first point, 1 s or 60 frames.
    ASSERT_TRUE(FramesUntil([&] { return X(follower) == 1; }, 100)) << "after the pause at the first point";
    int framesThere = 0;
    while (X(follower) == 1 && framesThere < 200) {
        Frames(1);
        ++framesThere;
    }
    EXPECT_NEAR(framesThere, c.seconds * 60, 1.5);
}

// The three delays differ, 0.5, 0.25 and 1 s, so the count of about 30, 15 or 60 frames tells
// which of them was used.
INSTANTIATE_TEST_SUITE_P(Delays, PathFollowerPauseTest,
                         ::testing::Values(Pause{"ThePointsOwn", false, true, 0.5f},
                                           Pause{"ThePathsGlobal", true, true, 0.25f},
                                           Pause{"TheFollowersOwnWhateverThePathSays", true, false, 1}),
                         [](const ::testing::TestParamInfo<Pause>& info) { return std::string(info.param.name); });

TEST_F(PathFollowerTest, MeasuresAgainstTheMotionAndKeepsTheLastMeasureThroughAFrozenFrame) {
    BuildPath({{0, 10, 0}, {0, -10, 0}}, Json::object(), {{{"speed", 3}}, {{"speed", 3}}});
    PathFollower* follower = AddFollower();
    game->StartGame();
    Frames(10);
    EXPECT_NEAR(follower->Velocity().y, 3, 1e-3) << "moving down at 3 reads +3";
    EXPECT_FLOAT_EQ(follower->Velocity().x, 0);
    platform::Time::SetTimeScale(0);  // frozen while the run still counts as running
    const Vector3 stood = follower->transform().Position();
    Frames(3);
    EXPECT_EQ(follower->transform().Position(), stood);
    EXPECT_NEAR(follower->Velocity().y, 3, 1e-3) << "no time to divide by: the last measure stands";
    EXPECT_TRUE(std::isfinite(follower->Velocity().y));
    // The frozen stretch must not show up as a jump in the measure once time runs again.
    platform::Time::SetTimeScale(1);
    Frames(2);
    EXPECT_NEAR(follower->Velocity().y, 3, 1e-3);
}

TEST_F(PathFollowerTest, ASmartFollowerMovesOnlyOnceACharacterCameIntoItsBox) {
    BuildPath({{0, 0, 0}, {0, 4, 0}}, Json::object(), {{{"speed", 2}}, {{"speed", 2}}});
    // The box is 4 wide around x = 6, so it spans 4 to 8 and does not contain the follower, which
    // stands at 0.
    PathFollower* follower = AddFollower({{"m_Smart", true}, {"m_RangeSize", {4, 2, 4}}, {"m_RangeOffset", {6, 0, 0}}});
    EXPECT_TRUE(follower->Stopped()) << "a smart follower starts stopped";
    auto* runner = Find<test::Victim>("Runner");
    game->StartGame();
    Frames(10);
    EXPECT_EQ(follower->transform().Position(), Vector3::Zero()) << "nobody in the box";

    Place(*Object("Loose"), {6, 0.2f, 0});  // in the box, but a loose part on the ragdoll layer
    Frames(5);
    EXPECT_TRUE(follower->Stopped());

    Place(runner->gameObject(), {7.5f, 0.7f, 0});  // half a metre inside the box's right edge
    // Two frames let the box see the runner and the follower set off before the pause.
    Frames(2);
    game->StopGame();
    Place(runner->gameObject(), {12, 0.7f, 0});  // frozen: the body stays where the box saw it
    Frames(5);
    EXPECT_FALSE(follower->Stopped()) << "the box is watched while the run is paused";
    const float paused = follower->transform().Position().y;
    EXPECT_GT(paused, 0);
    Frames(5);
    EXPECT_EQ(follower->transform().Position().y, paused) << "but nothing moves";

    game->ResumeGame();  // the runner now leaves the box
    // The leg of 4 at 2 a second takes about 120 frames, so 200 leaves room.
    ASSERT_TRUE(FramesUntil([&] { return follower->Stopped(); }, 200));
    const float arrived = follower->transform().Position().y;
    EXPECT_GT(arrived, 3.9f) << "the arrival stopped it";
    // A plain follower would have cleared its stop in the first of these frames; a smart one keeps
    // it while its box is empty.
    Frames(30);
    EXPECT_TRUE(follower->Stopped()) << "and nobody is in the box to set it going again";
    EXPECT_EQ(follower->transform().Position().y, arrived);
}

TEST_F(PathFollowerTest, APlainFollowersStopLastsOneFrame) {
    BuildPath({{0, 0, 0}, {10, 0, 0}}, Json::object(), {{{"speed", 6}}, {{"speed", 6}}});
    PathFollower* follower = AddFollower();
    game->StartGame();
    Frames(2);
    follower->SetStopped(true);
    const float before = X(follower);
    Frames(1);
    // 6 / 60 is 0.1, a full step, so the stop costs no travel at all.
    EXPECT_NEAR(X(follower) - before, 0.1f, 1e-4) << "its next frame clears the stop and moves on";
}

}  // namespace
