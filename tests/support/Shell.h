#pragma once

#include "base/ProcessOptions.h"

#include <string>

namespace tavlen::testing {

// Options that run `script` with /bin/sh -c.
ProcessOptions shell(const std::string& script);

}  // namespace tavlen::testing
