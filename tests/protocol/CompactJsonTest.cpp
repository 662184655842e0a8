/*
 * Checks that CompactJson::text produces the same bytes as nlohmann's compact dump, both for
 * hand-picked edge values and for 500 seeded random objects.
 */
#include "protocol/CompactJson.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>

namespace tavlen {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::string_literals;

std::string nlohmannText(const JSONValue& value) {
    // Indent -1 writes no whitespace, false keeps non-ASCII unescaped, and replace turns invalid
    // UTF-8 into U+FFFD instead of throwing.
    return value.toJson().dump(-1, ' ', false, Json::error_handler_t::replace);
}

TEST(CompactJsonTest, WritesWhatNlohmannWrites) {
    std::string everyControl;
    for (char c = 0; c < 0x20; ++c) everyControl.push_back(c);
    // The unsigned 64-bit maximum enters through fromJson. The parsed object's key order, b before
    // a, checks that insertion order is kept.
    const JSONValue values[] = {
        nullptr,
        true,
        false,
        0,
        std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::int64_t>::max(),
        JSONValue::fromJson(Json(18446744073709551615ULL)),
        0.1,
        1e+30,
        -0.0,
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        ""s,
        "plain"s,
        everyControl,
        "quote \" backslash \\ slash / delete \x7F"s,
        "日本語の週次レビュー, 👨‍👩 and caf\xC3\xA9"s,
        "nul\0inside"s,
        "not UTF-8: \xC3 \xFF \xED\xA0\x80 \xF0\x9F\x98 end"s,
        JSONValue::Object{},
        JSONValue::Array{},
        JSONValue::fromJson(Json::parse(R"({"b":1,"a":[1,2.5,"x\ny",{"k\t":null}],"c":{"":""}})")),
        JSONValue::Object{{"key \xFF", "value"}, {"\n", JSONValue::Array{"\x01", JSONValue::Object{}}}},
    };
    for (const auto& value : values) EXPECT_EQ(CompactJson::text(value), nlohmannText(value)) << nlohmannText(value);
}

TEST(CompactJsonTest, RandomBytesInKeysAndStringsAreWrittenAsNlohmannWritesThem) {
    // A fixed seed, so a failing round repeats on every run.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255);
    const auto text = [&](std::size_t length) {
        std::string bytes(length, '\0');
        // Half the rounds mostly ASCII, as text is, with a few bytes of any value.
        const bool mostlyAscii = length % 2 == 0;
        for (char& c : bytes)
            c = static_cast<char>(mostlyAscii && byte(random) < 230 ? 0x20 + byte(random) % 95 : byte(random));
        return bytes;
    };
    for (std::size_t round = 0; round < 500; ++round) {
        const JSONValue value = JSONValue::Object{
            {text(round % 7), text(round % 50)},
            {"list", JSONValue::Array{text(round % 13), static_cast<std::int64_t>(round)}}};
        // ASSERT stops at the first mismatch, and the message shows nlohmann's text for that
        // round.
        ASSERT_EQ(CompactJson::text(value), nlohmannText(value)) << nlohmannText(value);
    }
}

}  // namespace
}  // namespace tavlen
