#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavlen {

// The ways the assistant's and the server's `edit_obsidian_note` change a note, by the
// same rules on both sides. They differ in which modes they offer, passed in as `Offered`:
// the assistant offers replace, append and prepend; the server also the three modes that
// work inside the note (a section, find and replace, an insertion point), which it
// builds itself since they need arguments only it reads.
class NoteEdit {
public:
    enum class Mode { replace, append, prepend, editSection, findReplace, insertAt };
    enum class Offered { wholeNote, withinNote };

    // The mode named exactly `name` (case-sensitive) among the offered ones; none for any
    // other text, so that a mistyped mode ("Append", "add") never replaces the whole note.
    static std::optional<Mode> named(std::string_view name, Offered offered);

    // Whether the mode builds on the note's old text, which must then be readable. The
    // assistant reads the note for replace too, so that it never writes over a note that
    // is not UTF-8 text; the server replaces such a note, as its clients rely on.
    static bool usesOldText(Mode mode);

    // The new text of a whole-note mode: the content alone (replace), or the old text and
    // the content joined by a line break, content last (append) or first (prepend).
    // None for a mode that works inside the note.
    static std::optional<std::string> wholeNoteText(Mode mode, const std::string& old, const std::string& content);
};

}  // namespace tavlen
