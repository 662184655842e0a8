/*
 * Formats the timer's two lines on standard error, each prefixed with the program name and
 * carrying the record's identifier.
 */
#include "features/timer/RecordNotWritten.h"

#include <cstdio>
#include <exception>
#include <string>

namespace tavlen {

void sayRecordNotWritten(const char* what, const Uuid& id) {
    std::string why = "unknown error";
    // Rethrows the exception being handled to read its message; one not derived from
    // std::exception reads as unknown error.
    try {
        throw;
    } catch (const std::exception& error) {
        why = error.what();
    } catch (...) {
    }
    std::fprintf(stderr, "tavlen: %s %s was not written: %s\n", what, id.toString().c_str(), why.c_str());
}

void sayRecordDropped(const char* what, const Uuid& id, std::size_t kept) {
    std::fprintf(stderr, "tavlen: %s %s is given up unwritten: %zu later writes wait behind it\n", what,
                 id.toString().c_str(), kept);
}

}  // namespace tavlen
