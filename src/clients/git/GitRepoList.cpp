/*
 * Reads and rewrites the bar-joined list of repository paths; adding and removing both parse the
 * stored text, change the vector and join it again.
 */
#include "clients/git/GitRepoList.h"

#include "base/UnicodeText.h"

#include <algorithm>

namespace tavlen {

std::vector<std::string> GitRepoList::parse(std::string_view stored) {
    std::vector<std::string> paths;
    std::size_t start = 0;
    // The `<=` makes the loop read the piece after the last bar, or the whole text when there is
    // none; "a| |b|" gives a and b, and empty input gives nothing.
    while (start <= stored.size()) {
        auto end = stored.find('|', start);
        if (end == std::string_view::npos) end = stored.size();
        const auto piece = UnicodeText::trimmed(stored.substr(start, end - start), UnicodeText::Blanks::spaces);
        if (!piece.empty()) paths.emplace_back(piece);
        start = end + 1;
    }
    return paths;
}

std::string GitRepoList::join(const std::vector<std::string>& paths) {
    std::string text;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i > 0) text.push_back('|');
        text.append(paths[i]);
    }
    return text;
}

std::optional<std::string> GitRepoList::adding(std::string_view stored, const std::string& path) {
    auto paths = parse(stored);
    // Canonical equality, not byte equality: a path spelled with a composed or a decomposed accent
    // counts as already held.
    const auto held = std::any_of(paths.begin(), paths.end(),
                                  [&](const std::string& entry) { return UnicodeText::canonicallyEqual(entry, path); });
    if (held) return std::nullopt;
    paths.push_back(path);
    return join(paths);
}

std::string GitRepoList::removing(std::string_view stored, std::string_view path) {
    auto paths = parse(stored);
    // The result is always rejoined from parsed pieces, so blanks and empty pieces vanish even
    // when nothing matches.
    std::erase_if(paths, [&](const std::string& entry) { return UnicodeText::canonicallyEqual(entry, path); });
    return join(paths);
}

}  // namespace tavlen
