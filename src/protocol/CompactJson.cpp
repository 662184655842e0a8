#include "base/CompactJson.h"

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
void appendString(std::string& out, const std::string& text) {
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

void append(std::string& out, const Json& value) {
    if (value.is_object()) {
        out.push_back('{');
        bool first = true;
        for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
            if (!first) out.push_back(',');
            first = false;
            if (Utf8::isValid(key)) {
                appendString(out, key);
            } else {
                appendNlohmann(out, Json(key));
            }
            out.push_back(':');
            append(out, member);
        }
        out.push_back('}');
    } else if (value.is_array()) {
        out.push_back('[');
        bool first = true;
        for (const auto& element : value.get_ref<const Json::array_t&>()) {
            if (!first) out.push_back(',');
            first = false;
            append(out, element);
        }
        out.push_back(']');
    } else if (value.is_string() && Utf8::isValid(value.get_ref<const std::string&>())) {
        appendString(out, value.get_ref<const std::string&>());
    } else if (value.is_number_integer()) {
        char digits[24];
        const auto written = value.is_number_unsigned()
                                 ? std::to_chars(std::begin(digits), std::end(digits), value.get<std::uint64_t>())
                                 : std::to_chars(std::begin(digits), std::end(digits), value.get<std::int64_t>());
        out.append(digits, written.ptr);
    } else if (value.is_boolean()) {
        out += value.get<bool>() ? "true" : "false";
    } else if (value.is_null()) {
        out += "null";
    } else {
        // Fractions, and text to repair, are written by nlohmann itself.
        appendNlohmann(out, value);
    }
}

}  // namespace

std::string CompactJson::text(const nlohmann::ordered_json& value) {
    std::string out;
    append(out, value);
    return out;
}

}  // namespace tavlen
