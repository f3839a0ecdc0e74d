// The JSON writer (json_writer.cc): the two layouts, nested, and empty
// containers; strings escaped.
#include <gtest/gtest.h>

#include "summary/output/json_writer.h"

namespace {

using nestanova::summary::JsonWriter;
using nestanova::summary::jsonString;

// Members of a lines container each take a line, indented two spaces per open lines container; an
// inline_ container keeps its contents on one line.
TEST(JsonWriter, LinesHoldInlineObjectsAndArrays) {
  JsonWriter json;
  json.beginObject(JsonWriter::lines);
  json.key("design");
  json.beginObject(JsonWriter::inline_);
  json.key("sites");
  // The number is passed as text and written unquoted, so "12" comes out as 12.
  json.number("12");
  json.key("log");
  json.beginObject(JsonWriter::inline_);
  json.key("F_U");
  json.null();
  json.endObject();
  json.endObject();
  json.key("empty");
  // Without elements, even the lines layout gives [] with no break inside.
  json.beginArray(JsonWriter::lines);
  json.endArray();
  json.key("rows");
  json.beginArray(JsonWriter::lines);
  for (const char* name : {"a", "b"}) {
    json.beginObject(JsonWriter::inline_);
    json.key("name");
    json.string(name);
    json.key("fit");
    json.boolean(name[0] == 'a');
    json.endObject();
  }
  json.endArray();
  json.key("notes");
  json.strings({});
  // The outermost object is still open here: finish closes it and ends the text with a newline.
  EXPECT_EQ(json.finish(),
            "{\n"
            "  \"design\": {\"sites\": 12, \"log\": {\"F_U\": null}},\n"
            "  \"empty\": [],\n"
            "  \"rows\": [\n"
            "    {\"name\": \"a\", \"fit\": true},\n"
            "    {\"name\": \"b\", \"fit\": false}\n"
            "  ],\n"
            "  \"notes\": []\n"
            "}\n");
}

TEST(JsonWriter, StringsAreEscaped) {
  const struct {
    std::string text, json;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"tab\there\nand\x01", "\"tab\\u0009here\\u000aand\\u0001\""},
      {"µg/100 g", "\"µg/100 g\""},
  };
  for (const auto& c : cases) EXPECT_EQ(jsonString(c.text), c.json) << c.text;
  JsonWriter json;
  json.beginObject(JsonWriter::inline_);
  // A raw quote in a key would end it early, so keys need escaping too.
  json.key("a\"b");
  json.string("x");
  json.endObject();
  EXPECT_EQ(json.finish(), "{\"a\\\"b\": \"x\"}\n");
}

}  // namespace
