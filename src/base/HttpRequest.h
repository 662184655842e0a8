#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavlen {

// One HTTP request: an http or https address, its own header lines and, for POST, a body.
struct HttpRequest {
    enum class Method { get, post };

    Method method = Method::get;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // sent with POST only
};

}  // namespace tavlen
