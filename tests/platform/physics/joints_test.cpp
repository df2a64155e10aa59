// Soft welds: a FixedJoint2D with a frequency holds the relative position and lets the angle swing back
// like a damped spring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "physics_test_scene.hpp"
#include "platform/reflect/loader.hpp"
#include "tests/support/temp_dir.hpp"

namespace platform::physics_test {
namespace {

// A light arm is welded to a heavy torso, the arm is struck, and the motion that follows is
// checked against limits. The fixture turns gravity off, builds the pair in code or looks it up by
// name after a scene load, and boils 180 frames down to a handful of extremes. Angles and pivot
// positions are taken in the torso's frame, because the torso is free and turns too. The
// table-driven tests build a new rig per case and clear it at the end, since the next case uses
// the same object names.
constexpr float kRadiansPerDegree = 0.017453292519943295f;
// Where the arm's origin (its pivot) sits in the torso's frame.
constexpr Vector2 kShoulder{0.5f, 0};
// Degrees a 2 Hz arm is surely past after the blow; a rigid one stays within a thousandth of one.
constexpr float kSwung = 15;

/// How the arm moved against the torso over three seconds after a blow, in degrees from the rest angle.
struct Swing {
    float peak = 0;       // the largest deflection, on the side the blow sent it
    float backswing = 0;  // the largest deflection on the other side
    float late = 0;       // the largest deflection in the last second
    float drift = 0;      // how far the pivot strayed from the shoulder
};

class SoftJoints : public PhysicsTest {
protected:
    // Borrowed pointers into the scene. They must not be used once Clear has destroyed the
    // objects.
    struct Rig {
        Rigidbody2D* torso = nullptr;
        Rigidbody2D* arm = nullptr;
        FixedJoint2D* joint = nullptr;
    };

    // Without gravity the only thing that turns the arm is the blow.
    SoftJoints() { Physics2D::SetGravity({0, 0}); }

    /// A heavy torso and a light arm that pivots at the torso's right edge, both free.
    Rig MakeRig(float frequency, float dampingRatio) {
        GameObject* torso = Body("Torso", {0, 0}, {1, 1});
        // Before the weld: the spring is tuned to the inertia the bodies have when it is made.
        torso->GetComponent<Rigidbody2D>()->SetMass(20);
        scene().BeginBatch();
        GameObject* arm = scene().CreateObject("Arm");
        arm->transform().SetPosition(kShoulder);
        auto* armBody = arm->AddComponent<Rigidbody2D>();
        auto* box = arm->AddComponent<BoxCollider2D>();
        box->SetSize({1, 0.2f});
        // Half the box's width, so the box runs from 0 to 1 in the arm's frame and the arm's
        // origin lies at its left end. The arm therefore hangs out from the shoulder instead of
        // turning about its middle.
        box->SetOffset({0.5f, 0});
        auto* joint = arm->AddComponent<FixedJoint2D>();
        joint->SetFrequency(frequency);
        joint->SetDampingRatio(dampingRatio);
        joint->SetConnectedBody(torso->GetComponent<Rigidbody2D>());
        scene().EndBatch();
        return {torso->GetComponent<Rigidbody2D>(), armBody, joint};
    }

    // Looks the rig up by object name and uses the results unchecked, so both names must be in the
    // scene. Objects left over from an earlier case could be found instead, which is why cases end
    // with Clear.
    static Rig Find(Scene& scene) {
        Rig rig;
        rig.torso = scene.Find("Torso")->GetComponent<Rigidbody2D>();
        rig.arm = scene.Find("Arm")->GetComponent<Rigidbody2D>();
        rig.joint = scene.Find("Arm")->GetComponent<FixedJoint2D>();
        return rig;
    }

    static float RelativeAngle(const Rig& rig) {
        // Folds the difference into -180 to 180, so a full turn of either body does not count as
        // deflection: arm at 350 and torso at 10 differ by 340, which becomes -20.
        return std::remainder(rig.arm->Rotation() - rig.torso->Rotation(), 360.0f);
    }

