// The coin texts' count format.
#include "ui/ui_text.hpp"

#include <gtest/gtest.h>

namespace {

using Tolvane::UI::UIText;

TEST(UITextTest, FormatCountWritesTheCountForEveryPlaceholder) {
    struct Case {
        const char* format;
        int count;
        const char* text;
    } cases[] = {
        {"x {0}", 0, "x 0"},
        {"x {0}", 7, "x 7"},
        {"x {0}", 1234, "x 1234"},           // no grouping
        {"x {0}", -100, "x -100"},
        {"x {0}", 2147483647, "x 2147483647"},
        {"{0}/{0}", 3, "3/3"},
        {"{{{0}}}", 5, "{5}"},               // doubled braces are single braces
        {"{{0}}", 5, "{0}"},                 // an escaped placeholder is not one
        {"coins", 9, "coins"},
        {"", 9, ""},
        {"{1} {0", 4, "{1} {0"},            // anything else is kept as written
        {"x {0}}", 4, "x 4}"},
    };
    for (const Case& c : cases) EXPECT_EQ(UIText::FormatCount(c.format, c.count), c.text) << c.format;
}

}  // namespace
