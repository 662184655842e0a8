#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavlen {

// The one parse of JSON that tavlen did not write itself in this run: requests, peers'
// answers, and files that a user or another program can change.
//
// Nesting deeper than the limit is refused during the parse, before any deep value is
// built: copying, printing or converting a value recurses once per level, so a deep one
// would exhaust the stack. Every member is inserted in amortised constant (ordered
// objects) or logarithmic time, so the parse takes time proportional to the text's
// length. Nothing but white space may follow the value; a NUL byte, which nlohmann's lexer
// takes for the end of the text, counts as a trailing byte too. Of two members with one
// key the later value counts, in the earlier one's place.
class BoundedJson {
public:
    // Deeper than any request, answer or file of ours; shallow enough that recursing once
    // per level is safe on every thread.
    static constexpr std::size_t depthLimit = 256;

    enum class Failure {
        notJson,        // not one JSON value (includes text that is not UTF-8)
        tooDeep,        // arrays and objects nested deeper than the limit
        trailingBytes,  // one JSON value, followed by more than white space
    };

    template <class Value>
    class Result {
    public:
        static Result success(Value value) { return Result(std::move(value), Failure::notJson, {}); }
        static Result failed(Failure failure, std::string message) { return Result({}, failure, std::move(message)); }

        bool ok() const { return value_.has_value(); }
        explicit operator bool() const { return ok(); }
        // The value; only when ok().
        Value& value() { return *value_; }
        const Value& value() const { return *value_; }
        // Why the text was refused; only when not ok().
        Failure failure() const { return failure_; }
        // The failure as UTF-8 text for a log or an error message, naming where the parser
        // stopped when the text is no JSON.
        const std::string& message() const { return message_; }

    private:
        Result(std::optional<Value> value, Failure failure, std::string message)
            : value_(std::move(value)), failure_(failure), message_(std::move(message)) {}

        std::optional<Value> value_;
        Failure failure_;
        std::string message_;
    };

    // Defined for nlohmann::json (parse into this where member order does not reach the
    // output) and nlohmann::ordered_json.
    template <class Value>
    static Result<Value> parse(std::string_view text, std::size_t maxDepth = depthLimit);
};

}  // namespace tavlen
