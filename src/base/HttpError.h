#pragma once

#include <stdexcept>
#include <string>

namespace tavlen {

// An HTTP call that got no answer. The descriptions name the cause and never a header's
// value (the service key travels in one).
class HttpError : public std::runtime_error {
public:
    enum class Code {
        badUrl,         // not an http or https address
        invalidHeader,  // a header line holding a line break or NUL
        cannotConnect,  // no such host, refused, unreachable
        timedOut,       // the connect, the inactivity or the overall limit passed
        cancelled,      // the caller stopped the call
        tooLarge,       // the answer exceeded the body limit
        failed,         // anything else on the way (TLS, a broken connection, ...)
    };

    HttpError(Code code, const std::string& description) : std::runtime_error(description), code_(code) {}

    Code code() const { return code_; }

private:
    Code code_;
};

}  // namespace tavlen
