#pragma once

#include "model/JsonFields.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlen {

// Lists and nested records inside the records' JSON forms: records through their toJson
// and fromJson, texts as strings. A present empty list is an empty array; an absent one no
// key at all.
class JsonLists {
public:
    // The member under `key`, which must be there and not null; throws JsonError otherwise.
    static const Json& required(const Json& object, std::string_view key) {
        const Json& found = JsonFields::member(object, key);
        if (found.is_null()) throw JsonError("key \"" + std::string(key) + "\" is missing");
        return found;
    }

    template <class T>
    static Json array(const std::vector<T>& values) {
        Json json = Json::array();
        for (const auto& value : values) {
            if constexpr (std::is_same_v<T, std::string>) {
                json.push_back(value);
            } else {
                json.push_back(value.toJson());
            }
        }
        return json;
    }

    template <class T>
    static void writeOptionalArray(Json& object, const char* key, const std::optional<std::vector<T>>& values) {
        if (values) object[key] = array(*values);
    }

    // Missing or null gives none; anything but an array of readable elements throws JsonError.
    template <class T>
    static std::optional<std::vector<T>> optionalArray(const Json& object, std::string_view key) {
        const Json& found = JsonFields::member(object, key);
        if (found.is_null()) return std::nullopt;
        if (!found.is_array()) {
            throw JsonError("\"" + std::string(key) + "\": expected an array, found " + found.type_name());
        }
        std::vector<T> values;
        values.reserve(found.size());
        for (const auto& element : found) {
            if constexpr (std::is_same_v<T, std::string>) {
                values.push_back(JsonFields::value<std::string>(element, key));
            } else {
                values.push_back(T::fromJson(element));
            }
        }
        return values;
    }
};

}  // namespace tavlen
