/*
 * Checks that JSONValue::fromJson turns parsed JSON into typed values that survive a trip through
 * toJson, and that JSONRPCRequest::fromJson accepts only objects whose jsonrpc and method are
 * text. Both parsers are fed straight from nlohmann ordered_json, and the request parser treats a
 * null id or null params the same as a missing one.
 */
#include "protocol/JSONRPCRequest.h"
#include "protocol/JSONValue.h"

#include <gtest/gtest.h>

namespace tavlen {
namespace {

using Json = nlohmann::ordered_json;

TEST(JSONValue, WholeNumbersAreIntegersAndEveryValueReads) {
    // Each case pairs JSON text with the value it must read as. A number with no fraction that
    // fits in int64 becomes an integer, so "7.0" reads as 7 and "1e2" as 100, while
    // 9223372036854775808, one past the int64 maximum, stays a double.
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
    for (const auto& testCase : cases) {
        const auto value = JSONValue::fromJson(Json::parse(testCase.json));
        EXPECT_EQ(value, testCase.value) << testCase.json;
        // Writing the value out and reading it back must give the same value, so the choice
        // between integer and double is kept across the trip.
        EXPECT_EQ(JSONValue::fromJson(value.toJson()), value) << testCase.json;
    }
    // Equal magnitudes of different number kinds still compare unequal, so equality includes
    // whether a value is an integer or a double.
    EXPECT_NE(JSONValue(std::int64_t{1}), JSONValue(1.0));
}

TEST(JSONRPCRequest, NeedsTextJsonrpcAndMethodAndTakesNullAsAbsent) {
    EXPECT_FALSE(JSONRPCRequest::fromJson(Json::parse(R"({"id":1,"method":"ping"})")));
    EXPECT_FALSE(JSONRPCRequest::fromJson(Json::parse(R"({"jsonrpc":2,"id":1,"method":"ping"})")));
    EXPECT_FALSE(JSONRPCRequest::fromJson(Json::parse(R"({"jsonrpc":"2.0","id":1,"method":null})")));
    EXPECT_FALSE(JSONRPCRequest::fromJson(Json::parse(R"([1])")));
    // Only the kinds of the fields are checked: a jsonrpc of "x" and an unknown key such as
    // "extra" are both accepted.
    const auto request =
        JSONRPCRequest::fromJson(Json::parse(R"({"jsonrpc":"x","id":null,"method":"m","params":null,"extra":1})"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->jsonrpc, "x");
    EXPECT_FALSE(request->id);
    EXPECT_FALSE(request->params);
    const auto withID =
        JSONRPCRequest::fromJson(Json::parse(R"({"jsonrpc":"2.0","id":{"a":1},"method":"m","params":[1]})"));
    ASSERT_TRUE(withID && withID->id && withID->params);
    EXPECT_EQ(*withID->id, JSONValue(JSONValue::Object{{"a", 1}}));
}

}  // namespace
}  // namespace tavlen
