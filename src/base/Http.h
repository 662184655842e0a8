#pragma once

#include "base/HttpError.h"
#include "base/HttpLimits.h"
#include "base/HttpRequest.h"
#include "base/HttpResponse.h"

#include <stop_token>
#include <string_view>

namespace tavlen {

// HTTP over libcurl, one connection per call: the system's certificate store, proxies as
// the environment names them (http_proxy, https_proxy, no_proxy), no redirects followed,
// and no "Expect: 100-continue" round trip before a body.
class Http {
public:
    // Whether `url` is an absolute http or https address the transfer can use.
    static bool isUsableUrl(std::string_view url);

    // Sends the request and answers whatever status comes back. Throws HttpError when no
    // answer comes: a bad address, a header that is unsafe to send, no connection, a limit
    // passed, or `stop` requested (the call ends at once).
    static HttpResponse send(const HttpRequest& request, const HttpLimits& limits, std::stop_token stop = {});
};

}  // namespace tavlen
