#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavlen {

// How much of a message text a chat row shows. Lengths are user-perceived characters
// (grapheme clusters), so a letter with its combining marks never splits.
class MessageTextFold {
public:
    // An assistant text longer than this is folded until the user opens it.
    static constexpr std::size_t longTextLimit = 500;
    // What a folded text keeps, before "...".
    static constexpr std::size_t foldedLength = 200;
    // No row lays out more than this, opened or not: a megabyte-long answer or tool
    // output would otherwise stall every redraw. Copying still gives the whole text.
    static constexpr std::size_t layoutLimit = 10000;

    // Whether `content` is a long text that the row folds.
    static bool isLong(std::string_view content, std::string_view role);
    // The text the row draws: folded to `foldedLength` while `folded`, else cut at
    // `layoutLimit`; each cut is marked with "...".
    static std::string shownText(std::string_view content, bool folded);

private:
    // `text` cut to `limit` characters and marked, or whole when it has no more.
    static std::string cut(std::string_view text, std::size_t limit);
};

}  // namespace tavlen
