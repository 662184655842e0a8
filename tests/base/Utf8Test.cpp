/*
 * Checks Utf8::isValid and Utf8::makeValid. Well-formed text must pass and come back unchanged.
 * Each maximal ill-formed subpart must become exactly one U+FFFD, and the output must then be
 * valid. Seeded random bytes check that repair always gives valid text and leaves valid input
 * alone.
 */
#include "base/Utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tavlen {
namespace {

using namespace std::string_literals;

TEST(Utf8Test, AcceptsWellFormedText) {
    // The s suffix keeps the embedded NUL inside the string. The cases also cover code points at
    // the edges of the surrogate gap and the highest code point.
    for (const std::string& text : {""s, "plain ASCII"s, "caf\xC3\xA9"s, "\xE6\x97\xA5\xE6\x9C\xAC"s,  // 日本
                                    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"s,                   // 👨‍👩
                                    "nul\0inside"s, "\xEF\xBF\xBF"s /* U+FFFF */, "\xF4\x8F\xBF\xBF"s /* U+10FFFF */,
                                    "\xED\x9F\xBF"s /* U+D7FF */, "\xEE\x80\x80"s /* U+E000 */,
                                    "a run of ASCII longer than a word, caf\xC3\xA9, and another one after it"s}) {
        EXPECT_TRUE(Utf8::isValid(text)) << ::testing::PrintToString(text);
        EXPECT_EQ(Utf8::makeValid(text), text);
    }
}

// Each maximal ill-formed subpart becomes one U+FFFD.
TEST(Utf8Test, ReplacesEachMaximalIllFormedSubpart) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string text;
        std::string expected;
    };
    // A byte that cannot begin or continue a sequence at its place is a subpart of its own, so
    // each overlong or surrogate case gives one U+FFFD per byte. A truncated sequence that was
    // valid so far, such as "\xF0\x9F\x98", collapses into a single U+FFFD. A new lead byte ends
    // that subpart, and the sequence it starts is kept.
    const Case cases[] = {
        {"\x80", r},  // lone continuation
        {"a\xBF"
         "b",
         "a" + r + "b"},
        {"\xC0\xAF", r + r},                  // overlong '/'
        {"\xE0\x80\xAF", r + r + r},          // overlong three-byte
        {"\xF0\x80\x80\xAF", r + r + r + r},  // overlong four-byte
        {"\xED\xA0\x80", r + r + r},          // surrogate U+D800
        {"\xED\xBF\xBF", r + r + r},          // surrogate U+DFFF
        {"\xF4\x90\x80\x80", r + r + r + r},  // U+110000
        {"\xF5\x80", r + r},
        {"\xFF", r},
        {"\xE2\x82", r},  // truncated at the end: one subpart
        {"\xE2\x82"
         "x",
         r + "x"},
        {"\xF0\x9F\x98", r},
        {"\xF0\x9F\x98"
         "\xF0\x9F\x98\x80",
         r + "\xF0\x9F\x98\x80"},
        {"\xC3", r},
        {"ok\xC3\xA9\xC3", "ok\xC3\xA9" + r},
        // Ill-formed bytes right after and between runs of ASCII longer than a word.
        {"0123456789abcdef\x80", "0123456789abcdef" + r},
        {"01234567\xC3"
         "89abcdefghijklmn\xFF",
         "01234567" + r + "89abcdefghijklmn" + r},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_FALSE(Utf8::isValid(c.text));
        EXPECT_EQ(Utf8::makeValid(c.text), c.expected);
        // Repair must be idempotent in effect: its output always passes isValid.
        EXPECT_TRUE(Utf8::isValid(Utf8::makeValid(c.text)));
    }
}

TEST(Utf8Test, RandomBytesAlwaysComeOutValid) {
    // The seed is fixed so failures repeat; lengths run from 0 to 39 bytes.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 2000; ++round) {
        std::string text(static_cast<std::size_t>(round % 40), '\0');
        for (char& c : text) c = static_cast<char>(byte(random));
        const std::string repaired = Utf8::makeValid(text);
        ASSERT_TRUE(Utf8::isValid(repaired));
        if (Utf8::isValid(text)) {
            EXPECT_EQ(repaired, text);
        }
    }
}

}  // namespace
}  // namespace tavlen
