#include "base/BoundedJson.h"

#include "base/Utf8.h"

#include <iterator>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace tavlen {
namespace {

// Of members with one key, the first keeps its place and takes the last one's value; the
// others are removed. Keys are only read while the index exists, values only moved.
template <class Member>
void mergeRepeatedKeys(std::vector<Member>& members) {
    if (members.size() < 2) return;
    std::unordered_map<std::string_view, std::size_t> firstIndex;
    firstIndex.reserve(members.size());
    std::vector<bool> repeated(members.size(), false);
    bool any = false;
    for (std::size_t index = 0; index < members.size(); ++index) {
        const auto [found, inserted] = firstIndex.try_emplace(members[index].first, index);
        if (inserted) continue;
        members[found->second].second = std::move(members[index].second);
        repeated[index] = true;
        any = true;
    }
    if (!any) return;
    firstIndex.clear();
    std::size_t kept = 0;
    for (std::size_t index = 0; index < members.size(); ++index) {
        if (repeated[index]) continue;
        if (kept != index) members[kept] = std::move(members[index]);
        ++kept;
    }
    members.resize(kept);
}

// Builds the value from nlohmann's SAX events. The open arrays and objects are frames on
// a stack no deeper than the limit; their members are gathered in vectors and moved into
// the value when it closes, so no value is ever copied and an ordered object never scans
// its keys on insert.
template <class Value>
class BoundedBuilder {
public:
    using String = typename Value::string_t;
    using Member = std::pair<String, Value>;

    explicit BoundedBuilder(std::size_t maxDepth) : maxDepth_(maxDepth) {}

    bool null() { return add(Value(nullptr)); }
    bool boolean(bool value) { return add(Value(value)); }
    bool number_integer(typename Value::number_integer_t value) { return add(Value(value)); }
    bool number_unsigned(typename Value::number_unsigned_t value) { return add(Value(value)); }
    bool number_float(typename Value::number_float_t value, const String&) { return add(Value(value)); }
    bool string(String& value) { return add(Value(std::move(value))); }
    bool binary(typename Value::binary_t& value) { return add(Value::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(true); }
    bool key(String& key) {
        frames_.back().key = std::move(key);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string&, const typename Value::exception& error) {
        error_ = error.what();
        return false;
    }

    bool tooDeep() const { return tooDeep_; }
    // A whole value was read: an error after it is about what follows.
    bool complete() const { return root_.has_value(); }
    const std::string& error() const { return error_; }
    Value take() { return std::move(*root_); }

private:
    struct Frame {
        bool object = false;
        typename Value::array_t elements;
        std::vector<Member> members;
        String key;
    };

    bool open(bool object) {
        if (frames_.size() >= maxDepth_) {
            tooDeep_ = true;
            return false;
        }
        frames_.emplace_back().object = object;
        return true;
    }

    bool close() {
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        return add(frame.object ? objectOf(std::move(frame.members)) : arrayOf(std::move(frame.elements)));
    }

    bool add(Value&& value) {
        if (frames_.empty()) {
            root_ = std::move(value);
            return true;
        }
        auto& top = frames_.back();
        if (top.object) {
            top.members.emplace_back(std::move(top.key), std::move(value));
        } else {
            top.elements.push_back(std::move(value));
        }
        return true;
    }

    static Value arrayOf(typename Value::array_t&& elements) {
        Value array = Value::array();
        array.template get_ref<typename Value::array_t&>() = std::move(elements);
        return array;
    }

    static Value objectOf(std::vector<Member>&& members) {
        using Object = typename Value::object_t;
        Value object = Value::object();
        auto& target = object.template get_ref<Object&>();
        if constexpr (std::is_same_v<Value, nlohmann::ordered_json>) {
            mergeRepeatedKeys(members);
            target = Object(std::make_move_iterator(members.begin()), std::make_move_iterator(members.end()));
        } else {
            for (auto& [key, value] : members) target.insert_or_assign(std::move(key), std::move(value));
        }
        return object;
    }

    std::size_t maxDepth_;
    std::vector<Frame> frames_;
    std::optional<Value> root_;
    bool tooDeep_ = false;
    std::string error_;
};

}  // namespace

template <class Value>
BoundedJson::Result<Value> BoundedJson::parse(std::string_view text, std::size_t maxDepth) {
    BoundedBuilder<Value> builder(maxDepth);
    const bool parsed = Value::sax_parse(text.begin(), text.end(), &builder);
    if (builder.tooDeep()) {
        return Result<Value>::failed(Failure::tooDeep, "nested deeper than " + std::to_string(maxDepth) + " levels");
    }
    // The lexer ends the text at a NUL byte; one can only stand after a whole value, since
    // a string or a token holding one is refused.
    const bool cutShort = parsed && text.find('\0') != std::string_view::npos;
    if (cutShort || (!parsed && builder.complete())) {
        return Result<Value>::failed(Failure::trailingBytes, "more than white space after the JSON value");
    }
    if (!parsed) return Result<Value>::failed(Failure::notJson, "not valid JSON: " + Utf8::makeValid(builder.error()));
    return Result<Value>::success(builder.take());
}

template BoundedJson::Result<nlohmann::json> BoundedJson::parse<nlohmann::json>(std::string_view, std::size_t);
template BoundedJson::Result<nlohmann::ordered_json> BoundedJson::parse<nlohmann::ordered_json>(std::string_view,
                                                                                                  std::size_t);

}  // namespace tavlen
