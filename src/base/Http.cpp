/*
 * Sends one HTTP request through a libcurl easy handle that a multi handle drives, so that a stop
 * can wake the wait at once. send() checks the address and headers, builds the header list, and
 * sets up the handle with callbacks that write into a Transfer record. perform() then loops until
 * the transfer ends, a stop is requested, or the overall deadline passes. onData enforces the body
 * limit and onProgress enforces the inactivity limit; each sets a flag in Transfer and aborts.
 * fail() reads those flags before libcurl's result code, so an abort is reported by its real
 * cause.
 */
#include "base/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <new>

namespace tavlen {
namespace {

using SteadyClock = std::chrono::steady_clock;

void initializeOnce() {
    static std::once_flag once;
    // call_once runs the global setup once, even when the first calls come from several threads at
    // the same time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string duration(std::chrono::milliseconds limit) {
    // 60000 ms gives "60 s"; 1500 ms gives "1500 ms".
    if (limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000) + " s";
    return std::to_string(limit.count()) + " ms";
}

HttpError badUrl() { return HttpError(HttpError::Code::badUrl, "The address is not a usable http or https URL."); }
HttpError cancelled() { return HttpError(HttpError::Code::cancelled, "The request was cancelled."); }
HttpError overdue(std::chrono::milliseconds limit) {
    return HttpError(HttpError::Code::timedOut, "The server did not finish its answer within " + duration(limit) + ".");
}

// The longest a wait for the transfer's sockets lasts, so that the inactivity check runs
// about once a second.
constexpr std::chrono::milliseconds pollSlice{1000};

bool unsafeInHeader(const std::string& text) {
    // The explicit length of 3 keeps the NUL in the set; a literal without a length would stop
    // before it.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// What one call has seen so far; libcurl's callbacks write it.
struct Transfer {
    const HttpLimits& limits;
    std::string body;
    curl_off_t received = 0;
    curl_off_t sent = 0;
    SteadyClock::time_point lastActivity = SteadyClock::now();
    bool idle = false;
    bool tooLarge = false;
};

std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const auto length = size * count;
    // The room left is the limit minus what is already kept; std::min stops the unsigned
    // subtraction from wrapping. With a limit of 100, a body of 90 and a chunk of 20, the chunk is
    // more than the 10 left, so it is refused.
    if (length > transfer.limits.bodyLimit - std::min(transfer.limits.bodyLimit, transfer.body.size())) {
        transfer.tooLarge = true;
        return 0;  // anything short of `length` ends the transfer
    }
    transfer.body.append(data, length);
    return length;
}

// Called often while bytes move and about once a second while none do.
int onProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
    auto& transfer = *static_cast<Transfer*>(user);
    const auto now = SteadyClock::now();
    // Any change in either counter counts as activity. With the default 120000 ms, two minutes
    // without a change end the call.
    if (received != transfer.received || sent != transfer.sent) {
        transfer.received = received;
        transfer.sent = sent;
        transfer.lastActivity = now;
    } else if (now - transfer.lastActivity >= transfer.limits.inactivity) {
        transfer.idle = true;
        // A nonzero return makes libcurl abort the transfer.
        return 1;
    }
    return 0;
}

[[noreturn]] void fail(CURLcode code, const Transfer& transfer, const HttpLimits& limits, const char* detail) {
    using Code = HttpError::Code;
    // The flags are checked first because an abort from a callback reaches here as a libcurl code
    // that does not name the cause.
    if (transfer.idle)
        throw HttpError(Code::timedOut, "The server sent nothing for " + duration(limits.inactivity) + ".");
    if (transfer.tooLarge) {
        throw HttpError(Code::tooLarge,
                        "The server's answer is larger than " + std::to_string(limits.bodyLimit) + " bytes.");
    }
    // `detail` is the error buffer libcurl fills in. It stays empty when libcurl wrote nothing,
    // and then the generic text for the code is used.
    const std::string reason = *detail ? detail : curl_easy_strerror(code);
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            throw HttpError(Code::cannotConnect, "Could not connect to the server: " + reason);
        // The connect limit is the only time limit handed to libcurl, so libcurl's own timeout is
        // reported as that limit.
        case CURLE_OPERATION_TIMEDOUT:
            throw HttpError(Code::timedOut, "No connection within " + duration(limits.connect) + ": " + reason);
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            throw badUrl();
        default:
            throw HttpError(Code::failed, "The request failed: " + reason);
    }
}

HttpError multiFailure(CURLMcode code) {
    return HttpError(HttpError::Code::failed, std::string("The request failed: ") + curl_multi_strerror(code));
}

