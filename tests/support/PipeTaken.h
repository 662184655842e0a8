#pragma once

namespace tavlen::testing {

// Waits, with a generous bound, until the reader of the pipe of which `fd` is an end has
// taken everything written to it: the event that shows a child has read its input, with no
// guess at how long that takes. False when the pipe still holds bytes at the bound.
bool waitUntilPipeTaken(int fd);

}  // namespace tavlen::testing
