// The quick JSON reader never differs from the library: the same document, kinds of number
// included, or it gives the text up; and it does take all of our shipped content.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/reflect/json_reader.hpp"
#include "platform/reflect/plain_json.hpp"

namespace {
using platform::Json;

// Equal values of equal kinds all the way down (the library's == takes 1 and 1u for the same).
bool Same(const Json& a, const Json& b) {
    // The library stores signed, unsigned and floating numbers as different types, so 1 read as
    // unsigned and 1.0 read as a float part ways here, before their values are compared.
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        // Equal sizes must be settled first: the loop below tests `it` alone against its end and
        // moves `jt` along with it.
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(), jt = b.begin(); it != a.end(); ++it, ++jt)
            if (it.key() != jt.key() || !Same(*it, *jt)) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!Same(a[i], b[i])) return false;
        return true;
    }
    // Floating comparison takes -0.0 and 0.0 as equal, so the sign bits are compared as well.
    if (a.is_number_float()) return std::signbit(a.get<double>()) == std::signbit(b.get<double>()) && a == b;
    return a == b;
}

// A refusal is an empty optional, while the text null gives an optional that holds a JSON null;
// the callers depend on that difference.
std::optional<Json> Library(const std::string& text) {
    try {
        return Json::parse(text);
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

TEST(PlainJsonTest, TakesOnlyWhatTheLibraryTakesAndReadsItAlike) {
    // The integers 18446744073709551615 and 18446744073709551616 are 2^64 - 1 and one more, and
    // -9223372036854775808 is -2^63, the edges of the 64-bit types. The loop below puts each text
    // through the same checks, whatever its group.
    const std::string cases[] = {
        // Taken by both.
        "0", "-0", "7", "-7", "123456789012345678", "-123456789012345678", "1.5", "-0.0", "1e3", "1E+3",
        "2.5e-3", "0.1", "1.7976931348623157e308", "true", "false", "null", "\"\"", " \t\r\n[ ]\n", "{}",
        R"({"a": 1, "b": [1, 2.5, "x", null, {"c": {}}]})", R"({"a": 1, "a": [2]})",
        R"("q\"b\\s\/b\bf\fn\nr\rt\t")", "[[[[[]]]]]", R"({"b": 1, "a": 2})",
        // Given up, for the library to read.
        "18446744073709551615", "18446744073709551616", "-9223372036854775808", "1e-400", "\"\\u00e9\"",
        "\"caf\xc3\xa9\"", "\xEF\xBB\xBF{}",
        // Refused by both.
        "", " ", "01", "-01", "1.", ".5", "-", "+1", "1e", "1e+", "[1,]", "[,1]", R"({"a":1,})", R"({"a"})",
        R"({"a" 1})", "{1: 2}", "[1 2]", "tru", "nul", "falsy", "\"abc", "\"a\x01\"", "\"\\x\"", "1 2", "[", "]",
        "{}}", "[}", "{]", "NaN", "Infinity", "-Infinity", "1e309", "[-1e400]", "//c\n1", "[1]/*c*/",
        "\"caf\xc3\"", "\"\xff\"", "{\"a\":1}\x01"};
    for (const std::string& text : cases) {
        const std::optional<Json> library = Library(text);
        // The check runs one way: a text the quick reader gives up needs no match here, but one it
        // takes must be valid for the library and give the same document.
        if (const std::optional<Json> plain = platform::ParsePlainJson(text)) {
            ASSERT_TRUE(library) << "taken only by the quick reader: " << text;
            EXPECT_TRUE(Same(*plain, *library)) << text << ": " << plain->dump() << " vs " << library->dump();
        }
        std::string error;
        const std::optional<Json> parsed = platform::ParseJson(text, error);
        // ParseJson is held to more than the quick reader: it must accept exactly the texts the
        // library accepts, those the quick reader gives up included.
        ASSERT_EQ(parsed.has_value(), library.has_value()) << text << ": " << error;
        if (parsed) {
            EXPECT_TRUE(Same(*parsed, *library)) << text;
        }
    }
}

TEST(PlainJsonTest, DeepNestingNeitherOverflowsNorDiffers) {
    const std::size_t depth = 200000;
    const std::string open(depth, '[');
    EXPECT_FALSE(platform::ParsePlainJson(open));
    const auto closed = platform::ParsePlainJson(open + std::string(depth, ']'));
    ASSERT_TRUE(closed);
    // Walked with a loop, since Same would call itself once for each of the 200000 levels and
    // could exhaust the stack.
    const Json* inner = &*closed;
    std::size_t levels = 0;
    while (inner->is_array() && !inner->empty()) inner = &(*inner)[0], ++levels;
    // The innermost array is empty and ends the loop without being counted: "[[]]" has depth 2 and
    // gives 1 level.
    EXPECT_EQ(levels, depth - 1);
}

TEST(PlainJsonTest, ReadsEveryShippedFileAsTheLibraryDoes) {
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ARDO_SOURCE_DIR "/assets")) {
        if (entry.path().extension() != ".json") continue;
        // Binary mode hands the parsers the bytes as they are on disk, with no translation of line
        // ends.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const auto plain = platform::ParsePlainJson(text.str());
        // Giving a shipped file up would cost every start-up the library's slower read.
        ASSERT_TRUE(plain) << entry.path();
        EXPECT_TRUE(Same(*plain, Json::parse(text.str()))) << entry.path();
        ++files;
    }
    // Keeps the test from passing on nothing, should the folder hold few JSON files or none.
    EXPECT_GT(files, 100u);
}

}  // namespace
