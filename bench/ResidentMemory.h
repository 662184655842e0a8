#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

namespace tavlen::bench {

// The resident memory of process `pid` in MiB (VmRSS); 0 when it cannot be read.
inline double residentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kib = 0;
            status >> kib;
            return kib / 1024;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

}  // namespace tavlen::bench
