#include "protocol/CompactJson.h"

#include "base/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

namespace tavlen {
namespace {

using Json = nlohmann::ordered_json;

void appendNlohmann(std::string& out, const Json& value) {
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Whether one of the eight bytes of `word` is a control character, a quote or a backslash.
// Each test is the classic one for a byte below a bound, exact for the word as a whole.
bool needsEscaping(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highBits = 0x8080808080808080u;
    const auto anyBelow = [&](std::uint64_t bytes, std::uint64_t bound) {
        return (bytes - ones * bound) & ~bytes & highBits;
    };
    return (anyBelow(word, 0x20) | anyBelow(word ^ (ones * '"'), 1) | anyBelow(word ^ (ones * '\\'), 1)) != 0;
}

// The escapes that JSON writes in a short form.
using ShortForm = std::pair<char, std::string_view>;
constexpr ShortForm shortForms[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"}, {'\f', "\\f"},
                                    {'\n', "\\n"}, {'\r', "\\r"},  {'\t', "\\t"}};

// A valid UTF-8 string in quotes: the quote, the backslash and control characters escaped,
// the short forms where JSON has them, all else as it is.
void appendValidString(std::string& out, const std::string& text) {
    static constexpr char hex[] = "0123456789abcdef";
    if (out.capacity() - out.size() < text.size() + 2)
        out.reserve(std::max(out.size() + text.size() + 2, 2 * out.capacity()));
    out.push_back('"');
    std::size_t from = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Words of eight bytes that need nothing escaped are passed whole.
        for (std::uint64_t word; text.size() - at >= sizeof word; at += sizeof word) {
            std::memcpy(&word, text.data() + at, sizeof word);
            if (needsEscaping(word)) break;
        }
        if (at == text.size()) break;
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text, from, at - from);
        from = at + 1;
        const auto shortForm = std::ranges::find(shortForms, text[at], &ShortForm::first);
        if (shortForm != std::end(shortForms)) {
            out += shortForm->second;
        } else {
            out += "\\u00";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
    }
    out.append(text, from);
    out.push_back('"');
}

}  // namespace

void CompactJson::appendString(std::string& out, const std::string& text) {
    if (Utf8::isValid(text)) {
        appendValidString(out, text);
    } else {
        appendNlohmann(out, Json(text));
    }
}

void CompactJson::append(std::string& out, const JSONValue& value) {
    if (const auto* object = value.asObject()) {
        out.push_back('{');
        bool first = true;
        for (const auto& [key, member] : *object) {
            if (!first) out.push_back(',');
            first = false;
            appendString(out, key);
            out.push_back(':');
            append(out, member);
        }
        out.push_back('}');
    } else if (const auto* array = value.asArray()) {
        out.push_back('[');
        bool first = true;
        for (const auto& element : *array) {
            if (!first) out.push_back(',');
            first = false;
            append(out, element);
        }
        out.push_back(']');
    } else if (const auto* text = value.asString()) {
        appendString(out, *text);
    } else if (const auto* whole = value.asInt()) {
        char digits[24];
        const auto written = std::to_chars(std::begin(digits), std::end(digits), *whole);
        out.append(digits, written.ptr);
    } else if (const auto* flag = value.asBool()) {
        out += *flag ? "true" : "false";
    } else if (const auto* real = value.asDouble()) {
        // Fractions are written by nlohmann itself, in its shortest form that reads back.
        appendNlohmann(out, Json(*real));
    } else {
        out += "null";
    }
}

std::string CompactJson::text(const JSONValue& value) {
    std::string out;
    append(out, value);
    return out;
}

}  // namespace tavlen
