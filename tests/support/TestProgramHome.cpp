#include "support/TestProgramHome.h"

#include <cstdlib>
#include <filesystem>

namespace tavlen::testing {

TestProgramHome::TestProgramHome() {
    namespace fs = std::filesystem;
    const struct {
        const char* variable;
        const char* folder;
    } homes[] = {{"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"}, {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& home : homes) {
        const auto path = root_ / home.folder;
        fs::create_directory(path);
        // The runtime folder must be private to its owner, or Qt refuses it.
        fs::permissions(path, fs::perms::owner_all);
        setenv(home.variable, path.c_str(), 1);
    }
}

}  // namespace tavlen::testing
