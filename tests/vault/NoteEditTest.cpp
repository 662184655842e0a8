/*
 * Checks NoteEdit's static rules for turning a mode name into a Mode and for building a note's new
 * text. named parses a name against one of two offered sets. wholeNoteText joins the old text and
 * the new content for the modes that rewrite the whole note. usesOldText tells a caller whether
 * the note's current text must be read first.
 */
#include "vault/NoteEdit.h"

#include <gtest/gtest.h>

namespace tavlen {
namespace {

using Mode = NoteEdit::Mode;
using Offered = NoteEdit::Offered;

// The within-note set accepts all six names, while the whole-note set accepts only replace, append
// and prepend; any change in case or spacing yields no mode under either set.
TEST(NoteEdit, ModesAreNamedExactlyAndOnlyAmongTheOfferedOnes) {
    const struct {
        const char* name;
        std::optional<Mode> wholeNote;
        std::optional<Mode> withinNote;
    } cases[] = {
        {"replace", Mode::replace, Mode::replace},
        {"append", Mode::append, Mode::append},
        {"prepend", Mode::prepend, Mode::prepend},
        {"edit_section", std::nullopt, Mode::editSection},
        {"find_replace", std::nullopt, Mode::findReplace},
        {"insert_at", std::nullopt, Mode::insertAt},
        // A mistyped mode is no mode at all, never a replacement of the whole note.
        {"Append", std::nullopt, std::nullopt},
        {"add", std::nullopt, std::nullopt},
        {"append ", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& [name, wholeNote, withinNote] : cases) {
        EXPECT_EQ(NoteEdit::named(name, Offered::wholeNote), wholeNote) << name;
        EXPECT_EQ(NoteEdit::named(name, Offered::withinNote), withinNote) << name;
    }
}

TEST(NoteEdit, WholeNoteModesJoinWithOneLineBreak) {
    const struct {
        Mode mode;
        const char* old;
        const char* content;
        // nullopt here means the mode cannot rewrite the whole note, as for the three within-note
        // modes.
        std::optional<std::string> text;
    } cases[] = {
        {Mode::replace, "old", "new", "new"},
        {Mode::replace, "old", "", ""},
        {Mode::append, "old", "new", "old\nnew"},
        {Mode::append, "", "new", "\nnew"},
        {Mode::append, "old\n", "new", "old\n\nnew"},
        {Mode::prepend, "old", "new", "new\nold"},
        {Mode::prepend, "old", "", "\nold"},
        {Mode::editSection, "old", "new", std::nullopt},
        {Mode::findReplace, "old", "new", std::nullopt},
        {Mode::insertAt, "old", "new", std::nullopt},
    };
    // Append and prepend always add exactly one line break, even when the old text is empty or
    // already ends with one; for example, "old\n" appended with "new" gives "old\n\nnew".
    for (const auto& [mode, old, content, text] : cases) {
        EXPECT_EQ(NoteEdit::wholeNoteText(mode, old, content), text) << static_cast<int>(mode) << " " << old;
    }
    // Only replace ignores the current text, so only it can skip reading the note.
    EXPECT_FALSE(NoteEdit::usesOldText(Mode::replace));
    for (const auto mode : {Mode::append, Mode::prepend, Mode::editSection, Mode::findReplace, Mode::insertAt}) {
        EXPECT_TRUE(NoteEdit::usesOldText(mode)) << static_cast<int>(mode);
    }
}

}  // namespace
}  // namespace tavlen