    static float PivotDrift(const Rig& rig) {
        // The minus sign undoes the torso's rotation. With the torso at 90 degrees and the arm's
        // origin at (0, 0.5) from it, r is -90 degrees and local comes out as (0.5, 0), which is
        // kShoulder, so the drift is 0.
        const float r = -rig.torso->Rotation() * kRadiansPerDegree;
        const Vector2 d = rig.arm->Position() - rig.torso->Position();
        const Vector2 local{d.x * std::cos(r) - d.y * std::sin(r), d.x * std::sin(r) + d.y * std::cos(r)};
        return Distance(local, kShoulder);
    }

    /// Strikes the arm's middle upwards, then watches; `midway` runs once, a few frames in.
    Swing Strike(const Rig& rig, float restAngle = 0, const std::function<void()>& midway = {}) {
        constexpr int kFrames = 180;
        constexpr int kMidway = 4;
        Swing s;
        // The push is upwards on an arm held at its left end, so it turns towards positive angles.
        // Peak therefore collects positive deflections and backswing negative ones.
        rig.arm->AddImpulse({0, 2});
        for (int i = 0; i < kFrames; ++i) {
            // Runs before the fifth step, when four frames have passed since the blow. The second
            // test is needed because calling an empty std::function throws.
            if (i == kMidway && midway) midway();
            Frames(1);
            const float d = RelativeAngle(rig) - restAngle;
            s.peak = std::max(s.peak, d);
            // Stored as a positive size. It stays 0 if the arm never crosses the rest angle.
            s.backswing = std::max(s.backswing, -d);
            // Frames 120 to 179, the last of the three seconds at 60 frames a second.
            if (i >= kFrames - 60) s.late = std::max(s.late, std::fabs(d));
            s.drift = std::max(s.drift, PivotDrift(rig));
        }
        return s;
    }

