/*
 * Builds process options that run a script through /bin/sh -c.
 */
#include "support/Shell.h"

namespace tavlen::testing {

ProcessOptions shell(const std::string& script) {
    ProcessOptions options;
    options.executable = "/bin/sh";
    options.arguments = {"-c", script};
    return options;
}

}  // namespace tavlen::testing
