#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavlen {

// The numbers of one request line as the client wrote them, found before the line is read
// as JSON. The JSON reader refuses a whole line for one number beyond the range of a double
// (1e400), which would lose the request's id with it; and a number id read into a value
// may come back in another form (10^30 as 1e+30, an integer beyond 64 bits rounded).
// So such numbers are read as the largest double of their sign, which each tool takes by
// its rules for numbers out of its range, and a number id is answered with its own text.
struct MCPRequestNumbers {
    // The line with each number beyond the range of a double written as the largest double
    // of its sign; none when the line has no such number.
    std::optional<std::string> inRange;
    // The text of the top-level "id" member when its value (the last one, as the reader
    // takes it) is a number.
    std::optional<std::string> idText;

    // Never fails: text that is no JSON is scanned as far as it goes, and its reading
    // fails as before.
    static MCPRequestNumbers scan(std::string_view line);
};

}  // namespace tavlen
