#pragma once

#include "protocol/JSONValue.h"

#include <nlohmann/json.hpp>

#include <string>

namespace tavlen::testing {

// The value that a JSON text holds.
inline JSONValue decoded(const std::string& text) { return JSONValue::fromJson(nlohmann::json::parse(text)); }

}  // namespace tavlen::testing
