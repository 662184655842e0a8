/*
 * Watches one folder through inotify on a background thread and passes the name of each changed
 * entry to the callback. The constructor opens an inotify descriptor and an eventfd. When either
 * cannot be opened, the watch cannot be added, or the thread cannot start, it closes both and runs
 * no thread, which is what isWatching() reports. run() polls both descriptors and drains every
 * queued inotify event on each wake. The destructor signals the eventfd, joins the thread, and
 * only then closes the descriptors, so the thread never uses a closed one.
 */
#include "base/FolderWatch.h"

#include "base/CloseIfOpen.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <utility>

namespace tavlen {
namespace {

// IN_ONLYDIR makes adding the watch fail for a path that is not a directory, so a plain file takes
// the same no-watch path as a missing folder.
constexpr std::uint32_t watchedEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                        IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

FolderWatch::FolderWatch(std::filesystem::path folder, Callback onChange)
    : folder_(std::move(folder)), onChange_(std::move(onChange)) {
    inotifyFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (inotifyFd_ < 0 || wakeFd_ < 0 || ::inotify_add_watch(inotifyFd_, folder_.c_str(), watchedEvents) < 0) {
        closeIfOpen(inotifyFd_);
        closeIfOpen(wakeFd_);
        return;
    }
    try {
        // The thread starts only after both descriptors are valid, because run() uses them without
        // checking.
        thread_ = std::thread([this] { run(); });
    } catch (...) {
        closeIfOpen(inotifyFd_);
        closeIfOpen(wakeFd_);
    }
}

FolderWatch::~FolderWatch() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        // An eventfd write only fails when its counter would overflow, which one write cannot do.
        [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
        thread_.join();
    }
    // Both descriptors are closed only after the join, so they cannot close under a running poll.
    closeIfOpen(inotifyFd_);
    closeIfOpen(wakeFd_);
}

bool FolderWatch::isWatching() const { return thread_.joinable(); }

const std::filesystem::path& FolderWatch::folder() const { return folder_; }

void FolderWatch::deliver(const std::string& entryName) const {
    if (!onChange_) return;
    try {
        onChange_(entryName);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavlen: folder watch callback for %s failed: %s\n", folder_.c_str(), error.what());
    } catch (...) {
        std::fprintf(stderr, "tavlen: folder watch callback for %s failed\n", folder_.c_str());
    }
}

void FolderWatch::run() {
    // Room for many events at once; each is a header plus a name of at most NAME_MAX + 1 bytes.
    alignas(inotify_event) char buffer[64 * 1024];
    pollfd fds[2] = {{inotifyFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            std::fprintf(stderr, "tavlen: folder watch for %s stopped: poll failed\n", folder_.c_str());
            return;
        }
        // The wake descriptor is checked first, so shutdown ends the loop even while inotify
        // events are still queued.
        if (fds[1].revents != 0) return;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return;
        if (!(fds[0].revents & POLLIN)) continue;
        for (;;) {
            // The descriptor is non-blocking, so this inner loop reads until the queue is empty
            // (EAGAIN). Each read returns only whole events.
            const auto length = ::read(inotifyFd_, buffer, sizeof buffer);
            if (length < 0) {
                if (errno == EINTR) continue;
                break;  // EAGAIN: drained
            }
            if (length == 0) break;
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // The cursor moves past the event before the callback runs; `len` counts the name
                // with its padding. An event for "a.txt" may carry a len of 16, not 6.
                at += sizeof(inotify_event) + event->len;
                if (event->mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF)) {
                    deliver(std::string());
                } else if (event->len > 0) {
                    deliver(std::string(event->name));
                }
                // IN_IGNORED follows a deletion of the folder and carries no name; the watch
                // then reports nothing more, which is all a removed folder can offer.
            }
        }
    }
}

}  // namespace tavlen
