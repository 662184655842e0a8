#pragma once

#include "model/BreakType.h"
#include "model/Json.h"

#include <cstdint>
#include <variant>

namespace tavlen {

// The kind of a work session: a focus period counted by the timer, or free-form work.
class SessionType {
public:
    struct Pomodoro {
        std::int64_t focusMinutes = 0;  // the minutes of focus the record counts
        BreakType breakType = BreakType::shortBreak;  // the break that ended the focus period
        bool operator==(const Pomodoro&) const = default;
    };
    struct FreeForm {
        bool operator==(const FreeForm&) const = default;
    };

    SessionType() = default;  // free-form
    SessionType(Pomodoro pomodoro) : value_(pomodoro) {}  // implicit: each case is a session type
    SessionType(FreeForm freeForm) : value_(freeForm) {}  // implicit

    static SessionType pomodoro(std::int64_t focusMinutes, BreakType breakType) {
        return SessionType(Pomodoro{focusMinutes, breakType});
    }
    static SessionType freeForm() { return SessionType(FreeForm{}); }

    bool isPomodoro() const { return std::holds_alternative<Pomodoro>(value_); }
    bool isFreeForm() const { return std::holds_alternative<FreeForm>(value_); }
    // The pomodoro data, or null for a free-form session.
    const Pomodoro* asPomodoro() const { return std::get_if<Pomodoro>(&value_); }
    const std::variant<FreeForm, Pomodoro>& value() const { return value_; }

    bool operator==(const SessionType&) const = default;

    // {"pomodoro":{"focusMinutes":25,"breakType":"short"}} or {"freeForm":{}}.
    Json toJson() const;
    // Exactly one of the keys "pomodoro" and "freeForm" counts; other keys are ignored.
    // Throws JsonError otherwise, for none or both with "Invalid number of keys found,
    // expected one."
    static SessionType fromJson(const Json& json);

private:
    std::variant<FreeForm, Pomodoro> value_;
};

}  // namespace tavlen
