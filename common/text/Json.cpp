/*
 * Builds JSON text. jsonString escapes UTF-8 into a quoted literal, and JsonWriter appends values
 * to one string, keeping a stack of open containers so that each value gets a comma or none. Every
 * writing call goes through beforeValue except the closing ones, which only pop the stack, so the
 * caller must pair each begin with its end.
 */
#include "common/text/Json.h"

#include <cstdio>

namespace quelvane::text {

std::string jsonString(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::string jsonStringOrNull(std::string_view utf8)
{
    return utf8.empty() ? std::string("null") : jsonString(utf8);
}

JsonWriter& JsonWriter::beginObject()
{
    return begin('{');
}

JsonWriter& JsonWriter::endObject()
{
    return end('}');
}

JsonWriter& JsonWriter::beginArray()
{
    return begin('[');
}

JsonWriter& JsonWriter::endArray()
{
    return end(']');
}

JsonWriter& JsonWriter::key(std::string_view name)
{
    beforeValue();
    out_ += jsonString(name);
    out_ += ':';
    // The flag makes the next value skip the comma check, so the member reads "name":value.
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view utf8)
{
    return raw(jsonString(utf8));
}

JsonWriter& JsonWriter::stringOrNull(std::string_view utf8)
{
    return raw(jsonStringOrNull(utf8));
}

// The array counts as one value of the enclosing container: beginArray takes any comma, and the
// strings inside start their own filled_ entry.
JsonWriter& JsonWriter::strings(const std::vector<std::string>& utf8)
{
    beginArray();
    for (const std::string& value : utf8)
        string(value);
    return endArray();
}

JsonWriter& JsonWriter::number(std::int64_t value)
{
    return raw(std::to_string(value));
}

JsonWriter& JsonWriter::boolean(bool value)
{
    return raw(value ? "true" : "false");
}

JsonWriter& JsonWriter::null()
{
    return raw("null");
}

JsonWriter& JsonWriter::raw(std::string_view json)
{
    beforeValue();
    out_ += json;
    return *this;
}

JsonWriter& JsonWriter::begin(char bracket)
{
    beforeValue();
    out_ += bracket;
    filled_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::end(char bracket)
{
    // Closing writes no comma and pops only this container's flag, so the enclosing container
    // keeps its own filled state.
    filled_.pop_back();
    out_ += bracket;
    return *this;
}

void JsonWriter::beforeValue()
{
    // A member's value follows its key directly; anything else in an object or array after the
    // first thing written there follows a comma.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!filled_.empty()) {
        if (filled_.back())
            out_ += ',';
        filled_.back() = true;
    }
}

} // namespace quelvane::text
