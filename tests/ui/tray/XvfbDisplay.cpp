#include "ui/tray/XvfbDisplay.h"

#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace tavlen::testing {

XvfbDisplay::XvfbDisplay() {
    ProcessOptions options;
    options.executable = "/usr/bin/Xvfb";
    // The server picks the first free display and writes its number to standard output.
    options.arguments = {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"};
    options.stopGrace = std::chrono::milliseconds(2000);
    server_ = ChildProcess::start(options);
    std::string line;
    char c = 0;
    while (line.size() < 32 && ::read(server_->stdoutFd(), &c, 1) == 1 && c != '\n') line.push_back(c);
    if (line.empty()) throw std::runtime_error("Xvfb did not tell its display");
    name_ = QStringLiteral(":") + QString::fromStdString(line);
}

}  // namespace tavlen::testing
