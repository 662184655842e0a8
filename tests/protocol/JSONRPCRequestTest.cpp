/*
 * Checks how JSONRPCRequest::fromJson reads a parsed JSON value. It refuses input with no jsonrpc
 * text, a non-text version, a null method, or a value that is no object. It accepts any version
 * text and passes over unknown members. A null id or null params is left empty rather than stored.
 */
#include "protocol/JSONRPCRequest.h"
#include "protocol/JSONValue.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tavlen {
namespace {

using Json = nlohmann::ordered_json;

TEST(JSONRPCRequest, NeedsTextJsonrpcAndMethodAndTakesNullAsAbsent) {
    EXPECT_FALSE(JSONRPCRequest::fromJson(Json::parse(R"({"id":1,"method":"ping"})")));
    EXPECT_FALSE(JSONRPCRequest::fromJson(Json::parse(R"({"jsonrpc":2,"id":1,"method":"ping"})")));
    EXPECT_FALSE(JSONRPCRequest::fromJson(Json::parse(R"({"jsonrpc":"2.0","id":1,"method":null})")));
    EXPECT_FALSE(JSONRPCRequest::fromJson(Json::parse(R"([1])")));
    const auto request =
        JSONRPCRequest::fromJson(Json::parse(R"({"jsonrpc":"x","id":null,"method":"m","params":null,"extra":1})"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->jsonrpc, "x");
    EXPECT_FALSE(request->id);
    EXPECT_FALSE(request->params);
    const auto withID =
        JSONRPCRequest::fromJson(Json::parse(R"({"jsonrpc":"2.0","id":{"a":1},"method":"m","params":[1]})"));
    ASSERT_TRUE(withID && withID->id && withID->params);
    // An id may be any JSON value, here an object, and it compares equal to the JSONValue that the
    // object converts to.
    EXPECT_EQ(*withID->id, JSONValue(JSONValue::Object{{"a", 1}}));
}

}  // namespace
}  // namespace tavlen
