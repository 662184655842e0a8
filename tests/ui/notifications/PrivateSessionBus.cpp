/*
 * Starts a dbus-daemon as a child whose standard output carries its address. Reads that output one
 * byte at a time up to the first newline, at most 4096 characters, and keeps the line as the bus
 * address.
 */
#include "ui/notifications/PrivateSessionBus.h"

#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace tavlen::testing {

PrivateSessionBus::PrivateSessionBus() {
    ProcessOptions options;
    options.executable = "/usr/bin/dbus-daemon";
    options.arguments = {"--session", "--nofork", "--nopidfile", "--print-address=1"};
    options.stopGrace = std::chrono::milliseconds(1000);
    daemon_ = ChildProcess::start(options);
    // The daemon prints its address on one line once it listens.
    std::string line;
    char c = 0;
    while (line.size() < 4096 && ::read(daemon_->stdoutFd(), &c, 1) == 1 && c != '\n') line.push_back(c);
    // End of output or a failed read before any byte leaves the line empty.
    if (line.empty()) throw std::runtime_error("dbus-daemon did not print its address");
    address_ = QString::fromStdString(line);
}

}  // namespace tavlen::testing
