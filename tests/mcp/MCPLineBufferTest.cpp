#include "mcp/transport/MCPLineBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavlen {
namespace {

// Feeds the chunks and returns the lines, each as the buffer gave it, with "<too long>" in
// the place of each line it dropped.
std::vector<std::string> linesOf(MCPLineBuffer& buffer, const std::vector<std::string>& chunks) {
    std::vector<std::string> lines;
    for (const auto& chunk : chunks) {
        buffer.append(
            chunk, [&](std::string_view line) { lines.emplace_back(line); }, [&] { lines.emplace_back("<too long>"); });
    }
    return lines;
}

TEST(MCPLineBuffer, CutsLinesAcrossChunksAndDropsThoseOverTheLimit) {
    const struct {
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
        std::size_t pending;
    } cases[] = {
        {{"a\nb\n"}, {"a", "b"}, 0},
        {{"ab", "cd", "e\nf"}, {"abcde"}, 1},
        {{"\n\n"}, {"", ""}, 0},
        {{"12345678\n"}, {"12345678"}, 0},                               // exactly the limit
        {{"123456789\nok\n"}, {"<too long>", "ok"}, 0},                  // over it in one chunk
        {{"12345", "6789", "xyz\nok\n"}, {"<too long>", "ok"}, 0},       // over it across chunks, dropped to its "\n"
        {{"1234", "56789", "more", "\nok\n"}, {"<too long>", "ok"}, 0},  // said once, dropping while no "\n" comes
        {{"123456789"}, {"<too long>"}, 0},                              // an unending line is not kept, but said
        {{"a\n123456789\n12345678", "9\nb\n"}, {"a", "<too long>", "<too long>", "b"}, 0},  // in the order of lines
    };
    ::testing::internal::CaptureStderr();
    for (const auto& testCase : cases) {
        MCPLineBuffer buffer(8);
        EXPECT_EQ(linesOf(buffer, testCase.chunks), testCase.lines);
        EXPECT_EQ(buffer.pendingSize(), testCase.pending);
    }
    const auto notices = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(notices.find("MCP: an input line longer than 8 bytes was discarded\n"), std::string::npos);
}

}  // namespace
}  // namespace tavlen
