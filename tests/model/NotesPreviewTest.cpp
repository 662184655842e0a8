/*
 * Checks note texts against their previews. A preview is the first line holding more than
 * whitespace, kept exactly as stored, with "…" appended when a later line is not blank. "\r\n" and
 * a lone "\r" both break lines, and ideographic and no-break spaces count as blank.
 */
#include "model/NotesPreview.h"

#include <gtest/gtest.h>

#include <string>

namespace tavlen {
namespace {

TEST(NotesPreview, IsTheFirstLineThatIsNotBlankMarkedWhenMoreFollows) {
    struct Case {
        const char* notes;
        std::string preview;
    };
    const Case cases[] = {
        {"", ""},
        {" \t\n\u3000\r\n\u00A0", ""},
        {"one line", "one line"},
        {"\n[2026-12-14 05:43] half done", "[2026-12-14 05:43] half done"},
        {"  \n\nfoo\nbar", "foo…"},
        {"plan\n[2026-12-14 05:43] half done", "plan…"},
        {"done\n\n  \n", "done"},
        {"  indented as stored  ", "  indented as stored  "},
        {"windows\r\nlines", "windows…"},
        {"\r\rold mac", "old mac"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NotesPreview::of(c.notes), c.preview) << '"' << c.notes << '"';
    }
}

}  // namespace
}  // namespace tavlen