// Runs the transfer to its end in a wait that a stop ends at once; the result of the
// transfer, or HttpError for a stop and for the overall limit.
CURLcode perform(CURL* curl, const HttpLimits& limits, const std::stop_token& stop) {
    // A multi handle can be woken by curl_multi_wakeup, which is what lets a stop end the wait at
    // once.
    const std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), &curl_multi_cleanup);
    if (!multi) throw HttpError(HttpError::Code::failed, "The request failed: no transfer could be made.");
    if (const auto added = curl_multi_add_handle(multi.get(), curl); added != CURLM_OK) throw multiFailure(added);
    // Taken out again before either handle is cleaned up.
    struct Attached {
        CURLM* owner;
        CURL* easy;
        ~Attached() { curl_multi_remove_handle(owner, easy); }
    };
    // Declared after `multi`, so it is destroyed before it. The easy handle belongs to send() and
    // outlives this call.
    const Attached attached{multi.get(), curl};
    // Declared last, so it is removed first and never wakes a handle that is gone. If a stop was
    // already requested, the callback runs at once.
    const std::stop_callback onStop(stop, [owner = multi.get()] { curl_multi_wakeup(owner); });
    const auto deadline = SteadyClock::now() + limits.overall;
    for (;;) {
        int running = 0;
        if (const auto performed = curl_multi_perform(multi.get(), &running); performed != CURLM_OK)
            throw multiFailure(performed);
        // A finished transfer is checked before a stop, so a transfer that completed is not
        // reported as cancelled.
        if (running == 0) break;
        if (stop.stop_requested()) throw cancelled();
        // Rounding up keeps a fraction of a millisecond from counting as overdue. A remaining 0.4
        // ms becomes 1 ms.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
        if (left.count() <= 0) throw overdue(limits.overall);
        // The wait is capped at pollSlice so that curl_multi_perform, and with it onProgress, runs
        // about once a second even when the sockets stay silent.
        const auto wait = std::min(left, pollSlice);
        if (const auto polled = curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(wait.count()), nullptr);
            polled != CURLM_OK)
            throw multiFailure(polled);
    }
    int queued = 0;
    // Reads the result of this handle from its completion message.
    while (const CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl) return message->data.result;
    }
    return CURLE_OK;
}

}  // namespace

bool Http::isUsableUrl(std::string_view url) {
    initializeOnce();
    // A NUL would cut the c_str() copy short, so the address parsed would differ from the one
    // given.
    if (url.find('\0') != std::string_view::npos) return false;
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
    // With no flags, libcurl rejects an address that has no scheme, so relative addresses fail
    // here.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) return false;
    char* scheme = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return false;
    const std::string text = scheme;
    curl_free(scheme);
    return text == "http" || text == "https";
}

HttpResponse Http::send(const HttpRequest& request, const HttpLimits& limits, std::stop_token stop) {
    if (!isUsableUrl(request.url)) throw badUrl();
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, &curl_slist_free_all);
    auto append = [&](const std::string& line) {
        // The list keeps its head; only the first line makes one.
        curl_slist* head = curl_slist_append(headers.get(), line.c_str());
        if (!head) throw std::bad_alloc();
        if (!headers) headers.reset(head);
    };
    for (const auto& [name, value] : request.headers) {
        // A colon in the name would make the line read as a different header name followed by a
        // value.
        if (unsafeInHeader(name) || unsafeInHeader(value) || name.find(':') != std::string::npos) {
            throw HttpError(HttpError::Code::invalidHeader,
                            "A header holds a line break or a NUL byte and cannot be sent.");
        }
        append(name + ": " + value);
    }
    // A body is sent at once: waiting for the server's go-ahead costs a round trip, or a
    // second with servers that never give it.
    append("Expect:");

    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
    if (!handle) throw HttpError(HttpError::Code::failed, "The request failed: no transfer could be made.");
    CURL* curl = handle.get();
    // The callbacks point at this record, which lives on the stack until perform() returns.
    Transfer transfer{limits, {}};
    // Zeroed so that `detail` reads as empty when libcurl writes no message.
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // The address was already checked; this limits libcurl to http and https for the whole
    // transfer as well.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which do not mix with other threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // libcurl calls the progress callback only while progress reporting is on.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    if (request.method == HttpRequest::Method::post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The length is given explicitly, so a body holding NUL bytes is sent whole. libcurl reads
        // request.body in place during perform().
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    // A stop requested before the start ends the call without connecting. The stop callback in
    // perform() covers later stops.
    if (stop.stop_requested()) throw cancelled();
    const CURLcode code = perform(curl, limits, stop);
    if (code != CURLE_OK) fail(code, transfer, limits, detail);
    long status = 0;
    // The status of the last answer received, or 0 when none came.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return {status, std::move(transfer.body)};
}

}  // namespace tavlen
