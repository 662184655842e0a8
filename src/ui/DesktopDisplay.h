#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavlen {

// Whether the desktop toolkit will find something to show the application on: a display
// server named in the environment, or a platform chosen that needs none (offscreen, for
// tests). The toolkit aborts the process when its platform cannot start, so this is asked
// before anything is created.
class DesktopDisplay {
public:
    using Environment = std::function<std::optional<std::string>(const char* name)>;

    // `arguments` is the command line, program path first.
    static bool available(const std::vector<std::string>& arguments, const Environment& environment);
    // With this process's environment.
    static bool available(const std::vector<std::string>& arguments);
};

}  // namespace tavlen
