#include "model/JsonText.h"

#include "base/BoundedJson.h"
#include "model/JsonError.h"

#include <cmath>

namespace tavlen {
namespace {

void requireFiniteNumbers(const Json& value) {
    if (value.is_number_float()) {
        if (!std::isfinite(value.get<double>())) throw JsonError("a number that is not finite cannot be written as JSON");
    } else if (value.is_structured()) {
        for (const auto& element : value) requireFiniteNumbers(element);
    }
}

}  // namespace

std::string JsonText::compact(const Json& value) {
    requireFiniteNumbers(value);
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    // A '/' byte can only occur inside strings (UTF-8 never uses 0x2F in a multi-byte
    // sequence), so escaping every one of them escapes exactly the strings' slashes.
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '/') escaped.push_back('\\');
        escaped.push_back(c);
    }
    return escaped;
}

Json JsonText::parse(std::string_view text) {
    auto parsed = BoundedJson::parse<Json>(text);
    if (!parsed) throw JsonError(parsed.message());
    return std::move(parsed.value());
}

}  // namespace tavlen
