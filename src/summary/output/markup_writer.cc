#include "summary/output/markup_writer.h"

#include <charconv>
#include <cmath>

namespace nestanova::summary {
namespace {

constexpr std::string_view Replacement = "\xef\xbf\xbd";  // U+FFFD

/// The length of the well-formed UTF-8 sequence at the start of `text`, or
/// 0 when it is not one (overlong forms, surrogates and values beyond
/// U+10FFFF included).
size_t sequenceLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead == 0xE0) length = 3, low = 0xA0;
  else if (lead == 0xED) length = 3, high = 0x9F;
  else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
  else if (lead == 0xF0) length = 4, low = 0x90;
  else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
  else if (lead == 0xF4) length = 4, high = 0x8F;
  else return 0;
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

}  // namespace

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const size_t length = sequenceLength(text);
    const char c = text.front();
    const auto byte = static_cast<unsigned char>(c);
    if (length == 0) {
      out += Replacement;
      text.remove_prefix(1);
      continue;
    }
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') out += Replacement;
    else out += text.substr(0, length);
    text.remove_prefix(length);
  }
  return out;
}

std::string coordinate(double value) {
  double tenths = std::round(value * 10.0);
  if (tenths == 0.0) tenths = 0.0;  // no "-0"
  char buffer[40];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, tenths / 10.0, std::chars_format::fixed, 1);
  std::string text(buffer, end.ptr);
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  return text;
}

void MarkupWriter::startTag(std::string_view tag, std::initializer_list<Attribute> attributes) {
  out_ += '<';
  out_ += tag;
  for (const Attribute& a : attributes) {
    out_ += ' ';
    out_ += a.name;
    out_ += "=\"" + escaped(a.value) + "\"";
  }
}

void MarkupWriter::open(std::string_view tag, std::initializer_list<Attribute> attributes) {
  startTag(tag, attributes);
  out_ += ">\n";
  openTags_.emplace_back(tag);
}

void MarkupWriter::empty(std::string_view tag, std::initializer_list<Attribute> attributes) {
  startTag(tag, attributes);
  out_ += "/>\n";
}

void MarkupWriter::leaf(std::string_view tag, std::initializer_list<Attribute> attributes, std::string_view text) {
  startTag(tag, attributes);
  out_ += '>' + escaped(text) + "</";
  out_ += tag;
  out_ += '>';
}

void MarkupWriter::text(std::string_view text) { out_ += escaped(text); }

void MarkupWriter::markup(std::string_view wellFormed) { out_ += wellFormed; }

void MarkupWriter::close() {
  if (openTags_.empty()) return;  // nothing open: a chart never closes more than it opened
  out_ += "</" + openTags_.back() + ">\n";
  openTags_.pop_back();
}

std::string MarkupWriter::finish() {
  while (!openTags_.empty()) close();
  return std::move(out_);
}

}  // namespace nestanova::summary
