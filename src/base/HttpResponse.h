#pragma once

#include <string>

namespace tavlen {

// The status and body of an HTTP answer, whatever the status.
struct HttpResponse {
    long status = 0;
    std::string body;
};

}  // namespace tavlen
