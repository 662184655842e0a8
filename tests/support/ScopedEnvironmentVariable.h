#pragma once

#include <optional>
#include <string>

namespace tavlen::testing {

// Sets one variable of this process's environment, which the programs it starts inherit,
// while the object lives; the variable's value before (or its absence) comes back afterwards.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(std::string name, const std::string& value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace tavlen::testing
