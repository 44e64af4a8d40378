/*
 * Checks the exact text JsonWriter builds from a chain of calls. The first test mixes every kind
 * of value, nested objects and arrays, raw text and empty containers. The second checks how string
 * contents are escaped.
 */
#include "common/text/Json.h"

#include <gtest/gtest.h>

using namespace quelvane::text;

namespace {

// Commas between members and elements, at every depth, and none after the last or in an empty one.
TEST(JsonWriter, PutsCommasAndColonsWhereTheyBelong)
{
    JsonWriter json;
    json.beginObject();
    json.key("text").string("a");
    // stringOrNull writes an empty string as null, as the expected text shows.
    json.key("none").stringOrNull("");
    json.key("count").number(-12);
    json.key("ok").boolean(false);
    json.key("empty").strings({});
    json.key("list").strings({"x", "y"});
    json.key("rows").beginArray();
    json.beginObject().key("n").number(1).endObject();
    json.raw(R"({"given":true})");
    json.null();
    json.beginArray().endArray();
    json.endArray();
    json.key("after").beginObject().endObject();
    json.endObject();
    EXPECT_EQ(json.text(),
              R"({"text":"a","none":null,"count":-12,"ok":false,"empty":[],"list":["x","y"],)"
              R"("rows":[{"n":1},{"given":true},null,[]],"after":{}})");
}

TEST(JsonWriter, EscapesWhatAStringMayHoldAndKeepsUtf8)
{
    JsonWriter json;
    json.beginArray().string("\"\\\n\r\t\x01\x1f\x7f").string("Física «1º»").endArray();
    EXPECT_EQ(json.text(), R"(["\"\\\n\r\t\u0001\u001f\u007f","Física «1º»"])");
}

} // namespace
