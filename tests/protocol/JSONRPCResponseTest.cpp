/*
 * Tests JSONRPCResponse in both directions: decode turns a parsed JSON-RPC answer into a response,
 * and line writes a response as compact text. The decoding test gives a full answer, an answer of
 * nulls, and a list of malformed answers that must be refused. The line test runs a table of
 * responses, each with an optional id text, through line and compares the exact output.
 */
#include "DecodedJson.h"
#include "protocol/JSONRPCResponse.h"
#include "protocol/JSONValue.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tavlen {
namespace {

using testing::decoded;

// The text is parsed with nlohmann::json first, so every case has to be valid JSON, and an empty
// result can only come from decode refusing it.
std::optional<JSONRPCResponse> response(const std::string& text) {
    return JSONRPCResponse::decode(nlohmann::json::parse(text));
}

TEST(JSONRPCResponseTest, ReadsAnswersAndRefusesWhatIsNone) {
    // Here result and error are both present along with an unknown member; decode keeps both and
    // passes over the extra one.
    const auto full = response(R"({"jsonrpc":"2.0","id":4,"result":{"a":1},"error":{"code":-1,"message":"m"},"x":0})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->jsonrpc, "2.0");
    EXPECT_EQ(full->id, 4);
    EXPECT_EQ(full->result, decoded(R"({"a":1})"));
    EXPECT_EQ(full->error, (JSONRPCError{-1, "m"}));

    const auto nulls = response(R"({"jsonrpc":"1.0","id":null,"result":null,"error":null})");
    ASSERT_TRUE(nulls);
    EXPECT_EQ(nulls->jsonrpc, "1.0");  // any version text
    EXPECT_FALSE(nulls->id);
    EXPECT_FALSE(nulls->result);
    EXPECT_FALSE(nulls->error);

    // Each case lacks a member decode needs or has one of the wrong kind. The id must be a whole
    // number, so the text "1" and 1.5 are refused. An error must be an object with an integer code
    // and a text message.
    for (const char* undecodable : {
             R"({"id":1,"result":1})",                                  // no version
             R"({"jsonrpc":2,"id":1,"result":1})",                      // version not a text
             R"({"jsonrpc":"2.0","id":"1","result":1})",                // a text id
             R"({"jsonrpc":"2.0","id":1.5,"result":1})",                // a fraction
             R"({"jsonrpc":"2.0","id":1,"error":{"message":"m"}})",      // no code
             R"({"jsonrpc":"2.0","id":1,"error":{"code":1}})",           // no message
             R"({"jsonrpc":"2.0","id":1,"error":{"code":"1","message":"m"}})",
             R"({"jsonrpc":"2.0","id":1,"error":"broken"})",
             R"([1])",
         })
        EXPECT_FALSE(response(undecodable)) << undecodable;
}

// The line of an answer is the compact text of the JSON-RPC object, its members in the
// order of the protocol; an id given as text is written as it came.
TEST(JSONRPCResponseTest, ALineHoldsTheMembersInTheProtocolOrder) {
    // The keys are given as b then a and written as a then b. The byte that is not UTF-8 comes out
    // as a replacement character.
    const JSONValue result = JSONValue::Object{{"b", 1}, {"a", "\xFF"}};
    const struct {
        JSONRPCResponse response;
        std::optional<std::string> idText;
        std::string line;
    } cases[] = {
        {JSONRPCResponse::success(7, result), std::nullopt, R"({"jsonrpc":"2.0","id":7,"result":{"a":"�","b":1}})"},
        {JSONRPCResponse::success("x", JSONValue::Object{}), std::nullopt, R"({"jsonrpc":"2.0","id":"x","result":{}})"},
        {JSONRPCResponse::successText(3, R"({"a":[]})"), std::nullopt, R"({"jsonrpc":"2.0","id":3,"result":{"a":[]}})"},
        {JSONRPCResponse::success(1e30, 1), "1000000000000000000000000000000",
         R"({"jsonrpc":"2.0","id":1000000000000000000000000000000,"result":1})"},
        {JSONRPCResponse::failure(JSONValue(), -32700, "Parse error"), std::nullopt,
         R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
        {JSONRPCResponse::failure(std::nullopt, -32601, "Method not found: \"\n"), std::nullopt,
         R"({"jsonrpc":"2.0","error":{"code":-32601,"message":"Method not found: \"\n"}})"},
        {JSONRPCResponse{}, std::nullopt, R"({"jsonrpc":"2.0"})"},
    };
    // The 1e30 id is written from its given text, not from the double. A failure with a null id
    // writes id:null, one with no id leaves id out, and an empty response writes only the version.
    for (const auto& [response, idText, line] : cases) EXPECT_EQ(response.line(idText), line);
}

}  // namespace
}  // namespace tavlen
