#pragma once

#include "model/Json.h"

#include <string>
#include <string_view>

namespace tavlen {

// The text forms of JSON that tavlen writes and reads.
class JsonText {
public:
    // Compact text without spaces or line breaks, forward slashes escaped as "\/", text
    // other than ASCII as UTF-8. Invalid UTF-8 in strings is written as U+FFFD rather than
    // failing the whole text. Throws JsonError for a number JSON cannot hold (NaN, infinity),
    // which would otherwise be written as null and make the text unreadable as its record.
    static std::string compact(const Json& value);

    // The JSON value of `text`; throws JsonError when it is not one JSON value within the
    // bounds of BoundedJson (nesting, nothing after the value).
    static Json parse(std::string_view text);
};

}  // namespace tavlen
