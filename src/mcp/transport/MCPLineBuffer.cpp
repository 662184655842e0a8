/*
 * Splits incoming chunks into lines. A partial line is kept in buffer_ across calls, and a line
 * that outgrows the limit switches the buffer into a discarding state.
 */
#include "mcp/transport/MCPLineBuffer.h"

#include <cstdio>

namespace tavlen {

void MCPLineBuffer::discardLongLine(const std::function<void()>& onTooLong) {
    buffer_.clear();
    // Frees the memory the long line took, not just its length.
    buffer_.shrink_to_fit();
    std::fprintf(stderr, "MCP: an input line longer than %zu bytes was discarded\n", lineLimit_);
    onTooLong();
}

void MCPLineBuffer::append(std::string_view bytes, const std::function<void(std::string_view)>& onLine,
                           const std::function<void()>& onTooLong) {
    while (!bytes.empty()) {
        const auto newline = bytes.find('\n');
        // Skips ahead to the end of the dropped line; onTooLong was already called when the line
        // went over the limit.
        if (discarding_) {
            if (newline == std::string_view::npos) return;
            discarding_ = false;
            bytes.remove_prefix(newline + 1);
            continue;
        }
        if (newline == std::string_view::npos) {
            // For example, with a limit of 10, 6 bytes buffered and 5 more arriving without a
            // newline, 11 > 10: the line is dropped now and the rest of it is ignored until its
            // newline.
            if (buffer_.size() + bytes.size() > lineLimit_) {
                discarding_ = true;
                discardLongLine(onTooLong);
                return;
            }
            buffer_.append(bytes);
            return;
        }
        const auto head = bytes.substr(0, newline);
        bytes.remove_prefix(newline + 1);
        // The newline has already been consumed here, so no discarding state is needed.
        if (buffer_.size() + head.size() > lineLimit_) {
            discardLongLine(onTooLong);
            continue;
        }
        // A line that arrives whole in one chunk is passed straight from the input, without
        // copying.
        if (buffer_.empty()) {
            onLine(head);
        } else {
            buffer_.append(head);
            // Moved into a local, so buffer_ is empty again before onLine runs.
            const std::string line = std::move(buffer_);
            buffer_.clear();
            onLine(line);
        }
    }
}

}  // namespace tavlen
