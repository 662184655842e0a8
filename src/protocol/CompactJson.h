#pragma once

#include "protocol/JSONValue.h"

#include <string>

namespace tavlen {

// The compact text of a value, byte for byte as nlohmann's
// dump(-1, ' ', false, error_handler_t::replace) writes its toJson(): no spaces, members in
// the order of their keys, text other than ASCII as UTF-8, invalid UTF-8 replaced by U+FFFD.
// It is written straight from the value, without the copy as a document that toJson makes,
// and its strings a run at a time instead of decoding every byte: together these were most
// of the server's work and memory for an answer holding a note or the list of its tools.
class CompactJson {
public:
    static std::string text(const JSONValue& value);
    static void append(std::string& out, const JSONValue& value);
    // `text` as a JSON string, in quotes.
    static void appendString(std::string& out, const std::string& text);
};

}  // namespace tavlen
