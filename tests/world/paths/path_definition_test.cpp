// The path's enumeration: back and forth, or round to the start, without end.
#include "world/paths/path_scene.hpp"

namespace {

using Tolvane::Utilities::PathDefinition;
using Tolvane::Utilities::PathPoint;

struct Walk {
    int points;
    bool continueToStart;
    // Indices, which double as positions: point i stands at x = i, so the test reads the index
    // back from the point handed out.
    std::vector<int> expected;
};

class PathDefinitionTest : public test::PathScene, public ::testing::WithParamInterface<Walk> {};

TEST_P(PathDefinitionTest, HandsOutThePointsInItsOrder) {
    const Walk& c = GetParam();
    std::vector<platform::Vector3> positions;
    for (int i = 0; i < c.points; ++i) positions.push_back({static_cast<float>(i), 0, 0});
    PathDefinition* path = BuildPath(positions, {{"m_ContinueToStart", c.continueToStart}});
    // The enumerator starts before the first point, so MoveNext has to come before Current.
    PathDefinition::Enumerator walk = path->GetPathEnumerator();
    std::vector<int> seen;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        ASSERT_TRUE(walk.MoveNext());
        const PathPoint* point = walk.Current();
        ASSERT_NE(point, nullptr);
        seen.push_back(static_cast<int>(point->transform().Position().x));
        EXPECT_EQ(path->CurrentPointIndex(), seen.back());
    }
    EXPECT_EQ(seen, c.expected);
}

// Going back and forth does not repeat the ends: 3 is followed by 2, and 0 by 1. With two points
// both modes look alike, and a single point is handed out again and again instead of ending the
// walk.
INSTANTIATE_TEST_SUITE_P(Lists, PathDefinitionTest,
                         ::testing::Values(Walk{4, false, {0, 1, 2, 3, 2, 1, 0, 1, 2}},
                                           Walk{4, true, {0, 1, 2, 3, 0, 1, 2, 3, 0}},
                                           Walk{2, false, {0, 1, 0, 1, 0}}, Walk{2, true, {0, 1, 0, 1, 0}},
                                           Walk{1, false, {0, 0, 0}}, Walk{1, true, {0, 0, 0}}));

TEST_F(PathDefinitionTest, AnEmptyPathEndsAtOnce) {
    PathDefinition::Enumerator walk = BuildPath({})->GetPathEnumerator();
    EXPECT_EQ(walk.Current(), nullptr);
    EXPECT_FALSE(walk.MoveNext());
    EXPECT_EQ(walk.Current(), nullptr);
    // Asked a second time, since a failed move must not set the walk going.
    EXPECT_FALSE(walk.MoveNext());
}

TEST_F(PathDefinitionTest, EachEnumeratorWalksOnItsOwnAndThePathRemembersTheLastHandedOut) {
    PathDefinition* path = BuildPath({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    PathDefinition::Enumerator a = path->GetPathEnumerator();
    PathDefinition::Enumerator b = path->GetPathEnumerator();
    // Three moves put a on Point2. The first move of b then takes the path's shared index back to
    // 0 without moving a.
    for (int i = 0; i < 3; ++i) a.MoveNext();
    EXPECT_EQ(path->CurrentPointIndex(), 2);
    b.MoveNext();
    EXPECT_EQ(path->CurrentPointIndex(), 0);
    EXPECT_EQ(a.Current()->gameObject().Name(), "Point2");

    platform::Destroy(Object("Point2"));
    Frames(1);
    EXPECT_EQ(a.Current(), nullptr) << "a destroyed point is no point";
    platform::Destroy(Object("Path"));
    Frames(1);
    // b stood on Point0 until now; with its path gone it must give null and refuse to move on.
    EXPECT_EQ(b.Current(), nullptr);
    EXPECT_FALSE(b.MoveNext()) << "nor is anything of a destroyed path";
}

}  // namespace
