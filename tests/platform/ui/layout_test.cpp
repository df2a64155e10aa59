/*
 * Checks the arithmetic under the UI: how a screen's size becomes a canvas scale, how anchors,
 * pivot, size and offset become a box inside a parent, and which box a move in a direction
 * reaches. Scale and placement meet in the corner test, where the screen divided by its scale
 * gives the canvas the boxes are placed in. No engine or scene is needed, as boxes are plain
 * values with y growing upwards.
 */
#include "platform/ui/layout.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/ui_focus.hpp"

namespace platform {
namespace {

// Match 0 takes the width ratio, 1 the height ratio and 0.5 their geometric mean: at 1024 x 768
// the ratios are 0.8 and 1.0667, which blend to about 0.924. An area with no width gives 1, not 0.
TEST(UiLayout, CanvasScaleAtEveryScreenShape) {
    // The reference is 1280 x 720; halfway between width and height, geometrically.
    struct Case {
        const char* what;
        float w, h, match, scale;
    };
    const Case cases[] = {
        {"the reference itself", 1280, 720, 0.5f, 1},
        {"twice the reference (high-DPI)", 2560, 1440, 0.5f, 2},
        {"4:3 matched by width", 1024, 768, 0, 0.8f},
        {"4:3 matched by height", 1024, 768, 1, 768.0f / 720},
        {"4:3 blended", 1024, 768, 0.5f, std::sqrt(0.8f * 768.0f / 720)},
        {"21:9 matched by height", 2520, 1080, 1, 1.5f},
        {"19.5:9 phone blended", 2340, 1080, 0.5f, std::sqrt(2340.0f / 1280 * 1.5f)},
        {"an empty area", 0, 720, 0.5f, 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CanvasScale({c.w, c.h}, {1280, 720}, c.match), c.scale, 1e-4f) << c.what;
}

// The size field is added to the anchors' span of the parent. Stretched across the top: 1280 - 40
// = 1240 wide, 0 + 40 = 40 tall; with the pivot at the top middle, x is 640 - 620 = 20 and y is
// 720 - 40 = 680. A negative width becomes 0 before the pivot is applied, hence x is 640 and not
// 642.5.
TEST(UiLayout, AnchorsPivotSizeAndOffsetPlaceARectangle) {
    const UiBox parent{0, 0, 1280, 720};
    struct Case {
        const char* what;
        UiAnchoring anchoring;
        UiBox box;
    };
    const Case cases[] = {
        {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}}, {540, 310, 200, 100}},
        {"top-right corner, inset", {{1, 1}, {1, 1}, {1, 1}, {100, 50}, {-20, -10}}, {1160, 660, 100, 50}},
        {"bottom-left, pivot at its corner", {{0, 0}, {0, 0}, {0, 0}, {80, 80}, {10, 10}}, {10, 10, 80, 80}},
        {"stretched across the top, 40 tall", {{0, 1}, {1, 1}, {0.5f, 1}, {-40, 40}, {0, 0}}, {20, 680, 1240, 40}},
        {"fills the parent", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, {0, 0, 1280, 720}},
        {"a negative size collapses to nothing", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-5, 10}, {0, 0}}, {640, 355, 0, 10}},
    };
    for (const Case& c : cases) {
        const UiBox box = PlaceInParent(parent, c.anchoring);
        EXPECT_NEAR(box.x, c.box.x, 1e-3f) << c.what;
        EXPECT_NEAR(box.y, c.box.y, 1e-3f) << c.what;
        EXPECT_NEAR(box.w, c.box.w, 1e-3f) << c.what;
        EXPECT_NEAR(box.h, c.box.h, 1e-3f) << c.what;
    }
}

TEST(UiLayout, CornerWidgetsStayOnScreenAtEveryShape) {
    // A 200 x 80 button in each corner, 20 units in: at each screen shape it lies inside the canvas
    // and keeps its distance from the edges it is anchored to.
    const Vector2 screens[] = {{1280, 720}, {1024, 768}, {2520, 1080}, {2340, 1080}, {3840, 2160}, {800, 600}};
    for (const Vector2 screen : screens) {
        const float scale = CanvasScale(screen, {1280, 720}, 0.5f);
        // At match 0.5 the canvas keeps the reference's area but takes the screen's shape: 2520 x
        // 1080 has a scale of about 1.72 and gives roughly 1466 x 628 units.
        const UiBox canvas{0, 0, screen.x / scale, screen.y / scale};
        for (const Vector2 corner : {Vector2{0, 0}, Vector2{1, 0}, Vector2{0, 1}, Vector2{1, 1}}) {
            const Vector2 inwards{corner.x == 0 ? 20.0f : -20.0f, corner.y == 0 ? 20.0f : -20.0f};
            const UiBox box = PlaceInParent(canvas, {corner, corner, corner, {200, 80}, inwards});
            EXPECT_GE(box.x, 0) << screen.x << "x" << screen.y;
            EXPECT_GE(box.y, 0) << screen.x << "x" << screen.y;
            EXPECT_LE(box.x + box.w, canvas.w + 1e-3f) << screen.x << "x" << screen.y;
            EXPECT_LE(box.y + box.h, canvas.h + 1e-3f) << screen.x << "x" << screen.y;
        }
    }
}

TEST(UiFocus, NearestButtonInEachDirection) {
    //        [1]
    //   [3]  [0]  [4]          [5] far right, a little higher
    //        [2]
    const UiBox boxes[] = {{500, 300, 100, 50}, {500, 400, 100, 50}, {500, 200, 100, 50},
                           {350, 300, 100, 50}, {650, 300, 100, 50}, {1000, 330, 100, 50}};
    EXPECT_EQ(NearestInDirection(boxes, 0, {0, 1}), 1);
    EXPECT_EQ(NearestInDirection(boxes, 0, {0, -1}), 2);
    EXPECT_EQ(NearestInDirection(boxes, 0, {-1, 0}), 3);
    // Button 5 is to the right as well, but its centre is 500 units away against 150 for button 4.
    EXPECT_EQ(NearestInDirection(boxes, 0, {1, 0}), 4);
    EXPECT_EQ(NearestInDirection(boxes, 4, {1, 0}), 5);
    EXPECT_EQ(NearestInDirection(boxes, 5, {1, 0}), -1) << "nothing further right";
    EXPECT_EQ(NearestInDirection(boxes, 1, {0, 1}), -1) << "nothing above the top one";
    EXPECT_EQ(NearestInDirection(boxes, 9, {0, 1}), -1) << "no such button";
}

}  // namespace
}  // namespace platform
