#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tavlen {

// Cuts a byte stream into lines ended by "\n". A line longer than the limit is dropped up
// to its "\n" with a notice on standard error, and the stream goes on after it, so a peer
// that never ends its line cannot make the buffer grow without bound.
class MCPLineBuffer {
public:
    static constexpr std::size_t defaultLineLimit = std::size_t{16} << 20;

    explicit MCPLineBuffer(std::size_t lineLimit = defaultLineLimit) : lineLimit_(lineLimit) {}

    // Takes `bytes` and calls `onLine` for each line they complete, without its "\n", and
    // `onTooLong` once for each line that goes over the limit, as soon as it does (also
    // when its "\n" never comes), in the order of the lines.
    void append(std::string_view bytes, const std::function<void(std::string_view)>& onLine,
                const std::function<void()>& onTooLong);

    std::size_t lineLimit() const { return lineLimit_; }
    // The bytes of the unfinished last line.
    std::size_t pendingSize() const { return buffer_.size(); }

private:
    void discardLongLine(const std::function<void()>& onTooLong);

    std::size_t lineLimit_;
    std::string buffer_;
    bool discarding_ = false;  // inside a line that is too long, until its "\n"
};

}  // namespace tavlen
