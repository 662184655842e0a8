#pragma once

namespace tavlen {

// Runs the tray application until it quits; returns its exit status.
int runDesktopApplication(int argc, char** argv);

}  // namespace tavlen
