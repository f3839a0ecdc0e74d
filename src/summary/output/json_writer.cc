/*
 * Builds JSON front to back in one string, with a stack of the open containers deciding what goes
 * between values. Each value or container start passes through startValue, which writes separator,
 * indent and pending key and counts the member in its parent; end pops the stack. Inside an
 * object, key must come before each value, which uses it up.
 */
#include "summary/output/json_writer.h"

#include <cstdio>

#include "summary/output/safe_text.h"

namespace nestanova::summary {

std::string jsonString(std::string_view text) {
  // Valid UTF-8 first (a label or a file name may hold any bytes), then the
  // escapes, which concern ASCII only and so never split a character.
  std::string repaired;
  appendRepairedUtf8(repaired, text);
  std::string out = "\"";
  out.reserve(repaired.size() + 2);
  for (const char c : repaired) {
    // Unsigned, since where char is signed the bytes of a multi-byte character would be negative
    // and pass as control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void JsonWriter::startValue() {
  if (!open_.empty()) {
    Open& parent = open_.back();
    if (parent.layout == lines) {
      out_ += parent.members > 0 ? ",\n" : "\n";
      // The parent is itself on the stack, so members of the outermost container get two blanks.
      out_ += std::string(2 * open_.size(), ' ');
    } else if (parent.members > 0) {
      out_ += ", ";
    }
    ++parent.members;
    if (parent.object) out_ += jsonString(key_) + ": ";
  }
  key_.clear();
}

void JsonWriter::beginObject(Layout layout) {
  startValue();
  out_ += '{';
  open_.push_back({layout, true});
}

void JsonWriter::beginArray(Layout layout) {
  startValue();
  out_ += '[';
  open_.push_back({layout, false});
}

void JsonWriter::end(char bracket) {
  // Needs an open container. Popping before the indent lines the bracket up with the container's
  // own line: closing the second level writes two blanks.
  const Open done = open_.back();
  open_.pop_back();
  if (done.layout == lines && done.members > 0) out_ += "\n" + std::string(2 * open_.size(), ' ');
  out_ += bracket;
}

void JsonWriter::endObject() { end('}'); }
void JsonWriter::endArray() { end(']'); }

void JsonWriter::key(std::string_view name) { key_ = std::string(name); }

void JsonWriter::number(std::string_view text) {
  startValue();
  out_ += text;
}

void JsonWriter::string(std::string_view text) {
  startValue();
  out_ += jsonString(text);
}

void JsonWriter::boolean(bool value) {
  startValue();
  out_ += value ? "true" : "false";
}

void JsonWriter::null() {
  startValue();
  out_ += "null";
}

void JsonWriter::strings(const std::vector<std::string>& texts) {
  beginArray(inline_);
  for (const std::string& text : texts) string(text);
  endArray();
}

void JsonWriter::labels(const SiteLabelList& texts) {
  beginArray(inline_);
  for (const std::string_view text : texts) string(text);
  endArray();
}

// Closes what is still open, innermost first, then moves the text out, which ends the writer's
// use.
std::string JsonWriter::finish() {
  while (!open_.empty()) end(open_.back().object ? '}' : ']');
  return std::move(out_) + "\n";
}

}  // namespace nestanova::summary
