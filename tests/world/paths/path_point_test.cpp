// How scene data names a point's move type.
#include "world/paths/path_scene.hpp"

namespace {

using MoveType = Tolvane::Utilities::PathPoint::MoveType;

struct Named {
    platform::Json value;
    MoveType expected;
};

class PathPointTest : public test::PathScene, public ::testing::WithParamInterface<Named> {};

TEST_P(PathPointTest, ReadsTheMoveTypeByNameOrNumber) {
    auto* point = BuildPath({{0, 0, 0}})->Points().front().Get();
    test::SetFields(*point, {{"moveType", GetParam().value}});
    EXPECT_EQ(point->moveType, GetParam().expected);
    EXPECT_EQ(point->speed, 1) << "the other fields keep their defaults";
    EXPECT_FLOAT_EQ(point->smoothTime, 0.3f);
    EXPECT_EQ(point->maxSpeed, 60);
}

// A number must read as the same value as its name: 2 gives SmoothDamp. The 9 matches none of the
// names used here and is still kept as 9, so whole numbers are not held to the known values.
INSTANTIATE_TEST_SUITE_P(Values, PathPointTest,
                         ::testing::Values(Named{"MoveTowards", MoveType::MoveTowards}, Named{"Lerp", MoveType::Lerp},
                                           Named{"SmoothDamp", MoveType::SmoothDamp},
                                           Named{"Acceleration", MoveType::Acceleration}, Named{2, MoveType::SmoothDamp},
                                           Named{9, static_cast<MoveType>(9)}));

// Runs on the parameterised fixture without a parameter, so GetParam must not be called here.
TEST_F(PathPointTest, RefusesWhatIsNoMoveType) {
    auto* point = BuildPath({{0, 0, 0}})->Points().front().Get();
    // An unknown name, a fraction, and 2^32, which would turn into 0 if cut to 32 bits.
    for (const platform::Json& bad : {platform::Json("Teleport"), platform::Json(1.5), platform::Json(4294967296LL)}) {
        EXPECT_THROW(test::SetFields(*point, {{"moveType", bad}}), platform::FieldError) << bad.dump();
    }
    // The same point took all three attempts; a refusal must leave the default in place.
    EXPECT_EQ(point->moveType, MoveType::MoveTowards);
}

}  // namespace
