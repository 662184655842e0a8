/*
 * Throws a system_error whose message is `what`, a space and the path, in the generic error
 * category.
 */
#include "base/FileError.h"

#include <system_error>

namespace tavlen {

void throwFileError(const std::string& what, const std::filesystem::path& path, int error) {
    throw std::system_error(error, std::generic_category(), what + " " + path.string());
}

}  // namespace tavlen
