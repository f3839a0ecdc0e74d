#include "summary/output/markup_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "summary/output/safe_text.h"

namespace nestanova::summary {
namespace {

/// Appends `text` escaped to `out`. Runs of printable ASCII other than
/// & < > " (coordinates, numbers, most labels) are copied whole; anything
/// else is taken one character at a time.
void appendEscaped(std::string& out, std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t plain = i;
    while (plain < text.size()) {
      const auto byte = static_cast<unsigned char>(text[plain]);
      if (byte < 0x20 || byte >= 0x80 || byte == '&' || byte == '<' || byte == '>' || byte == '"') break;
      ++plain;
    }
    out.append(text.substr(i, plain - i));
    if (plain == text.size()) break;
    const char c = text[plain];
    size_t taken = 1;
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else {
      const size_t length = utf8SequenceLength(text.substr(plain));
      taken = length == 0 ? 1 : length;
      appendXmlCharacters(out, text.substr(plain, taken));
    }
    i = plain + taken;
  }
}

}  // namespace

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendEscaped(out, text);
  return out;
}

std::string coordinate(double value) {
  double tenths = std::round(value * 10.0);
  if (tenths == 0.0) tenths = 0.0;  // no "-0"
  // Below 10^15 tenths every value is a whole number that a 64-bit integer
  // holds exactly, and the nearest double to tenths / 10 has those digits
  // with one decimal, so they are written straight from the integer (the
  // charts write millions of coordinates). NaN, infinities and larger
  // values take the general conversion.
  if (std::fabs(tenths) < 1e15) {
    const auto whole = static_cast<int64_t>(tenths);
    const uint64_t magnitude = whole < 0 ? static_cast<uint64_t>(-whole) : static_cast<uint64_t>(whole);
    char buffer[24];
    char* end = buffer;
    if (whole < 0) *end++ = '-';
    end = std::to_chars(end, buffer + sizeof buffer, magnitude / 10).ptr;
    if (const auto decimal = static_cast<char>(magnitude % 10); decimal != 0) {
      *end++ = '.';
      *end++ = static_cast<char>('0' + decimal);
    }
    return std::string(buffer, end);
  }
  char buffer[400];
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
    out_ += "=\"";
    appendEscaped(out_, a.value);
    out_ += '"';
  }
}

void MarkupWriter::spill() {
  constexpr size_t PartSize = 1 << 20;
  if (sink_ && out_.size() >= PartSize) {
    sink_(out_);
    out_.clear();
  }
}

void MarkupWriter::open(std::string_view tag, std::initializer_list<Attribute> attributes) {
  startTag(tag, attributes);
  out_ += ">\n";
  openTags_.emplace_back(tag);
  spill();
}

void MarkupWriter::empty(std::string_view tag, std::initializer_list<Attribute> attributes) {
  startTag(tag, attributes);
  out_ += "/>\n";
  spill();
}

void MarkupWriter::leaf(std::string_view tag, std::initializer_list<Attribute> attributes, std::string_view text) {
  startTag(tag, attributes);
  out_ += '>';
  appendEscaped(out_, text);
  out_ += "</";
  out_ += tag;
  out_ += '>';
  spill();
}

void MarkupWriter::text(std::string_view text) {
  appendEscaped(out_, text);
  spill();
}

void MarkupWriter::markup(std::string_view wellFormed) {
  out_ += wellFormed;
  spill();
}

void MarkupWriter::close() {
  if (openTags_.empty()) return;  // nothing open: a chart never closes more than it opened
  out_ += "</" + openTags_.back() + ">\n";
  openTags_.pop_back();
  spill();
}

std::string MarkupWriter::finish() {
  while (!openTags_.empty()) close();
  if (!sink_) return std::move(out_);
  if (!out_.empty()) sink_(out_);
  out_.clear();
  return {};
}

}  // namespace nestanova::summary
