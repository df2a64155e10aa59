// The register of placed copies by exact position: order, exact keys, refusals and erasure, whatever
// order the placements come in.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "terrain/position_map.hpp"

namespace {

using Tolvane::TerrainGeneration::ExactPositionMap;
using platform::Vector3;

// Collects the values in the map's own walking order, which is what the order checks compare.
std::vector<int> Values(const ExactPositionMap<int>& map) {
    std::vector<int> out;
    for (const auto& [key, value] : map) out.push_back(value);
    return out;
}

TEST(ExactPositionMap, KeepsEntriesInPositionOrderWhateverOrderTheyCome) {
    struct Case {
        const char* what;
        std::vector<Vector3> keys;  // value i goes under keys[i]
        std::vector<int> walked;
    };
    // In the interleaved case, x 0 comes first with y 2, z 1 (value 3), y 2, z 3 (value 1) and y 5
    // (value 0); then x 3 (value 4) and x 4 (value 2).
    const std::vector<Case> cases = {
        {"growing x, as terrain is placed", {{0, 0, 0}, {30, 0, 0}, {60, 0, 0}}, {0, 1, 2}},
        {"layers interleaved: y then z break ties of x",
         {{0, 5, 1}, {0, 2, 3}, {4, 2, 3}, {0, 2, 1}, {3, 5, 1}},
         {3, 1, 0, 4, 2}},
        {"one before everything", {{10, 0, 0}, {20, 0, 0}, {-5, 0, 0}}, {2, 0, 1}},
        {"one between two", {{10, 0, 0}, {20, 0, 0}, {15, 0, 0}}, {0, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExactPositionMap<int> map;
        for (std::size_t i = 0; i < c.keys.size(); ++i) EXPECT_TRUE(map.emplace(c.keys[i], static_cast<int>(i)).second);
        EXPECT_EQ(Values(map), c.walked);
        // Looked up only after every insertion, so an entry lost when a later one went in before
        // it would be found out.
        for (std::size_t i = 0; i < c.keys.size(); ++i) EXPECT_EQ(map.at(c.keys[i]), static_cast<int>(i));
    }
}

TEST(ExactPositionMap, AKeyIsTakenOnlyByAllThreeComponentsEqual) {
    ExactPositionMap<int> map;
    map.emplace(Vector3{10, 0, 0}, 1);
    map.emplace(Vector3{20, 0, 0}, 2);
    // A refused emplace returns an iterator to the entry already there, and the 9 is dropped.
    const auto again = map.emplace(Vector3{10, 0, 0}, 9);
    EXPECT_FALSE(again.second) << "a taken key keeps its value";
    EXPECT_EQ(again.first->second, 1);
    EXPECT_FALSE(map.emplace(Vector3{20, 0, 0}, 9).second) << "the newest key too";
    // Floats near 10 lie about 0.000001 apart, so 10.0001f is a key of its own; there is no
    // tolerance.
    EXPECT_EQ(map.find(Vector3{10.0001f, 0, 0}), map.end()) << "near is not equal";
    EXPECT_EQ(map.find(Vector3{10, 0, 1}), map.end());
    EXPECT_EQ(map.find(Vector3{25, 0, 0}), map.end()) << "beyond the newest";
    EXPECT_EQ(map.find(Vector3{-1, 0, 0}), map.end()) << "before the first";
    // A missing key makes at() throw, where find() returns end().
    EXPECT_THROW(map.at(Vector3{15, 0, 0}), std::out_of_range);
    EXPECT_EQ(map.size(), 2u);
}

TEST(ExactPositionMap, ErasingLeavesTheOthersInOrderAndFreesTheKey) {
    ExactPositionMap<int> map;
    // Keys 0, 10, 20 and 30 hold 0 to 3; erasing one from the middle and the last leaves 0 and 2.
    for (int i = 0; i < 4; ++i) map.emplace(Vector3{10.0f * static_cast<float>(i), 0, 0}, i);
    map.erase(map.find(Vector3{10, 0, 0}));
    map.erase(map.find(Vector3{30, 0, 0}));  // the newest
    EXPECT_EQ(Values(map), (std::vector<int>{0, 2}));
    // The freed key takes a new value and returns to its place between 0 and 20.
    EXPECT_TRUE(map.emplace(Vector3{10, 0, 0}, 5).second);
    EXPECT_EQ(Values(map), (std::vector<int>{0, 5, 2}));
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.find(Vector3{0, 0, 0}), map.end());
}

}  // namespace
