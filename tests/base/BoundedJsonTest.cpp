/*
 * Tests BoundedJson::parse, which reads text into nlohmann::json or ordered_json and returns
 * either the value or a Failure kind with a message. Each text is checked with both types. When a
 * text is read, the value is compared with what nlohmann's own parse gives, so the bounded reader
 * differs from it only in what it refuses: bad JSON, bytes after the value, and nesting past a
 * depth limit.
 */
#include "base/BoundedJson.h"

#include <gtest/gtest.h>

#include <string>

namespace tavlen {
namespace {

using namespace std::string_literals;
using Failure = BoundedJson::Failure;

// Wraps 0 in `depth` levels: nested(2) is "[[0]]", and with the object pair nested(1, ...) is
// {"k":0}, one level per open.
std::string nested(std::size_t depth, const std::string& open = "[", const std::string& close = "]") {
    std::string text;
    for (std::size_t level = 0; level < depth; ++level) text += open;
    text += "0";
    for (std::size_t level = 0; level < depth; ++level) text += close;
    return text;
}

TEST(BoundedJson, RefusesEachKindOfBadTextAndReadsTheRest) {
    const auto limit = BoundedJson::depthLimit;
    // A NUL inside a string or before the value is notJson, but after a complete value it is
    // trailingBytes; "1e999" is refused as notJson since it overflows a double.
    const struct {
        std::string text;
        std::optional<Failure> failure;  // none: read
    } cases[] = {
        {R"({"a":[1,2.5,"x",true,null]})", std::nullopt},
        {" \t\r\n\"text\" \n", std::nullopt},
        {"-0", std::nullopt},
        {nested(limit), std::nullopt},
        {nested(limit, R"({"k":)", "}"), std::nullopt},
        {"", Failure::notJson},
        {"  ", Failure::notJson},
        {"{", Failure::notJson},
        {R"({"a":})", Failure::notJson},
        {"[1,]", Failure::notJson},
        {"tru", Failure::notJson},
        {"\"\xff\"", Failure::notJson},
        {"\"a\0b\""s, Failure::notJson},
        {"[\0]"s, Failure::notJson},
        {"\0{}"s, Failure::notJson},
        {"1e999", Failure::notJson},
        {"// note\n{}", Failure::notJson},
        {"{\"a\":1}\0"s, Failure::trailingBytes},
        {"[1,2]\0garbage that would be lost"s, Failure::trailingBytes},
        {"{} \n\0"s, Failure::trailingBytes},
        {"[1] x", Failure::trailingBytes},
        {"1 2", Failure::trailingBytes},
        {"{}}", Failure::trailingBytes},
        {nested(limit + 1), Failure::tooDeep},
        {nested(limit + 1, R"({"k":)", "}"), Failure::tooDeep},
        // Refused while reading: the rest of the text is never looked at.
        {std::string(100'000, '['), Failure::tooDeep},
        {nested(100'000, R"({"k":[)", "]}"), Failure::tooDeep},
    };
    for (const auto& testCase : cases) {
        // Only the first 40 characters label a failure, because some texts are 100,000 characters
        // long.
        const auto label = testCase.text.substr(0, 40);
        const auto plain = BoundedJson::parse<nlohmann::json>(testCase.text);
        const auto ordered = BoundedJson::parse<nlohmann::ordered_json>(testCase.text);
        ASSERT_EQ(plain.ok(), !testCase.failure) << label << ": " << plain.message();
        ASSERT_EQ(ordered.ok(), !testCase.failure) << label << ": " << ordered.message();
        if (testCase.failure) {
            EXPECT_EQ(plain.failure(), *testCase.failure) << label;
            EXPECT_EQ(ordered.failure(), *testCase.failure) << label;
            EXPECT_FALSE(plain.message().empty());
        } else {
            // The same value nlohmann reads from the same text.
            EXPECT_EQ(plain.value(), nlohmann::json::parse(testCase.text)) << label;
            EXPECT_EQ(ordered.value(), nlohmann::ordered_json::parse(testCase.text)) << label;
        }
    }
}

// Siblings add no depth: [1,[2],[3]] is 2 deep like [{"a":1}], while [{"a":[]}] opens a third
// level. A limit of 0 still reads a scalar.
TEST(BoundedJson, TheLimitCountsOpenArraysAndObjects) {
    EXPECT_TRUE(BoundedJson::parse<nlohmann::json>(R"([{"a":1}])", 2));
    EXPECT_TRUE(BoundedJson::parse<nlohmann::json>("[1,[2],[3]]", 2));
    EXPECT_EQ(BoundedJson::parse<nlohmann::json>(R"([{"a":[]}])", 2).failure(), Failure::tooDeep);
    EXPECT_EQ(BoundedJson::parse<nlohmann::json>(R"([{"a":[]}])", 2).message(), "nested deeper than 2 levels");
    EXPECT_TRUE(BoundedJson::parse<nlohmann::json>("7", 0));
    EXPECT_FALSE(BoundedJson::parse<nlohmann::json>("[]", 0));
}

// For duplicate keys the last value wins but the key keeps its first place, so "b" stays first
// with 4, and the inner "z" stays before "y" with 3.
TEST(BoundedJson, OrderedObjectsKeepTheOrderAndALaterKeyReplacesTheValueInPlace) {
    const std::string text = R"({"b":1,"a":{"z":1,"y":2,"z":3},"c":[{"q":1,"p":2}],"b":4})";
    const auto ordered = BoundedJson::parse<nlohmann::ordered_json>(text);
    ASSERT_TRUE(ordered);
    EXPECT_EQ(ordered.value().dump(), R"({"b":4,"a":{"z":3,"y":2},"c":[{"q":1,"p":2}]})");
    EXPECT_EQ(ordered.value(), nlohmann::ordered_json::parse(text));
    const auto plain = BoundedJson::parse<nlohmann::json>(text);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain.value(), nlohmann::json::parse(text));
}

TEST(BoundedJson, AnObjectOfManyMembersIsReadWhole) {
    // Every tenth key repeats an earlier one.
    constexpr int count = 50'000;
    std::string text = "{";
    for (int index = 0; index < count; ++index) {
        // Indexes 9, 19, 29 and so on reuse the key five back (4, 14, 24), so 5,000 of the 50,000
        // members repeat and 45,000 keys remain; key "4" ends with 9.
        const int key = index % 10 == 9 ? index - 5 : index;
        text += (index ? ",\"" : "\"") + std::to_string(key) + "\":" + std::to_string(index);
    }
    text += "}";
    const auto ordered = BoundedJson::parse<nlohmann::ordered_json>(text);
    const auto plain = BoundedJson::parse<nlohmann::json>(text);
    ASSERT_TRUE(ordered && plain);
    EXPECT_EQ(ordered.value().size(), static_cast<std::size_t>(count - count / 10));
    EXPECT_EQ(ordered.value()["4"], 9);
    // Insertion order survives the replacements, so the first key read is still first.
    EXPECT_EQ(ordered.value().begin().key(), "0");
    // Converting the ordered value to plain json gives the same value as the plain parse.
    EXPECT_EQ(nlohmann::json(ordered.value()), plain.value());
    EXPECT_EQ(plain.value(), nlohmann::json::parse(text));
}

}  // namespace
}  // namespace tavlen
