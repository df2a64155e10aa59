// Watching eyes: the pupil follows a character in range, rests when it has gone, settles on the dead
// offset after its death, never leaves its radius, and steps alike at any frame rate or time scale.
//
// The world stays frozen (the game controller freezes it until a run starts), so the runner stands
// exactly where the scene put it, (2, 1.2); the eyes are moved instead. Eye bodies are placed with the
// eye itself 0.5 above them.
#include "world/enemies/eye.hpp"

#include "characters/character.hpp"
#include "platform/core/time.hpp"
#include "support/set_fields.hpp"
#include "world/collectables/pickup_scene.hpp"

namespace {

using platform::Vector3;
using Tolvane::Enemies::Eye;

// Checks a watching eye by placing or moving its body around a runner that stands still, running a
// number of frames, and comparing the pupil and its destination with positions worked out from
// this point. Seeing and following are separate steps: an eye first picks up a character within
// its circle and keeps it, then each frame decides between following, resting and the dead offset.
// Tests of the last two therefore let the eye see the runner first and move it away afterwards.
constexpr Vector3 kRunner{2, 1.2f, 0};

class EyeTest : public test::PickupScene {
protected:
    Eye* PlaceEye(Vector3 body, const platform::Json& fields = platform::Json::object()) {
        Eye* eye = Place<Eye>("templates/eye.json", body);
        test::SetFields(*eye, fields);
        return eye;
    }
    static Vector3 Pupil(const Eye& eye) { return eye.Pupil()->Position(); }
    static Vector3 Centre(const Eye& eye) { return eye.transform().Position(); }
    // Moves the parent, and the eye and pupil go along, keeping their offsets. It needs an eye
    // that still has its body.
    static void MoveBody(Eye& eye, Vector3 to) { eye.transform().Parent()->SetPosition(to); }
};

TEST_F(EyeTest, BeforeAnyCharacterComesNearThePupilNeverMoves) {
    // 8 from the runner, 10 from the second character.
    Eye* eye = PlaceEye({10, 1.2f, 0}, {{"m_InitialPosition", {0.5, 0.2}}});
    const Vector3 start = Pupil(*eye);
    Frames(30);
    // The first thirty frames pass in the frozen world, the next thirty with time running; neither
    // may move the pupil.
    platform::Time::SetTimeScale(1);
    Frames(30);
    EXPECT_EQ(Pupil(*eye), start) << "not even to its resting offset";
    EXPECT_EQ(eye->LatestCharacter(), nullptr);
}

TEST_F(EyeTest, FollowsACharacterInRangeByItsSpeedEachFrameUpToItsRadius) {
    Eye* eye = PlaceEye({6, 0.7f, 0});  // the eye at (6, 1.2), 4 from the runner
    Frames(10);
    EXPECT_EQ(eye->LatestCharacter(), ardo);
    EXPECT_NEAR(Pupil(*eye).x, 6 - 10 * eye->Speed(), 1e-5);
    EXPECT_FLOAT_EQ(Pupil(*eye).y, 1.2f);
    // With a speed of 0.01 the 110 frames so far would carry the pupil 1.1, so it is the radius of
    // 1 that stops it at x = 5.
    Frames(100);
    EXPECT_NEAR(Pupil(*eye).x, 5, 1e-5) << "its radius towards the runner";
    EXPECT_NEAR(eye->PupilDestination().x, 5, 1e-5);
}

TEST_F(EyeTest, AnEyeWithoutABodyWatchesFromItsOwnPlace) {
    Eye* eye = PlaceEye({20, 0.7f, 0});
    eye->transform().SetParent(nullptr);
    // Set after detaching, so that this is the eye's place in the world and no body's distance can
    // stand in for its own.
    eye->transform().SetPosition({6, 1.2f, 0});
    Frames(10);
    EXPECT_EQ(eye->LatestCharacter(), ardo);
    EXPECT_NEAR(Pupil(*eye).x, 6 - 10 * eye->Speed(), 1e-5);
}

// The body is level with the runner at x = 2, so the distance is bodyX - 2: 4 is inside, 5 is the
// limit itself, 5.2 and 10 are beyond it.
struct Reach {
    const char* name;
    float bodyX;  // where the eye's body goes once it has seen the runner
    bool follows;
};

void PrintTo(const Reach& r, std::ostream* os) { *os << r.name; }

class EyeReachTest : public EyeTest, public ::testing::WithParamInterface<Reach> {};

TEST_P(EyeReachTest, FollowsUpToTheMaximumDistanceAndRestsBeyond) {
    const Reach r = GetParam();
    const Vector3 rest{0.3f, 0.2f, 0};
    Eye* eye = PlaceEye({6, 1.2f, 0}, {{"m_InitialPosition", {rest.x, rest.y}}});
    // One frame close by lets the eye pick up the runner; an eye that had seen nobody would not
    // even go to its resting offset.
    Frames(1);
    ASSERT_EQ(eye->LatestCharacter(), ardo);
    MoveBody(*eye, {r.bodyX, 1.2f, 0});
    Frames(2);
    const Vector3 destination = eye->PupilDestination();
    if (r.follows) {
        // The direction runs from the pupil, not from the eye's centre, and is cut to the radius.
        // For the body at x = 6 it is about (-4, -0.5), cut to (-0.99, -0.12).
        const Vector3 towards = platform::ClampMagnitude(kRunner - Pupil(*eye), eye->Radius());
        EXPECT_LT(destination.x, Centre(*eye).x) << "towards the runner";
        EXPECT_NEAR(platform::Distance(destination, Centre(*eye)), eye->Radius(), 1e-4);
        // The pupil has taken a step since its destination was set, hence the wider tolerance.
        EXPECT_NEAR(destination.y, Centre(*eye).y + towards.y, 0.02f);
    } else {
        EXPECT_EQ(destination, Centre(*eye) + rest);
    }
    EXPECT_EQ(eye->LatestCharacter(), ardo) << "a character once seen is kept";
}

INSTANTIATE_TEST_SUITE_P(Reaches, EyeReachTest,
                         ::testing::Values(Reach{"Inside", 6, true}, Reach{"ExactlyAtTheLimit", 7, true},
                                           // The circle still touches the runner's collider here.
                                           Reach{"SeenButBeyond", 7.2f, false},
                                           Reach{"OutOfSight", 12, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EyeTest, ADeadCharacterSendsThePupilToTheDeadOffsetAtTheDeadSpeedFromAnywhere) {
    const Vector3 dead{0, -0.4f, 0};
    Eye* eye = PlaceEye({6, 0.7f, 0}, {{"m_DeadPosition", {dead.x, dead.y}}});
    Frames(50);
    // Now 38 away from the runner, far out of range: the death of a character once seen still
    // counts.
    MoveBody(*eye, {40, 0.7f, 0});
    ardo->Die();
    ASSERT_TRUE(ardo->IsDead());
    Vector3 previous = Pupil(*eye);
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        EXPECT_NEAR(platform::Distance(Pupil(*eye), previous), 0.005f, 1e-5) << "half the living speed";
        previous = Pupil(*eye);
    }
    EXPECT_EQ(eye->PupilDestination(), Centre(*eye) + dead);
    // The pupil starts 0.5 to the left of the centre and has about 0.64 to go. At 0.005 a frame
    // that takes 129 frames, well within the 220 run in total.
    Frames(200);
    EXPECT_NEAR(platform::Distance(Pupil(*eye), Centre(*eye) + dead), 0, 1e-5);
}

TEST_F(EyeTest, ThePupilNeverEndsFartherThanTheRadiusWhateverTheOffsets) {
    // Both offsets lie far outside the radius, so their destinations have to be cut to 0.5 from
    // the centre.
    Eye* eye = PlaceEye({6, 0.7f, 0}, {{"m_Radius", 0.5}, {"m_InitialPosition", {10, 0}}, {"m_DeadPosition", {0, -7}}});
    const auto settle = [&](const char* phase) {
        // Enough even at the dead speed: 300 steps of 0.005 make 1.5, more than the 1.0 across the
        // whole circle.
        Frames(300);
        EXPECT_LE(platform::Distance(Pupil(*eye), Centre(*eye)), 0.5f + 1e-5) << phase;
        EXPECT_NEAR(platform::Distance(eye->PupilDestination(), Centre(*eye)), 0.5f, 1e-5) << phase;
    };
    settle("following");
    MoveBody(*eye, {30, 0.7f, 0});
    settle("resting");
    ardo->Die();
    settle("dead");
}

// Frame length and time scale vary from frozen to double time, yet the expected step per frame is
// the same in each case.
struct Pace {
    const char* name;
    double frameSeconds;
    float timeScale;
};

void PrintTo(const Pace& p, std::ostream* os) { *os << p.name; }

class EyePaceTest : public EyeTest, public ::testing::WithParamInterface<Pace> {};

TEST_P(EyePaceTest, ThePupilStepsTheSameDistanceEachFrame) {
    const Pace p = GetParam();
    Eye* eye = PlaceEye({6, 0.7f, 0});
    engine->GetClock().frameSeconds = p.frameSeconds;
    platform::Time::SetTimeScale(p.timeScale);
    const Vector3 start = Pupil(*eye);
    Frames(10);
    // Ten steps of 0.01 make 0.1, well inside the radius, so the limit cannot hide a wrong step
    // length.
    EXPECT_NEAR(platform::Distance(Pupil(*eye), start), 10 * eye->Speed(), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Paces, EyePaceTest,
                         ::testing::Values(Pace{"Frozen", 1.0 / 60, 0}, Pace{"Normal", 1.0 / 60, 1},
                                           Pace{"SlowFrames", 1.0 / 20, 1}, Pace{"FastFramesHalfTime", 1.0 / 120, 0.5f},
                                           Pace{"DoubleTime", 1.0 / 30, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
