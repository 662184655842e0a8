/*
 * Checks CompactJsonWriter byte for byte against JsonText::compact, the library dump it must
 * equal. Strings are compared exhaustively up to two bytes and on random joins of tricky pieces.
 * Numbers are checked on chosen edge values and on random bit patterns. Non-finite doubles must
 * throw a JsonError that names their key and must leave the output empty. Nested containers must
 * get their commas right at every depth. The hex helper prints each failing input as bytes.
 */
#include "model/CompactJsonWriter.h"
#include "model/JsonError.h"
#include "model/JsonText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tavlen {
namespace {

// What the writer gives for one string, and what the library's dump gives for it.
std::string written(std::string_view text) {
    std::string out;
    CompactJsonWriter(out).value(text);
    return out;
}
std::string dumped(std::string_view text) { return JsonText::compact(Json(std::string(text))); }

// Each byte prints as "%02x " (three characters plus the terminating zero, hence a four-char
// buffer): byte 0xe9 becomes "e9 ".
std::string hex(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        char part[4];
        std::snprintf(part, sizeof part, "%02x ", static_cast<unsigned char>(c));
        text += part;
    }
    return text;
}

TEST(CompactJsonWriterTest, everyStringOfUpToTwoBytesHasTheBytesOfTheLibraryDump) {
    // Every escape, every lone byte of a broken sequence and every two-byte form, valid or not.
    for (int first = 0; first < 256; ++first) {
        const std::string one(1, static_cast<char>(first));
        ASSERT_EQ(written(one), dumped(one)) << hex(one);
        for (int second = 0; second < 256; ++second) {
            const std::string two{static_cast<char>(first), static_cast<char>(second)};
            ASSERT_EQ(written(two), dumped(two)) << hex(two);
        }
    }
}

TEST(CompactJsonWriterTest, mixedTextHasTheBytesOfTheLibraryDump) {
    // Pieces that meet in every order: plain and escaped ASCII, valid sequences of every
    // length, and the ill-formed ones the library replaces by its own rules (truncated,
    // overlong, surrogates, beyond U+10FFFF, a stray continuation byte).
    const std::vector<std::string> pieces = {
        "a", "Plan", "/", "\\", "\"", "\n", "\t", std::string(1, '\0'), "\x1f", "\x7f", "</script>",
        "\u00fc", "\u8a2d\u8a08", "\u2028", "\ufeff", "\uffff", "\U0001F600", "\U0010FFFF", "e\u0301",
        "\xe3\x81", "\xf0\x9f\x98", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80", "\xff", "\xc3",
    };
    // The fixed seed makes the 20000 strings the same on every run, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    // Zero to eight pieces per string, so the empty string and long runs of neighbours both occur.
    std::uniform_int_distribution<int> length(0, 8);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int count = length(random); count > 0; --count) text += pieces[pick(random)];
        ASSERT_EQ(written(text), dumped(text)) << hex(text);
    }
}

TEST(CompactJsonWriterTest, numbersHaveTheBytesOfTheLibraryDump) {
    const std::vector<double> floats = {
        0.0, -0.0, 0.5, 1.0, -1.5, 0.1, 1.0 / 3, 2.0 / 3, 100.0, 1e15, 1e16, 1e17, 123456789012345678.0,
        1e21, 1e22, 1e-4, 1e-5, 1e-7, 4.35e-5, std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
        std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(), 9007199254740993.0,
        7.5e8, -978307200.5, 1e300,
    };
    for (const double number : floats) {
        std::string out;
        // The second argument is the key that an error message would name.
        CompactJsonWriter(out).value(number, "n");
        EXPECT_EQ(out, JsonText::compact(Json(number))) << number;
    }
    // Arbitrary bit patterns reach the rare branches of the shortest-digits search.
    std::mt19937_64 random(11);
    for (int round = 0; round < 20000; ++round) {
        const std::uint64_t bits = random();
        double number = 0;
        std::memcpy(&number, &bits, sizeof number);
        // NaN and the infinities are skipped here, since the writer refuses them; the next test
        // checks that refusal.
        if (!std::isfinite(number)) continue;
        std::string out;
        CompactJsonWriter(out).value(number, "n");
        ASSERT_EQ(out, JsonText::compact(Json(number))) << bits;
    }
    // The int64 extremes check that integers are written exactly, with no trip through double.
    for (const std::int64_t number : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{25},
                                      std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
        std::string out;
        CompactJsonWriter(out).value(number);
        EXPECT_EQ(out, JsonText::compact(Json(number)));
    }
}

TEST(CompactJsonWriterTest, numbersJsonCannotHoldAreRefusedNamingTheKey) {
    for (const double number : {std::nan(""), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()}) {
        std::string out;
        CompactJsonWriter writer(out);
        try {
            writer.value(number, "progress");
            ADD_FAILURE() << "written: " << out;
        } catch (const JsonError& error) {
            EXPECT_NE(std::string(error.what()).find("\"progress\""), std::string::npos) << error.what();
        }
        // Nothing is written before the number is checked, so a refused value leaves the output
        // empty.
        EXPECT_EQ(out, "");
    }
}

TEST(CompactJsonWriterTest, containersGetTheirCommasAtEveryDepth) {
    std::string out;
    CompactJsonWriter writer(out);
    writer.beginArray();
    writer.beginObject();
    writer.endObject();
    writer.beginObject();
    writer.member("a", std::int64_t{1});
    writer.member("absent", std::optional<std::string>());
    writer.key("list");
    writer.beginArray();
    writer.value("x");
    writer.beginArray();
    writer.endArray();
    writer.value(Uuid::fromInt(10));
    writer.endArray();
    writer.member("b", std::optional<Date>(Date(2.5)));
    writer.endObject();
    writer.beginArray();
    writer.endArray();
    writer.endArray();
    // The absent optional member leaves neither a key nor a comma, the Uuid is spelled in
    // upper-case hex, and commas separate siblings but never come before the first item of a
    // container.
    EXPECT_EQ(out, R"([{},{"a":1,"list":["x",[],"00000000-0000-0000-0000-00000000000A"],"b":2.5},[]])");
}

}  // namespace
}  // namespace tavlen
