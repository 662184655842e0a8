#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tavlen {

// Appends the tree below `folder` to `result`, one line per entry in name order ("dir: "
// and "file: " lines, two more spaces per level), while `depth` is below `maxDepth`.
// Hidden entries are left out, files only when `includeFiles` and they are notes or
// canvases. A linked folder is shown but not opened, so no link can make the tree endless.
void mcpListDirectory(const std::filesystem::path& folder, const std::string& indent, std::int64_t depth,
                      std::int64_t maxDepth, bool includeFiles, std::string& result);

}  // namespace tavlen
