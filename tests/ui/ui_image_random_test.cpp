// The random panel decoration in the displays' fixture scene.
#include "ui/ui_image_random.hpp"

#include <set>

#include "platform/render/sprite.hpp"
#include "platform/ui/ui_image.hpp"
#include "support/display_scene.hpp"

namespace {

using platform::Color;
using platform::UiImage;
using Tolvane::UI::UIImageRandom;

class UIImageRandomTest : public test::DisplaySceneTest {};

// One picked item feeds two images: its colour goes to the first at full alpha, its picture and
// its alpha of 0.25 to the second, whose own colour stays white.
TEST_F(UIImageRandomTest, PaintsTheColourSolidAndThePatternWhiteWithTheItemsAlpha) {
    Frames(1);
    auto* colour = Get<UiImage>("Colour");
    auto* pattern = Get<UiImage>("Pattern");
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(colour->GetColor(), Color(0.9f, 0.3f, 0.1f, 1));
    EXPECT_EQ(colour->GetSprite(), nullptr) << "only the pattern takes the picture";
    EXPECT_EQ(pattern->GetColor(), Color(1, 1, 1, 0.25f));
    ASSERT_NE(pattern->GetSprite(), nullptr);
    EXPECT_NE(pattern->GetSprite()->DisplayName().find("box"), std::string::npos);
}

TEST_F(UIImageRandomTest, WithoutItemsNeitherImageChanges) {
    Frames(1);
    for (const char* name : {"EmptyColour", "EmptyPattern"}) {
        auto* image = Get<UiImage>(name);
        ASSERT_NE(image, nullptr);
        // The half grey with half alpha is what both images had before, and it differs from
        // anything the painting would leave, such as alpha 1 or white.
        EXPECT_EQ(image->GetColor(), Color(0.5f, 0.5f, 0.5f, 0.5f)) << name;
        EXPECT_EQ(image->GetSprite(), nullptr) << name;
    }
}

TEST_F(UIImageRandomTest, EveryItemCanBePickedAndNothingElse) {
    Frames(1);
    auto* random = Get<UIImageRandom>("ThreeDecoration");
    auto* colour = Get<UiImage>("ThreeColour");
    ASSERT_NE(random, nullptr);
    std::set<int> picked;
    // If the three items are equally likely, the chance that 200 picks miss one is about 3 *
    // (2/3)^200, far too small to make the test flicker.
    for (int i = 0; i < 200; ++i) {
        // Start is called again by hand, as each call picks afresh.
        random->Start();
        const Color c = colour->GetColor();
        // Each item is told by the colour channel that is full: (0, 1, 0) gives 1. A colour with
        // no full channel gives -1, which would spoil the set compared below.
        picked.insert(c.r == 1 ? 0 : c.g == 1 ? 1 : c.b == 1 ? 2 : -1);
    }
    EXPECT_EQ(picked, (std::set<int>{0, 1, 2}));
}

}  // namespace
