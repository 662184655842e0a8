#pragma once

#include <stdexcept>
#include <string>

namespace tavlen {

// A change of the task list that could not be written, and was taken back. The message
// says which file and why, as the user is told (UnsavedFiles::File::text).
class TaskSaveError : public std::runtime_error {
public:
    explicit TaskSaveError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tavlen
