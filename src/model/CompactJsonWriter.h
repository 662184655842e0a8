#pragma once

#include "base/Date.h"
#include "base/Uuid.h"
#include "model/JsonFields.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tavlen {

// Writes JSON straight into a string, byte for byte what JsonText::compact gives for the
// same value, without building the value first: for records written often and whole (the
// task files). The caller writes a well-formed sequence (a key before each member value);
// the writer only places the commas.
class CompactJsonWriter {
public:
    explicit CompactJsonWriter(std::string& out) : out_(out) {}

    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void key(std::string_view name);

    void value(std::string_view text);
    void value(const Uuid& id);
    void value(std::int64_t number);
    // Throws JsonError naming `what` for a number JSON cannot hold (NaN, infinity).
    void value(double number, std::string_view what);
    void value(Date date, std::string_view what) { value(date.secondsSinceReferenceDate(), what); }

    // A member of the object being written; an absent optional writes nothing. `T` is
    // one of the value types above or an optional of one.
    template <class T>
    void member(std::string_view name, const T& fieldValue) {
        if constexpr (IsOptional<T>::value) {
            if (fieldValue) member(name, *fieldValue);
        } else {
            key(name);
            if constexpr (std::is_same_v<T, double> || std::is_same_v<T, Date>) {
                value(fieldValue, name);
            } else {
                value(fieldValue);
            }
        }
    }

private:
    void separate() {
        if (needsComma_) out_.push_back(',');
        needsComma_ = false;
    }
    void open(char bracket) {
        separate();
        out_.push_back(bracket);
    }
    void close(char bracket) {
        out_.push_back(bracket);
        needsComma_ = true;
    }

    std::string& out_;
    bool needsComma_ = false;
};

}  // namespace tavlen
