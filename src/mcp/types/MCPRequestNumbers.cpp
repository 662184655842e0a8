#include "mcp/types/MCPRequestNumbers.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tavlen {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `token` is one JSON number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view token) {
    std::size_t at = 0;
    const auto digits = [&] {
        const auto start = at;
        while (at < token.size() && isDigit(token[at])) ++at;
        return at > start;
    };
    if (at < token.size() && token[at] == '-') ++at;
    if (at < token.size() && token[at] == '0') {
        ++at;
    } else if (!digits()) {
        return false;
    }
    if (at < token.size() && token[at] == '.') {
        ++at;
        if (!digits()) return false;
    }
    if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
        ++at;
        if (at < token.size() && (token[at] == '+' || token[at] == '-')) ++at;
        if (!digits()) return false;
    }
    return at == token.size();
}

// Whether the JSON number `token` lies beyond the range of a double.
bool beyondDoubleRange(std::string_view token) {
    // Below 10^308, within the range: a number without an exponent and with at most 308
    // digits before its point, as nearly every number is, needs no conversion.
    const auto magnitude = token.substr(token.front() == '-' ? 1 : 0);
    const auto wholeDigits = std::min(magnitude.find('.'), magnitude.size());
    if (magnitude.find_first_of("eE") == std::string_view::npos && wholeDigits <= 308) return false;
    const std::string text(token);
    errno = 0;
    const double value = std::strtod(text.c_str(), nullptr);
    return errno == ERANGE && std::isinf(value);
}

// Whether the string token (with its quotes) is the key "id", escapes read.
bool isIdKey(std::string_view token) {
    if (token == R"("id")") return true;
    if (token.find('\\') == std::string_view::npos) return false;
    try {
        const auto key = nlohmann::json::parse(token);
        return key.is_string() && key.get<std::string>() == "id";
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// The end of the string token starting at the quote at `start`: just past its closing
// quote, or the end of the line when it has none.
std::size_t stringEnd(std::string_view line, std::size_t start) {
    for (auto at = start + 1; at < line.size(); ++at) {
        if (line[at] == '\\') {
            ++at;
        } else if (line[at] == '"') {
            return at + 1;
        }
    }
    return line.size();
}

bool isNumberCharacter(char c) { return isDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

}  // namespace

MCPRequestNumbers MCPRequestNumbers::scan(std::string_view line) {
    constexpr std::string_view largest = "1.7976931348623157e308";
    MCPRequestNumbers numbers;
    std::size_t depth = 0;
    bool topIsObject = false;
    std::string_view lastString;  // the last string met directly in the top-level object
    bool memberIsId = false;      // of the member whose value comes after the last ':' there
    char previous = 0;            // the last structural character, or 'v' after a value
    std::size_t copied = 0;       // how much of `line` is in `inRange` already
    for (std::size_t at = 0; at < line.size();) {
        const char c = line[at];
        // A value of the top-level object's member "id" starts here.
        const bool idValue = depth == 1 && topIsObject && previous == ':' && memberIsId;
        if (c == '"') {
            const auto end = stringEnd(line, at);
            if (idValue) numbers.idText.reset();
            if (depth == 1 && topIsObject) lastString = line.substr(at, end - at);
            previous = 'v';
            at = end;
        } else if (isDigit(c) || c == '-') {
            auto end = at;
            while (end < line.size() && isNumberCharacter(line[end])) ++end;
            const auto token = line.substr(at, end - at);
            if (idValue) numbers.idText.reset();
            if (isJsonNumber(token)) {
                if (idValue) numbers.idText = std::string(token);
                if (beyondDoubleRange(token)) {
                    if (!numbers.inRange) numbers.inRange.emplace();
                    numbers.inRange->append(line.substr(copied, at - copied));
                    if (token.front() == '-') numbers.inRange->push_back('-');
                    numbers.inRange->append(largest);
                    copied = end;
                }
            }
            previous = 'v';
            at = end;
        } else {
            if (c == '{' || c == '[') {
                if (idValue) numbers.idText.reset();
                if (depth == 0) topIsObject = c == '{';
                ++depth;
                previous = c;
            } else if (c == '}' || c == ']') {
                if (depth > 0) --depth;
                previous = 'v';
            } else if (c == ':' || c == ',') {
                if (c == ':' && depth == 1 && topIsObject) memberIsId = previous == 'v' && isIdKey(lastString);
                previous = c;
            } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                if (idValue) numbers.idText.reset();  // true, false, null or no JSON
                previous = 'v';
            }
            ++at;
        }
    }
    if (numbers.inRange) numbers.inRange->append(line.substr(copied));
    return numbers;
}

}  // namespace tavlen
