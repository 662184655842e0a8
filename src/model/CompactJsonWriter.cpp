#include "model/CompactJsonWriter.h"

#include "base/Utf8.h"
#include "model/JsonText.h"

#include <array>
#include <charconv>

namespace tavlen {
namespace {

// What a byte becomes inside a string, as nlohmann/json's compact dump writes it and
// JsonText::compact escapes slashes: 0 copies the byte, 'u' writes \u00xx (lower-case
// hex), any other character writes a backslash and that character.
constexpr std::array<char, 256> escapes = [] {
    std::array<char, 256> table{};
    for (int byte = 0; byte < 0x20; ++byte) table[byte] = 'u';
    table['\b'] = 'b';
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\f'] = 'f';
    table['\r'] = 'r';
    table['"'] = '"';
    table['\\'] = '\\';
    table['/'] = '/';
    return table;
}();

}  // namespace

void CompactJsonWriter::key(std::string_view name) {
    value(name);
    out_.push_back(':');
    needsComma_ = false;
}

void CompactJsonWriter::value(std::string_view text) {
    separate();
    needsComma_ = true;
    // Ill-formed UTF-8 takes the library's path, whose replacement of bad bytes by U+FFFD
    // follows its own rules; valid text (all of it in practice) has only the escapes.
    if (!Utf8::isValid(text)) {
        out_ += JsonText::compact(Json(std::string(text)));
        return;
    }
    out_.push_back('"');
    std::size_t copied = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char escape = escapes[static_cast<unsigned char>(text[index])];
        if (escape == 0) continue;
        out_.append(text, copied, index - copied);
        copied = index + 1;
        out_.push_back('\\');
        if (escape != 'u') {
            out_.push_back(escape);
            continue;
        }
        constexpr char hex[] = "0123456789abcdef";
        const auto byte = static_cast<unsigned char>(text[index]);
        out_ += "u00";
        out_.push_back(hex[byte >> 4]);
        out_.push_back(hex[byte & 0xF]);
    }
    out_.append(text, copied);
    out_.push_back('"');
}

void CompactJsonWriter::value(const Uuid& id) {
    separate();
    needsComma_ = true;
    out_.push_back('"');
    out_ += id.toString();
    out_.push_back('"');
}

void CompactJsonWriter::value(std::int64_t number) {
    separate();
    needsComma_ = true;
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    out_.append(buffer.data(), result.ptr);
}

void CompactJsonWriter::value(double number, std::string_view what) {
    JsonFields::requireFinite(number, what);
    separate();
    needsComma_ = true;
    // The library's own shortest round-trip form (Grisu2, "1.0" for integral values), so
    // that numbers keep the bytes its dump gives them.
    std::array<char, 64> buffer{};
    char* end = nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    out_.append(buffer.data(), end);
}

}  // namespace tavlen
