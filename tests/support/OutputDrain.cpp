/*
 * A jthread polls the child's standard output and error and appends what arrives to `text_` under
 * `mutex_`. `text` copies the text out under the same lock. `thread_` is declared last, so it
 * starts after `mutex_` and `text_` exist and is stopped and joined before they go.
 */
#include "support/OutputDrain.h"

#include <poll.h>
#include <unistd.h>

namespace tavlen::testing {

OutputDrain::OutputDrain(ChildProcess& process)
    : thread_([out = process.stdoutFd(), err = process.stderrFd(), this](std::stop_token stop) {
          pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
          int open = 2;
          while (open > 0 && !stop.stop_requested()) {
              // The 200 ms timeout lets the loop see a stop request even when the child prints
              // nothing.
              if (::poll(fds, 2, 200) <= 0) continue;
              for (auto& fd : fds) {
                  if (fd.fd < 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR))) continue;
                  char buffer[4096];
                  const auto n = ::read(fd.fd, buffer, sizeof buffer);
                  // End of file or an error closes that stream. A negative fd makes poll ignore
                  // it, and the loop ends once both streams are closed.
                  if (n <= 0) {
                      fd.fd = -1;
                      --open;
                      continue;
                  }
                  std::lock_guard lock(mutex_);
                  // The check comes before the append, so the text can pass 64 KiB by up to one
                  // read. For example, at 65535 bytes a 4096-byte read still goes in, giving
                  // 69631. Later output is read and dropped.
                  if (text_.size() < 64 * 1024) text_.append(buffer, static_cast<std::size_t>(n));
              }
          }
      }) {}

std::string OutputDrain::text() {
    std::lock_guard lock(mutex_);
    return text_;
}

}  // namespace tavlen::testing
