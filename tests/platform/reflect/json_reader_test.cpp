// Where a reader says a value sits: worked out only when asked, it must still name the very value,
// however it was reached and wherever the first reader was placed.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string_view>

#include "platform/reflect/json_reader.hpp"

namespace {
using platform::Json;
using platform::JsonPointer;
using platform::JsonReader;

TEST(JsonReaderTest, EveryWayDownNamesTheValueItReached) {
    const Json doc = Json::parse(R"({"a": [1, {"b": [[], {"c": 2}]}, 3], "d": {"a": [1]}, "e": []})");
    const JsonReader root(doc);
    const JsonReader c = root.Required("a", "").Item(1).Required("b", "").Item(1).Required("c", "");
    EXPECT_EQ(c.At().to_string(), "/a/1/b/1/c");
    EXPECT_EQ(root.Required("d", "").Required("a", "").Item(0).At().to_string(), "/d/a/0") << "same keys elsewhere";
    EXPECT_EQ(root.Required("a", "").Item(2).At().to_string(), "/a/2");
    EXPECT_EQ(root.Required("e", "").At().to_string(), "/e");
    EXPECT_EQ(root.At().to_string(), "");
    std::vector<std::string> members;
    root.EachMember([&](const std::string&, const JsonReader& member) { members.push_back(member.At().to_string()); });
    EXPECT_EQ(members, (std::vector<std::string>{"/a", "/d", "/e"}));

    // A reader placed below a pointer puts what it finds below it; a copy outlives its parent.
    std::optional<JsonReader> kept;
    {
        const JsonReader placed(doc["d"], JsonPointer("/settings/0"));
        kept = placed.Find("a")->Item(0);
    }
    EXPECT_EQ(kept->At().to_string(), "/settings/0/a/0");
}

TEST(JsonReaderTest, ErrorsPointAtTheValueOrTheMissingKey) {
    const Json doc = Json::parse(R"({"list": [{"x": "text"}, {"y": 1}]})");
    const JsonReader root(doc);
    const auto pointerOf = [](auto&& read) {
        try {
            read();
        } catch (const platform::FieldError& e) {
            return e.subpath.to_string();
        }
        return std::string("no error");
    };
    EXPECT_EQ(pointerOf([&] { root.Required("list", "").Item(0).Required("x", "").Number(); }), "/list/0/x");
    EXPECT_EQ(pointerOf([&] { root.Required("list", "").Item(1).Required("x", "a number"); }), "/list/1/x");
    EXPECT_EQ(pointerOf([&] { root.Required("list", "").Item(1).OnlyKeys({"x"}, ""); }), "/list/1/y");
}

TEST(JsonReaderTest, PickingKeysInOnePassFindsWhatFindFindsAndRefusesWhatOnlyKeysRefuses) {
    const Json doc = Json::parse(R"({"list": [{"name": "a", "size": [1, 2]}, {"name": "b", "nmae": "c"}, 5]})");
    const JsonReader list = JsonReader(doc).Required("list", "");
    constexpr std::array<std::string_view, 3> keys{"name", "size", "tag"};
    std::array<std::optional<JsonReader>, 3> found;

    list.Item(0).Pick(keys, found, "an object");
    ASSERT_TRUE(found[0] && found[1]);
    EXPECT_EQ(found[0]->String(), "a");
    EXPECT_EQ(found[1]->At().to_string(), "/list/0/size") << "a child that knows its place";
    EXPECT_FALSE(found[2]) << "a key the object does not have";

    // The same words and place as OnlyKeys for a key not allowed.
    std::string picked, only;
    try {
        list.Item(1).Pick(keys, found, "an object");
    } catch (const platform::FieldError& e) {
        picked = platform::PointerText(e.subpath) + ": " + e.what();
    }
    try {
        list.Item(1).OnlyKeys(keys, "an object");
    } catch (const platform::FieldError& e) {
        only = platform::PointerText(e.subpath) + ": " + e.what();
    }
    EXPECT_EQ(picked, only);
    EXPECT_NE(picked.find("/list/1/nmae: unknown key 'nmae' of an object"), std::string::npos) << picked;

    // Not an object: nothing is found, and nothing left from the pick before.
    list.Item(0).Pick(keys, found, "");
    list.Item(2).Pick(keys, found, "");
    EXPECT_FALSE(found[0] || found[1] || found[2]);
}

}  // namespace
