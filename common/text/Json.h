#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quelvane::text {

// A JSON string literal of UTF-8 text: quotes, backslashes and control characters escaped.
std::string jsonString(std::string_view utf8);

// As jsonString, but null for an empty text: scripts then tell "none" from a value.
std::string jsonStringOrNull(std::string_view utf8);

// Writes one JSON value compactly (no blanks), members in the order they are written. The writer
// puts the commas and the colons; the caller says where each object and array begins and ends.
class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();

    // The name of the object's next member; its value follows.
    JsonWriter& key(std::string_view name);

    JsonWriter& string(std::string_view utf8);
    JsonWriter& stringOrNull(std::string_view utf8);
    JsonWriter& strings(const std::vector<std::string>& utf8); // an array of them
    JsonWriter& number(std::int64_t value);
    JsonWriter& boolean(bool value);
    JsonWriter& null();
    // A value that is JSON already, such as another writer's text.
    JsonWriter& raw(std::string_view json);

    const std::string& text() const { return out_; }

private:
    JsonWriter& begin(char bracket);
    JsonWriter& end(char bracket);
    void beforeValue();

    std::string out_;
    // For each object and array still open: whether something has been written in it.
    std::vector<bool> filled_;
    bool afterKey_ = false;
};

} // namespace quelvane::text
