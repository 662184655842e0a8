#include "features/timer/RecordNotWritten.h"

#include <cstdio>
#include <exception>
#include <string>

namespace tavlen {

void sayRecordNotWritten(const char* what, const Uuid& id) {
    std::string why = "unknown error";
    try {
        throw;
    } catch (const std::exception& error) {
        why = error.what();
    } catch (...) {
    }
    std::fprintf(stderr, "tavlen: %s %s was not written: %s\n", what, id.toString().c_str(), why.c_str());
}

}  // namespace tavlen
