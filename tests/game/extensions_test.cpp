#include "game/extensions.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <locale>
#include <ostream>
#include <string>

namespace {

using Tolvane::Extensions;

struct LengthCase {
    float value;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const LengthCase& c) {
    return out << c.value << " -> \"" << c.expected << '"';
}

class ToLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(ToLengthTest, WritesDistanceInMetresOrKilometres) {
    EXPECT_EQ(Extensions::ToLength(GetParam().value), GetParam().expected);
}

const LengthCase kDistances[] = {
    {0.0f, "0 m"},
    {4.0f, "0 m"},
    {7.0f, "1 m"},
    {10.0f, "1 m"},  // one metre exactly is not above the metre
    {123.4f, "12 m"},
    {9999.9f, "1000 m"},
    {10000.0f, "1000 m"},  // kilometres start above 1000 m, not at it
    {10010.0f, "01.00 km"},
    {123456.0f, "12.35 km"},
    {1234567.0f, "123.46 km"},
    {-50.0f, "-5 m"},
    // Exact halves go up, not to the even neighbour.
    {25.0f, "3 m"},
    // 10.025 is stored as 10.0249996...; rounding the binary value would give 10.02.
    {100250.0f, "10.03 km"},
    // -0.4 m rounds to nothing, and nothing has no sign.
    {-4.0f, "0 m"},
    {std::numeric_limits<float>::infinity(), "Infinity km"},
};

INSTANTIATE_TEST_SUITE_P(Distances, ToLengthTest, testing::ValuesIn(kDistances));

// Decimal comma with dot grouping, as in much of Europe. The machine has no such named locale, so
// the facet is built here; it lives on the stack and keeps its own reference so that no locale
// ever tries to delete it.
class CommaNumpunct final : public std::numpunct<char> {
public:
    CommaNumpunct() : std::numpunct<char>(1) {}
    ~CommaNumpunct() override = default;

protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

class GlobalLocaleGuard {
public:
    explicit GlobalLocaleGuard(const std::locale& replacement)
        : previous_(std::locale::global(replacement)) {}
    ~GlobalLocaleGuard() { std::locale::global(previous_); }
    GlobalLocaleGuard(const GlobalLocaleGuard&) = delete;
    GlobalLocaleGuard& operator=(const GlobalLocaleGuard&) = delete;

private:
    std::locale previous_;
};

TEST(ToLength, TakesDecimalMarkFromGlobalLocaleButNeverGroups) {
    CommaNumpunct facet;
    const GlobalLocaleGuard guard(std::locale(std::locale::classic(), &facet));

    EXPECT_EQ(Extensions::ToLength(123456.0f), "12,35 km");
    EXPECT_EQ(Extensions::ToLength(9999.9f), "1000 m");
}

}  // namespace
