/*
 * Provides temporary folders for tests, and a scope that points the XDG data and config variables
 * into one of them. TempDir makes a unique folder with mkdtemp and removes it in its destructor;
 * write and read work on paths below that folder. ScopedXdgHome saves both variables and points
 * them at subfolders of its own TempDir. In its destructor it flushes the shared registry and then
 * restores the variables. The TempDir member is destroyed only after the destructor body, so the
 * flush still finds the folder.
 */
#include "support/TempDir.h"

#include "base/SharedRegistry.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavlen::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavlen-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern's own buffer is passed and then kept as
    // the path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Owner rights are added first, so a folder whose permissions a test took away can still be
    // removed; errors are ignored so that the destructor never throws.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::string& relative, const std::string& content) const {
    const auto target = path_ / relative;
    // Parent folders are made first; the trunc mode means a second write leaves only the new
    // content.
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << content;
    return target;
}

std::string TempDir::read(const std::string& relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    std::ostringstream content;
    // If the file is missing, the stream fails to open, nothing is copied and the result is an
    // empty string.
    content << in.rdbuf();
    return content.str();
}

namespace {
// Sets the variable back to its saved value, or unsets it if it had none before the scope.
void restore(const char* name, bool had, const std::string& value) {
    if (had) {
        setenv(name, value.c_str(), 1);
    } else {
        unsetenv(name);
    }
}
}  // namespace

ScopedXdgHome::ScopedXdgHome() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    hadData_ = data != nullptr;
    hadConfig_ = config != nullptr;
    previousData_ = data ? data : "";
    previousConfig_ = config ? config : "";
    // The data and config subfolders are only named here, not created.
    setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
    setenv("XDG_CONFIG_HOME", configHome().c_str(), 1);
}

ScopedXdgHome::~ScopedXdgHome() {
    // What waits to be written goes into the home now rather than into a folder made anew
    // after it is gone.
    SharedRegistry::instance().flushAll();
    restore("XDG_DATA_HOME", hadData_, previousData_);
    restore("XDG_CONFIG_HOME", hadConfig_, previousConfig_);
}

}  // namespace tavlen::testing
