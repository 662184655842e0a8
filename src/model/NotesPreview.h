#pragma once

#include <string>
#include <string_view>

namespace tavlen {

// The one line of a task's notes that the task list shows under the title. Notes often
// begin with a line break (a switch memo is appended as a new line to empty notes), so
// the line is the first one that is not blank; the notes themselves stay as stored.
class NotesPreview {
public:
    // The first line of `notes` that holds more than white space, followed by "…" when
    // more text follows it; empty when the notes are blank. "\n", "\r\n" and "\r" end a line.
    static std::string of(std::string_view notes);
};

}  // namespace tavlen
