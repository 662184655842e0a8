/*
 * Checks JSONValue::fromJson against tables of JSON texts. A whole number that fits in 64 bits
 * becomes an integer even when written as 7.0 or 1e2, and other numbers stay doubles. Texts, null,
 * arrays and nested objects map to their own kinds. The first test also converts each value back
 * with toJson; the second reads through the decoded helper.
 */
#include "DecodedJson.h"
#include "protocol/JSONValue.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace tavlen {
namespace {

using Json = nlohmann::ordered_json;

using testing::decoded;

TEST(JSONValue, WholeNumbersAreIntegersAndEveryValueReads) {
    const struct {
        const char* json;
        JSONValue value;
    } cases[] = {
        {"true", JSONValue(true)},
        {"-7", JSONValue(std::int64_t{-7})},
        {"7.0", JSONValue(std::int64_t{7})},
        {"1e2", JSONValue(std::int64_t{100})},
        {"0.5", JSONValue(0.5)},
        {"9223372036854775807", JSONValue(std::int64_t{9223372036854775807})},
        {"9223372036854775808", JSONValue(9223372036854775808.0)},
        {"1e300", JSONValue(1e300)},
        {"\"x\"", JSONValue("x")},
        {"null", JSONValue()},
        {"[1,\"a\",[]]", JSONValue(JSONValue::Array{1, "a", JSONValue::Array{}})},
        {"{\"b\":{\"c\":false}}", JSONValue(JSONValue::Object{{"b", JSONValue::Object{{"c", false}}}})},
    };
    // 9223372036854775808 is one past the largest int64, so it is the first whole number that is
    // kept as a double.
    for (const auto& testCase : cases) {
        const auto value = JSONValue::fromJson(Json::parse(testCase.json));
        EXPECT_EQ(value, testCase.value) << testCase.json;
        // Converting back and reading again must give an equal value, so the integer kind survives
        // the round trip through toJson.
        EXPECT_EQ(JSONValue::fromJson(value.toJson()), value) << testCase.json;
    }
    // An integer and a double of the same size compare unequal, so the tables check the kind as
    // well as the number.
    EXPECT_NE(JSONValue(std::int64_t{1}), JSONValue(1.0));
}

TEST(JSONValueTest, KeepsIntegersApartFromOtherNumbers) {
    using Object = JSONValue::Object;
    const struct {
        const char* json;
        JSONValue expected;
    } cases[] = {
        {"true", {true}},
        {"7", {std::int64_t{7}}},
        {"-9223372036854775808", {std::int64_t{INT64_MIN}}},
        {"3.0", {std::int64_t{3}}},
        {"7.25", {7.25}},
        {"9223372036854775808", {9223372036854775808.0}},  // past 64 bits
        {R"("7")", {std::string("7")}},
        {R"([1,"a"])", {JSONValue::Array{{std::int64_t{1}}, {std::string("a")}}}},
        {"{}", {Object{}}},
        {R"({"a":{"b":null}})", {Object{{"a", {Object{{"b", {nullptr}}}}}}}},
        {"null", {nullptr}},
    };
    for (const auto& c : cases) EXPECT_EQ(decoded(c.json), c.expected) << c.json;
}

}  // namespace
}  // namespace tavlen
