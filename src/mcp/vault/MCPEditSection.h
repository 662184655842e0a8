#pragma once

#include <string>
#include <string_view>

namespace tavlen {

// The note with the body of its section `sectionName` (the first heading of level 1 to 6
// with exactly that title) replaced by `newContent`, up to the next heading of the same or
// a higher level. A missing section is added at the end as a level-2 section.
std::string mcpEditSection(std::string_view text, std::string_view sectionName, std::string_view newContent);

}  // namespace tavlen
