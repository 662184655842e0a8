#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace tavlen {

// The compact text of a JSON value, byte for byte as nlohmann's
// dump(-1, ' ', false, error_handler_t::replace) writes it: no spaces, members in their
// order, text other than ASCII as UTF-8, invalid UTF-8 replaced by U+FFFD. Its strings are
// written a run at a time instead of decoding every byte, which made writing most of the
// server's work for an answer holding a note.
class CompactJson {
public:
    static std::string text(const nlohmann::ordered_json& value);
};

}  // namespace tavlen