    void Clear() {
        Destroy(scene().Find("Arm"));
        Destroy(scene().Find("Torso"));
        Frames(1);
    }
};

TEST_F(SoftJoints, FrequencyAndDampingRatioShapeTheSwing) {
    struct Case {
        const char* name;
        float frequency;
        float dampingRatio;
        // Peak limits are absolute, the others are fractions of the measured peak. In the "2 Hz
        // damped" row a peak of 20 allows a backswing from 0.1 to 2.001 degrees and a late swing
        // up to 0.201.
        float minPeak, maxPeak;            // degrees
        float minBackswing, maxBackswing;  // of the peak
        float minLate, maxLate;            // of the peak
    };
    const Case cases[] = {
        {"0 Hz is rigid", 0, 0.7f, 0, 1e-3f, 0, 0, 0, 0},
        {"0 Hz is rigid whatever the ratio", 0, 0, 0, 1e-3f, 0, 0, 0, 0},
        {"2 Hz damped swings and settles", 2, 0.7f, 18, 36, 0.005f, 0.1f, 0, 0.01f},
        {"2 Hz critically damped does not overshoot", 2, 1, 15, 30, 0, 0.01f, 0, 0.01f},
        {"2 Hz undamped swings on", 2, 0, 40, 70, 0.5f, 1, 0.03f, 1},
        {"8 Hz is stiffer", 8, 0.7f, 3, 9, 0, 0.1f, 0, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rig rig = MakeRig(c.frequency, c.dampingRatio);
        Frames(1);
        ASSERT_TRUE(rig.joint->IsJoined());
        const Swing s = Strike(rig);
        EXPECT_GE(s.peak, c.minPeak);
        EXPECT_LE(s.peak, c.maxPeak);
        EXPECT_GE(s.backswing, c.minBackswing * s.peak);
        // The added thousandth matters for the rigid rows: their fraction is 0, so without it the
        // slightest numerical wobble would fail.
        EXPECT_LE(s.backswing, c.maxBackswing * s.peak + 1e-3f);
        EXPECT_GE(s.late, c.minLate * s.peak);
        EXPECT_LE(s.late, c.maxLate * s.peak + 1e-3f);
        EXPECT_LT(s.drift, 1e-3f) << "the shoulder holds";
        // Shows that the torso really moves, so the limits above hold for two free bodies and not
        // for an arm on a fixed anchor.
        EXPECT_GT(std::fabs(rig.torso->AngularVelocity()), 5.0f) << "the blow turned the torso too";
        Clear();
    }
}

TEST_F(SoftJoints, DefaultsAreRigidWithAModerateRatio) {
    LogCapture log;  // no Rigidbody2D to weld: it says so
    scene().BeginBatch();
    auto* joint = scene().CreateObject("Loose")->AddComponent<FixedJoint2D>();
    scene().EndBatch();
    EXPECT_EQ(joint->Frequency(), 0.0f);
    EXPECT_FLOAT_EQ(joint->DampingRatio(), 0.7f);
}

TEST_F(SoftJoints, RemakingTheWeldKeepsItsSoftness) {
    struct Case {
        const char* name;
        std::function<void(const Rig&)> remake;
    };
    const Case cases[] = {
        {"connected body set again", [](const Rig& r) { r.joint->SetConnectedBody(r.torso); }},
        {"joint re-enabled",
         [](const Rig& r) {
             r.joint->SetEnabled(false);
             r.joint->SetEnabled(true);
         }},
        {"arm object re-activated",
         [](const Rig& r) {
             r.arm->gameObject().SetActive(false);
             r.arm->gameObject().SetActive(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rig rig = MakeRig(2, 0.7f);
        Frames(1);
        // The remake comes before the blow, while the arm is still at its starting angle, so a
        // weld made anew has the same rest angle and Strike can measure from 0.
        c.remake(rig);
        Frames(1);
        ASSERT_TRUE(rig.joint->IsJoined());
        EXPECT_FLOAT_EQ(rig.joint->Frequency(), 2);
        EXPECT_FLOAT_EQ(rig.joint->DampingRatio(), 0.7f);
        const Swing s = Strike(rig);
        // Reading the settings back is not enough: the remade weld must also swing. The same 2 Hz
        // and 0.7 must reach 18 degrees in the first test, so 15 leaves some room.
        EXPECT_GT(s.peak, kSwung);
        EXPECT_LT(s.late, 0.01f * s.peak);
        EXPECT_LT(s.drift, 1e-3f);
        Clear();
    }
}

TEST_F(SoftJoints, ChangesMidSwingKeepTheRestAngle) {
    struct Case {
        const char* name;
        float dampingRatio;
        std::function<void(FixedJoint2D&)> change;
    };
    // The last row starts undamped, and the first test requires such a rig to be still swinging by
    // at least 1.2 degrees (0.03 of 40) in the last second. Settling within 0.05 is thus down to
    // the new ratio.
    const Case cases[] = {
        {"made rigid it swings back", 0.7f, [](FixedJoint2D& j) { j.SetFrequency(0); }},
        {"made stiffer", 0.7f, [](FixedJoint2D& j) { j.SetFrequency(8); }},
        {"damping given to an undamped one", 0, [](FixedJoint2D& j) { j.SetDampingRatio(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rig rig = MakeRig(2, c.dampingRatio);
        Frames(1);
        // The arm is well out when the change comes: a new weld would make that its rest angle.
        const Swing s = Strike(rig, 0, [&] {
            // Makes sure the case proves something: had the change taken the current angle as the
            // rest angle, the arm would settle more than 10 degrees out and fail the late limit
            // below.
            EXPECT_GT(RelativeAngle(rig), 10.0f);
            c.change(*rig.joint);
        });
        EXPECT_LT(s.late, 0.05f) << "back at the angle it was welded at";
        EXPECT_LT(s.drift, 1e-3f);
        Clear();
    }
}

TEST_F(SoftJoints, OnlyARealChangeWakesARestingRig) {
    struct Case {
        const char* name;
        std::function<void(FixedJoint2D&)> change;
        bool wakes;
    };
    const Case cases[] = {
        {"the same frequency", [](FixedJoint2D& j) { j.SetFrequency(2); }, false},
        {"the same ratio", [](FixedJoint2D& j) { j.SetDampingRatio(0.7f); }, false},
        {"a new frequency", [](FixedJoint2D& j) { j.SetFrequency(3); }, true},
        {"a new ratio", [](FixedJoint2D& j) { j.SetDampingRatio(0.2f); }, true},
        {"made rigid", [](FixedJoint2D& j) { j.SetFrequency(0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rig rig = MakeRig(2, 0.7f);
        // Both bodies must be asleep first, or the checks after the change could not tell a body
        // it woke from one that had not yet come to rest.
        ASSERT_TRUE(RunUntil([&] { return !rig.arm->IsAwake() && !rig.torso->IsAwake(); }));
        c.change(*rig.joint);
        // Read with no frame in between, so it is the setter itself that must wake both bodies, or
        // leave both asleep when the value equals the one MakeRig was given.
        EXPECT_EQ(rig.arm->IsAwake(), c.wakes);
        EXPECT_EQ(rig.torso->IsAwake(), c.wakes);
        Clear();
    }
}

TEST_F(SoftJoints, SettersIgnoreValuesThatCannotBeASpring) {
    // Neither value is the default (0 and 0.7), so a setter that fell back to the default on bad
    // input would fail here as well as one that stored it.
    const Rig rig = MakeRig(3, 0.4f);
    for (float bad :
         {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        rig.joint->SetFrequency(bad);
        rig.joint->SetDampingRatio(bad);
        EXPECT_FLOAT_EQ(rig.joint->Frequency(), 3);
        EXPECT_FLOAT_EQ(rig.joint->DampingRatio(), 0.4f);
    }
}

TEST_F(SoftJoints, SceneDataSetsTheSpring) {
    struct Case {
        const char* name;
        // Spliced in straight after the connected body's value, hence the leading comma. An empty
        // string still leaves valid JSON.
        const char* fields;
        float frequency;
        float dampingRatio;
        bool soft;
    };
    // Unlike the setters, loading keeps negative values: the getters return -2 and -1 as written,
    // and it is the weld that treats such a frequency as rigid.
    const Case cases[] = {
        {"nothing said is rigid", "", 0, 0.7f, false},
        {"a frequency softens it", R"(, "m_Frequency": 2)", 2, 0.7f, true},
        {"both given", R"(, "m_Frequency": 2, "m_DampingRatio": 0.3)", 2, 0.3f, true},
        {"a negative frequency stays rigid", R"(, "m_Frequency": -2)", -2, 0.7f, false},
        {"a negative ratio is no damping", R"(, "m_Frequency": 2, "m_DampingRatio": -1)", 2, -1, true},
    };
    const test::TempDir temp("soft-joints");
    const std::filesystem::path& dir = temp.Path();
    const auto file = dir / "rig.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the loader opens the file. Opening it again for the next case truncates the old
        // contents.
        std::ofstream(file) << R"({"physics": {"gravity": [0, 0]}, "objects": [)"
                            << R"({"name": "Torso", "components": [)"
                            << R"({"type": "Rigidbody2D", "id": "torso", "m_Mass": 20},)"
                            << R"({"type": "BoxCollider2D", "m_Size": [1, 1]}]},)"
                            << R"({"name": "Arm", "position": [0.5, 0], "components": [)"
                            << R"({"type": "Rigidbody2D"},)"
                            << R"({"type": "BoxCollider2D", "m_Size": [1, 0.2], "m_Offset": [0.5, 0]},)"
                            << R"({"type": "FixedJoint2D", "m_ConnectedBody": "#torso")" << c.fields
                            << "}]}]}";
        ContentLoader loader(scene(), dir.string());
        loader.LoadScene(file.string());
        const Rig rig = Find(scene());
        EXPECT_FLOAT_EQ(rig.joint->Frequency(), c.frequency);
        EXPECT_FLOAT_EQ(rig.joint->DampingRatio(), c.dampingRatio);
        Frames(1);
        ASSERT_TRUE(rig.joint->IsJoined());
        const Swing s = Strike(rig);
        if (c.soft) {
            EXPECT_GT(s.peak, kSwung);
        } else {
            EXPECT_LT(s.peak, 1e-3f);
        }
        EXPECT_LT(s.drift, 1e-3f);
        Clear();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform::physics_test
