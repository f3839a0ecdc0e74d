// JSON written as nestanova-summary lays it out: an object or array either
// on lines of its own, indented by two blanks a level, or inline on one
// line; strings escaped, numbers as the caller's exact text.
//   JsonWriter json;
//   json.beginObject(JsonWriter::lines);
//   json.key("design"); json.beginObject(JsonWriter::inline_);
//   json.key("sites"); json.number("12"); json.endObject();
//   json.key("notes"); json.strings({"a"});
//   json.endObject();
//   json.finish()  ->  "{\n  \"design\": {\"sites\": 12},\n  \"notes\": [\"a\"]\n}\n"
// An empty object or array is {} or [] in either layout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "summary/input/data_set.h"

namespace nestanova::summary {

/// A JSON string: "a\"b" for a"b; control characters as \u00XX; a byte
/// that is not UTF-8 as U+FFFD, counted by the Utf8RepairCount of the thread.
///   "Zn\xff" -> "\"Zn\xef\xbf\xbd\""    "a\x1b" -> "\"a\\u001b\""
std::string jsonString(std::string_view text);

class JsonWriter {
 public:
  enum Layout { lines, inline_ };

  void beginObject(Layout layout);
  void endObject();
  void beginArray(Layout layout);
  void endArray();
  /// The key of the next member of the object open now.
  void key(std::string_view name);

  /// A number, written as `text` (the caller's exact digits).
  void number(std::string_view text);
  void string(std::string_view text);
  void boolean(bool value);
  void null();
  /// An inline array of strings.
  void strings(const std::vector<std::string>& texts);
  void labels(const SiteLabelList& texts);

  /// The document, ended by a line feed.
  std::string finish();

 private:
  struct Open {
    Layout layout;
    bool object;
    int members = 0;
  };
  /// What goes before a value or the start of a container: the separator,
  /// the line and indent of a lines layout, the pending key.
  void startValue();
  void end(char bracket);

  std::string out_;
  std::vector<Open> open_;
  std::string key_;
};

}  // namespace nestanova::summary
