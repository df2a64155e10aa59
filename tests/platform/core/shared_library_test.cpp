// Optional libraries opened at run time: the table of functions is all there, or none with the reason.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/shared_library.hpp"

// Declared only, so that a table can name a function no library has.
extern "C" int ardo_function_no_library_has(int);

namespace {

// One list feeds both macros below, so the declared members and the names looked up cannot drift
// apart. Add a function here, not in the struct.
#define PRESENT_FUNCTIONS(X) X(strlen)
struct Present {
    PRESENT_FUNCTIONS(ARDO_LIBRARY_FUNCTION)
    ARDO_LIBRARY_TABLE(PRESENT_FUNCTIONS)
};

// One name is found in the C library and one is not, which shows that a single absent function
// costs the whole table.
#define PARTLY_MISSING_FUNCTIONS(X) X(strlen) X(ardo_function_no_library_has)
struct PartlyMissing {
    PARTLY_MISSING_FUNCTIONS(ARDO_LIBRARY_FUNCTION)
    ARDO_LIBRARY_TABLE(PARTLY_MISSING_FUNCTIONS)
};

TEST(SharedLibraryTest, ATableOfPresentFunctionsCallsThem) {
    std::string error;
    const std::optional<Present> table = platform::LoadLibraryTable<Present>("libc.so.6", error);
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(table->strlen("Ardo"), 4u);
}

TEST(SharedLibraryTest, AMissingLibraryOrFunctionGivesNoTableAndSaysWhich) {
    struct Case {
        const char* soname;
        bool partlyMissing;
        // Pieces that must each appear in the error, so its remaining wording may change freely.
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"libardo-not-installed.so.7", false, {"libardo-not-installed.so.7", "cannot be loaded"}},
        {"libc.so.6", true, {"libc.so.6 lacks ardo_function_no_library_has"}},
    };
    for (const Case& c : cases) {
        std::string error;
        // The table type is a template argument and cannot be picked at run time, so both calls
        // are spelled out and has_value() brings their different optionals down to one bool.
        const bool loaded = c.partlyMissing ? platform::LoadLibraryTable<PartlyMissing>(c.soname, error).has_value()
                                            : platform::LoadLibraryTable<Present>(c.soname, error).has_value();
        EXPECT_FALSE(loaded) << c.soname;
        for (const std::string& part : c.said) EXPECT_NE(error.find(part), std::string::npos) << error;
    }
}

TEST(SharedLibraryTest, ALazyLibraryLoadsOnceAndRepeatsItsReason) {
    const platform::LazyLibrary<Present> missing("libardo-not-installed.so.7");
    std::string first, second;
    EXPECT_EQ(missing.Get(first), nullptr);
    // A second Get must give the reason again, although the first has already failed.
    EXPECT_EQ(missing.Get(second), nullptr);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);

    const platform::LazyLibrary<Present> present("libc.so.6");
    std::string unused;
    // Pointers are compared below, not contents: a table loaded anew into another place would
    // fail.
    const Present* table = present.Get(unused);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table, present.Get(unused)) << "the same table every time";
}

}  // namespace
