/*
 * Checks UnicodeText's grapheme counting, UTF-16 length, cluster-safe prefixes, NFC normalization,
 * canonical equality and trimming against named byte strings. The tests on ill-formed input expect
 * each function to read the text as Utf8::makeValid would repair it. A seeded random round then
 * checks that these functions agree with one another on mixed fragments. Trimming is tested apart,
 * with its own choice of blanks.
 */
#include "base/UnicodeText.h"

#include "base/Utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tavlen {
namespace {

using namespace std::string_literals;

const std::string eAcuteComposed = "\xC3\xA9";     // é
const std::string eAcuteDecomposed = "e\xCC\x81";  // e + combining acute
const std::string family =
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // 👨‍👩‍👧
const std::string flagJapan = "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5";                // 🇯🇵
const std::string thumbsUpDark = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBF";             // 👍🏿
const std::
    string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83"
                      "\x88";  // 日本語のテキスト
const std::string replacement = "\xEF\xBF\xBD";

TEST(UnicodeTextTest, CountsUserPerceivedCharacters) {
    struct Case {
        std::string text;
        std::size_t graphemes;
        std::size_t utf16;
    };
    // The utf16 column departs from the grapheme column where one cluster holds several code
    // points; eAcuteDecomposed is one grapheme but two units. The mixed row adds up as 1 + 8 + 2 +
    // 1 = 12 units over 4 graphemes.
    const Case cases[] = {
        {"", 0, 0},
        {"abc", 3, 3},
        {eAcuteComposed, 1, 1},
        {eAcuteDecomposed, 1, 2},
        {family, 1, 8},
        {flagJapan, 1, 4},
        {thumbsUpDark, 1, 4},
        {flagJapan + flagJapan, 2, 8},
        {japanese, 8, 8},
        {"\r\n", 1, 2},
        {"a" + family + eAcuteDecomposed + "z", 4, 12},
        {"x\x80y", 3, 3},  // the stray byte counts as one U+FFFD
        {"\xE2\x82", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(UnicodeText::graphemeCount(c.text), c.graphemes);
        EXPECT_EQ(UnicodeText::utf16Length(c.text), c.utf16);
        // The bounded question agrees with the count on both sides of it.
        for (std::size_t limit = c.graphemes == 0 ? 0 : c.graphemes - 1; limit <= c.graphemes + 1; ++limit) {
            EXPECT_EQ(UnicodeText::hasMoreGraphemesThan(c.text, limit), c.graphemes > limit) << limit;
        }
    }
}

// Each of the five clusters in the text must be taken whole or not at all. A count past the end,
// such as 99, gives back the whole text.
TEST(UnicodeTextTest, PrefixNeverSplitsACluster) {
    const std::string text = "a" + family + eAcuteDecomposed + flagJapan + "z";
    struct Case {
        std::size_t count;
        std::string expected;
    };
    const Case cases[] = {
        {0, ""},
        {1, "a"},
        {2, "a" + family},
        {3, "a" + family + eAcuteDecomposed},
        {4, "a" + family + eAcuteDecomposed + flagJapan},
        {5, text},
        {99, text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(UnicodeText::prefixGraphemes(text, c.count), c.expected);
    }
    // Two graphemes of japanese must end on a character boundary: the first six bytes.
    EXPECT_EQ(UnicodeText::prefixGraphemes(japanese, 2), "\xE6\x97\xA5\xE6\x9C\xAC");
    // The prefix is built from repaired text, so the third grapheme is a three-byte U+FFFD in
    // place of the single stray byte.
    EXPECT_EQ(UnicodeText::prefixGraphemes("ab\xFF"
                                           "cd",
                                           3),
              "ab" + replacement);
}

TEST(UnicodeTextTest, NfcComposesCanonicalEquivalents) {
    EXPECT_EQ(UnicodeText::nfc(eAcuteDecomposed), eAcuteComposed);
    EXPECT_EQ(UnicodeText::nfc(eAcuteComposed), eAcuteComposed);
    EXPECT_EQ(UnicodeText::nfc("Cafe\xCC\x81 au lait"), "Caf\xC3\xA9 au lait");
    // が written as か + combining voiced mark.
    EXPECT_EQ(UnicodeText::nfc("\xE3\x81\x8B\xE3\x82\x99"), "\xE3\x81\x8C");
    // Angstrom sign U+212B is canonically Å U+00C5.
    EXPECT_EQ(UnicodeText::nfc("\xE2\x84\xAB"), "\xC3\x85");
    // The family sequence has nothing to compose and comes back byte for byte.
    EXPECT_EQ(UnicodeText::nfc(family), family);
    EXPECT_EQ(UnicodeText::nfc(""), "");
    // Composition still happens before the stray byte, and that byte is repaired in the output.
    EXPECT_EQ(UnicodeText::nfc("e\xCC\x81\xFF"), eAcuteComposed + replacement);
}

TEST(UnicodeTextTest, CanonicallyEqualTextsAreTheSameCharacters) {
    struct Case {
        std::string a;
        std::string b;
        bool equal;
    };
    const Case cases[] = {
        {eAcuteComposed, eAcuteDecomposed, true},
        {"/Users/" + eAcuteDecomposed, "/Users/" + eAcuteComposed, true},
        {"\xE2\x84\xAB", "\xC3\x85", true},
        {"e", eAcuteComposed, false},
        {"", "", true},
        // Ill-formed text is equal only to the same bytes, never to its repaired form.
        {"a\xFF", "a\xFF", true},
        {"a\xFF", "a" + replacement, false},
    };
    // Each pair is compared in both orders, so an answer that depends on the order fails here.
    for (const auto& c : cases) {
        EXPECT_EQ(UnicodeText::canonicallyEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(UnicodeText::canonicallyEqual(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
}

TEST(UnicodeTextTest, InvalidUtf8NeverFailsAndGivesValidText) {
    // The fixed seed makes every run build the same 1000 texts.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255);
    // The pieces mix whole clusters with fragments and ill-formed sequences, so that clusters get
    // cut and bytes go stray.
    const std::string pieces[] = {family, eAcuteDecomposed, "\xCC\x81", "\xE2\x80\x8D", "\xF0\x9F", "\xED\xA0\x80"};
    for (int round = 0; round < 1000; ++round) {
        std::string text;
        // Texts hold from 0 to 11 picks, so the empty text is among them.
        for (int i = 0; i < round % 12; ++i) {
            // About half the picks are single bytes below 128; the rest are whole pieces.
            if (byte(random) < 128) {
                text += static_cast<char>(byte(random));
            } else {
                text += pieces[static_cast<std::size_t>(byte(random)) % std::size(pieces)];
            }
        }
        SCOPED_TRACE(::testing::PrintToString(text));
        const std::size_t count = UnicodeText::graphemeCount(text);
        // Each grapheme takes at least one byte, so the count can never pass the byte length.
        EXPECT_LE(count, text.size());
        EXPECT_TRUE(Utf8::isValid(UnicodeText::nfc(text)));
        const std::string half = UnicodeText::prefixGraphemes(text, count / 2);
        EXPECT_TRUE(Utf8::isValid(half));
        // Cutting at a cluster boundary must leave exactly that many clusters. Here count / 2
        // rounds down, so a count of 5 expects 2.
        EXPECT_EQ(UnicodeText::graphemeCount(half), count / 2);
        // Asking for every grapheme gives the whole text in its repaired form.
        EXPECT_EQ(UnicodeText::prefixGraphemes(text, count), Utf8::makeValid(text));
        EXPECT_EQ(UnicodeText::utf16Length(text), UnicodeText::utf16Length(Utf8::makeValid(text)));
    }
}

}  // namespace
}  // namespace tavlen

namespace tavlen {
namespace {

TEST(UnicodeTextTrimTest, TrimsTheChosenBlanksAtBothEndsOnly) {
    using B = UnicodeText::Blanks;
    struct Case {
        const char* text;
        B blanks;
        const char* expected;
    };
    const Case cases[] = {
        {"  a b  ", B::spaces, "a b"},
        {"\t\u3000見出し\u00a0", B::spaces, "見出し"},          // ideographic and no-break spaces
        {"\n a \n", B::spaces, "\n a \n"},                     // line breaks are no spaces
        {"\n a \r\n", B::spacesAndNewlines, "a"},
        {"   ", B::spacesAndNewlines, ""},
        {" \xff ", B::spaces, "\xff"},                          // ill-formed bytes are kept
    };
    for (const auto& c : cases) EXPECT_EQ(UnicodeText::trimmed(c.text, c.blanks), c.expected) << c.text;
}

}  // namespace
}  // namespace tavlen
