#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlen {

// The rules of the stored repository list: one text, the paths joined by "|". Paths are
// compared as the user sees them (canonically equivalent forms are equal).
class GitRepoList {
public:
    // The pieces between the bars, each trimmed of spaces and tabs; empty pieces are
    // dropped, order and duplicates kept.
    static std::vector<std::string> parse(std::string_view stored);
    static std::string join(const std::vector<std::string>& paths);

    // The text to store after adding `path` unchanged at the end; none when the list
    // already holds it (nothing is to be written).
    static std::optional<std::string> adding(std::string_view stored, const std::string& path);
    // The text to store after removing every entry equal to `path`: always written, in
    // its read form, also when nothing was removed.
    static std::string removing(std::string_view stored, std::string_view path);
};

}  // namespace tavlen
