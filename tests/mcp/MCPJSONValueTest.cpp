#include "mcp/rpc/MCPJSONRPCRequest.h"
#include "mcp/rpc/MCPJSONValue.h"

#include <gtest/gtest.h>

namespace tavlen {
namespace {

using Json = nlohmann::ordered_json;

TEST(MCPJSONValue, WholeNumbersAreIntegersAndEveryValueReads) {
    const struct {
        const char* json;
        MCPJSONValue value;
    } cases[] = {
        {"true", MCPJSONValue(true)},
        {"-7", MCPJSONValue(std::int64_t{-7})},
        {"7.0", MCPJSONValue(std::int64_t{7})},
        {"1e2", MCPJSONValue(std::int64_t{100})},
        {"0.5", MCPJSONValue(0.5)},
        {"9223372036854775807", MCPJSONValue(std::int64_t{9223372036854775807})},
        {"9223372036854775808", MCPJSONValue(9223372036854775808.0)},
        {"1e300", MCPJSONValue(1e300)},
        {"\"x\"", MCPJSONValue("x")},
        {"null", MCPJSONValue()},
        {"[1,\"a\",[]]", MCPJSONValue(MCPJSONValue::Array{1, "a", MCPJSONValue::Array{}})},
        {"{\"b\":{\"c\":false}}", MCPJSONValue(MCPJSONValue::Object{{"b", MCPJSONValue::Object{{"c", false}}}})},
    };
    for (const auto& testCase : cases) {
        const auto value = MCPJSONValue::fromJson(Json::parse(testCase.json));
        EXPECT_EQ(value, testCase.value) << testCase.json;
        EXPECT_EQ(MCPJSONValue::fromJson(value.toJson()), value) << testCase.json;
    }
    EXPECT_NE(MCPJSONValue(std::int64_t{1}), MCPJSONValue(1.0));
}

TEST(MCPJSONRPCRequest, NeedsTextJsonrpcAndMethodAndTakesNullAsAbsent) {
    EXPECT_FALSE(MCPJSONRPCRequest::fromJson(Json::parse(R"({"id":1,"method":"ping"})")));
    EXPECT_FALSE(MCPJSONRPCRequest::fromJson(Json::parse(R"({"jsonrpc":2,"id":1,"method":"ping"})")));
    EXPECT_FALSE(MCPJSONRPCRequest::fromJson(Json::parse(R"({"jsonrpc":"2.0","id":1,"method":null})")));
    EXPECT_FALSE(MCPJSONRPCRequest::fromJson(Json::parse(R"([1])")));
    const auto request =
        MCPJSONRPCRequest::fromJson(Json::parse(R"({"jsonrpc":"x","id":null,"method":"m","params":null,"extra":1})"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->jsonrpc, "x");
    EXPECT_FALSE(request->id);
    EXPECT_FALSE(request->params);
    const auto withID =
        MCPJSONRPCRequest::fromJson(Json::parse(R"({"jsonrpc":"2.0","id":{"a":1},"method":"m","params":[1]})"));
    ASSERT_TRUE(withID && withID->id && withID->params);
    EXPECT_EQ(*withID->id, MCPJSONValue(MCPJSONValue::Object{{"a", 1}}));
}

}  // namespace
}  // namespace tavlen
