#pragma once

#include <cerrno>
#include <filesystem>
#include <string>

namespace tavlen {

// Throws the std::system_error of a failed file operation: `what` and the path, with the
// error number (errno by default).
[[noreturn]] void throwFileError(const std::string& what, const std::filesystem::path& path, int error = errno);

}  // namespace tavlen
