#pragma once

#include <filesystem>
#include <functional>

namespace tavlen::testing {

// A FIFO in the place of a file, as a user or another program may leave one. Opening it
// for reading waits for a writer; a read that does wait is released by playing that writer,
// so that the test fails instead of hanging.
class Fifo {
public:
    // Makes the FIFO; throws std::system_error when it cannot.
    explicit Fifo(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }
    // False once something has replaced or removed it.
    bool isStillAFifo() const;

    // Runs `body` on another thread. True when it ends by itself within a generous bound;
    // otherwise its wait is ended from here and the answer is false. Exceptions of `body`
    // reach the caller.
    bool endsWithoutAWriter(const std::function<void()>& body) const;

private:
    std::filesystem::path path_;
};

}  // namespace tavlen::testing
