/*
 * Maps mode names to modes and builds the new text of the three whole-note modes. `wholeNoteText`
 * returns none for the modes that work inside a note.
 */
#include "vault/NoteEdit.h"

namespace tavlen {

std::optional<NoteEdit::Mode> NoteEdit::named(std::string_view name, Offered offered) {
    if (name == "replace") return Mode::replace;
    if (name == "append") return Mode::append;
    if (name == "prepend") return Mode::prepend;
    // The three whole-note names are checked first, so `wholeNote` accepts exactly those and
    // refuses every other name.
    if (offered == Offered::wholeNote) return std::nullopt;
    if (name == "edit_section") return Mode::editSection;
    if (name == "find_replace") return Mode::findReplace;
    if (name == "insert_at") return Mode::insertAt;
    return std::nullopt;
}

bool NoteEdit::usesOldText(Mode mode) { return mode != Mode::replace; }

std::optional<std::string> NoteEdit::wholeNoteText(Mode mode, const std::string& old, const std::string& content) {
    switch (mode) {
        case Mode::replace:
            return content;
        case Mode::append:
            // Worked example: old "a" and content "b" give "a\nb"; an empty old text gives "\nb".
            return old + "\n" + content;
        case Mode::prepend:
            return content + "\n" + old;
        case Mode::editSection:
        case Mode::findReplace:
        case Mode::insertAt:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace tavlen
