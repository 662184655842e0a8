/*
 * Sets one environment variable and remembers its previous value, or that it had none, so that the
 * destructor can restore it.
 */
#include "support/ScopedEnvironmentVariable.h"

#include <cstdlib>

namespace tavlen::testing {

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::string name, const std::string& value)
    : name_(std::move(name)) {
    // The value is copied, since setenv may invalidate the pointer getenv answered.
    if (const char* previous = std::getenv(name_.c_str()); previous != nullptr) previous_ = previous;
    setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
    if (previous_) {
        setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

}  // namespace tavlen::testing
