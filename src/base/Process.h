#pragma once

#include "base/ChildProcess.h"
#include "base/ProcessOptions.h"
#include "base/ProcessResult.h"

#include <stop_token>

namespace tavlen {

// Runs a program to its end: writes `options.standardInput` while draining standard output
// and standard error together (so no pipe can fill up and stall either side), keeps at most
// `options.outputLimit` bytes of each, and stops the whole process group when
// `options.timeLimit` passes or `stop` is requested. Throws std::system_error when the
// program cannot be started (relative path, no such file, not executable, missing working
// folder). Returns once both output streams have ended and the child has exited; without a
// time limit or a stop a grandchild that keeps the streams open keeps the run waiting, as
// it would a shell.
ProcessResult runProcess(const ProcessOptions& options, std::stop_token stop = {});

}  // namespace tavlen
