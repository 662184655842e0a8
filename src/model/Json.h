#pragma once

#include <nlohmann/json.hpp>

namespace tavlen {

// The JSON value of the records: keys keep the order they were written in, so written
// objects come out in field order and byte forms such as a session type's text hold.
using Json = nlohmann::ordered_json;

}  // namespace tavlen
