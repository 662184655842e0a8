// Reading a tool call's argument text by kind.
#include "base/LocalCalendar.h"
#include "clients/VaultTestSupport.h"
#include "model/JsonError.h"
#include "protocol/ToolArguments.h"
#include "protocol/ToolError.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavlen {
namespace {

// Runs the reader, expects a ToolError with the invalidArguments code, and returns its payload. If
// nothing is thrown, the test is failed and an empty string is returned, so the comparison that
// follows fails too.
std::string invalidArgumentsMessage(const std::function<void()>& read) {
    try {
        read();
    } catch (const ToolError& error) {
        EXPECT_EQ(error.code(), ToolError::Code::invalidArguments);
        return error.payload();
    }
    ADD_FAILURE() << "no ToolError";
    return "";
}

TEST(ToolArguments, TextThatIsNoObjectIsRefused) {
    // Text that is not JSON, a bare scalar, null, or an object followed by more text throws
    // JsonError.
    for (const std::string text : {"", "{", "\"a\"", "5", "null", "{\"a\":1} x"}) {
        EXPECT_THROW(ToolArguments{text}, JsonError) << text;
    }
    // An array parses as JSON but is no object, so this case throws ToolError rather than
    // JsonError.
    EXPECT_EQ(invalidArgumentsMessage([] { ToolArguments("[1,2]"); }), "JSONを解析できません。");
    // An empty object gives empty data, not an error.
    EXPECT_TRUE(ToolArguments("{}").data().empty());
}

TEST(ToolArguments, RequiredReadersNameTheArgument) {
    // Each required reader throws with a message that names the key. A null or absent value counts
    // as no text, and both 2.5 and the text "3" count as no integer.
    const ToolArguments arguments(R"({"title": null, "count": 2.5, "when": "2025-01-15T00:00:00+0900", "n": "3"})");
    EXPECT_EQ(invalidArgumentsMessage([&] { arguments.string("title"); }), "'title' は文字列ではありません。");
    EXPECT_EQ(invalidArgumentsMessage([&] { arguments.string("absent"); }), "'absent' は文字列ではありません。");
    EXPECT_EQ(invalidArgumentsMessage([&] { arguments.integer("count"); }), "'count' は整数ではありません。");
    EXPECT_EQ(invalidArgumentsMessage([&] { arguments.integer("n"); }), "'n' は整数ではありません。");
    // date checks the kind before the format, so a number is refused as no text.
    EXPECT_EQ(invalidArgumentsMessage([&] { arguments.date("count", LocalCalendar::utc()); }),
              "'count' は文字列ではありません。");
    // This offset has no colon, and date refuses it even though the +09:00 form is accepted in the
    // date test below.
    EXPECT_EQ(invalidArgumentsMessage([&] { arguments.date("when", LocalCalendar::utc()); }),
              "'when' はISO 8601形式の日付ではありません。");
    // invalidArguments puts a fixed prefix before its text in what().
    EXPECT_EQ(ToolError::invalidArguments("x").what(), std::string("引数エラー: x"));
}

TEST(ToolArguments, OptionalReadersTakeOnlyTheirKind) {
    const ToolArguments arguments(
        R"({"five": 5, "fiveReal": 5.0, "half": 5.5, "text": "5", "no": false, "zero": 0, "null": null,
            "big": 1e300, "huge": 18446744073709551615, "list": ["a", 1, "b", null]})");
    struct Case {
        const char* name;
        std::optional<std::int64_t> whole;
        std::optional<double> real;
        std::optional<bool> flag;
        std::optional<std::string> text;
    };
    // Each row lists what the four optional readers return for one key. 5.0 counts as a whole
    // number, an integer is also read as a double, false is not an integer, and null or an absent
    // key gives nothing for any kind.
    const Case cases[] = {
        {"five", 5, 5.0, std::nullopt, std::nullopt},
        {"fiveReal", 5, 5.0, std::nullopt, std::nullopt},
        {"half", std::nullopt, 5.5, std::nullopt, std::nullopt},
        {"text", std::nullopt, std::nullopt, std::nullopt, "5"},
        {"no", std::nullopt, std::nullopt, false, std::nullopt},
        {"zero", 0, 0.0, std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"absent", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        // Beyond 64 bits: a real number, never a wrapped or undefined conversion.
        {"big", std::nullopt, 1e300, std::nullopt, std::nullopt},
        {"huge", std::nullopt, 18446744073709551615.0, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(arguments.optionalInt(c.name), c.whole) << c.name;
        EXPECT_EQ(arguments.optionalDouble(c.name), c.real) << c.name;
        EXPECT_EQ(arguments.optionalBool(c.name), c.flag) << c.name;
        EXPECT_EQ(arguments.optionalString(c.name), c.text) << c.name;
    }
    // Only text elements are kept from a list, so 1 and null are skipped. A key that holds no
    // array gives nullopt.
    EXPECT_EQ(arguments.optionalStringArray("list"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(arguments.optionalStringArray("text"), std::nullopt);
    EXPECT_EQ(arguments.integer("five"), 5);
}

TEST(ToolArguments, DatesInEveryFormTheToolsDescribe) {
    // The user's zone reads the times without one; a zone apart from UTC shows which is used.
    const testing::ScopedZone zone{"Europe/Berlin"};
    // berlin is the zone the dates are read in; utc only builds the expected instants, so 10:30 at
    // +09:00 equals 01:30 UTC.
    const auto berlin = *LocalCalendar::named("Europe/Berlin");
    const auto utc = LocalCalendar::utc();
    struct Case {
        const char* text;
        std::optional<Date> expected;
    };
    // An offset or Z fixes the instant and a fraction keeps its milliseconds. Month 13, a
    // day-first date or a word all give nullopt.
    const Case cases[] = {
        {"2025-01-15T00:00:00Z", utc.date(2025, 1, 15)},
        {"2025-01-15T10:30:00+09:00", utc.date(2025, 1, 15, 1, 30)},
        {"2025-01-15T10:30:00.250Z", utc.date(2025, 1, 15, 10, 30, 0.25)},
        // Without a zone: the user's wall time; a day alone: its local start.
        {"2025-01-15T10:30:00", berlin.date(2025, 1, 15, 10, 30)},
        {"2025-01-15", berlin.date(2025, 1, 15)},
        {"2025-13-01", std::nullopt},
        {"15.01.2025", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const auto& c : cases) {
        // Each text is wrapped in a one-key object, so the same readers run on every form.
        const ToolArguments arguments(std::string(R"({"date": ")") + c.text + "\"}");
        EXPECT_EQ(arguments.optionalDate("date", berlin), c.expected) << c.text;
        // The required reader is checked only where a date is expected, because it throws in the
        // other cases.
        if (c.expected) {
            EXPECT_EQ(arguments.date("date", berlin), *c.expected) << c.text;
        }
    }
}

TEST(ToolArguments, NestedValuesKeepTheirKinds) {
    const ToolArguments arguments(R"({"items": [{"title": "a", "n": 3.0}, "x"], "Title": 1})");
    // find returns a pointer to the stored value; asArray and asObject give null when the value is
    // of another kind.
    const auto* items = arguments.find("items")->asArray();
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->size(), 2u);
    const auto* first = (*items)[0].asObject();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->at("title"), JSONValue("a"));
    // Inside nested values, 3.0 is still stored as the integer 3.
    EXPECT_EQ(first->at("n"), JSONValue(std::int64_t{3}));
    EXPECT_EQ((*items)[1].asObject(), nullptr);
    // Keys are exact.
    EXPECT_EQ(arguments.find("title"), nullptr);
}

}  // namespace
}  // namespace tavlen
