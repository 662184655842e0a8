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

std::optional<JSONRPCResponse> response(const std::string& text) {
    return JSONRPCResponse::decode(nlohmann::json::parse(text));
}

TEST(JSONRPCResponseTest, ReadsAnswersAndRefusesWhatIsNone) {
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

}  // namespace
}  // namespace tavlen
