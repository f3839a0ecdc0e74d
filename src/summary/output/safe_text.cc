/*
 * Turns arbitrary bytes into text that a given output can carry. The UTF-8 repair, the XML filter
 * and the terminal escaping share one pattern: utf8SequenceLength measures the sequence at the
 * front, its bytes are copied or replaced, and that prefix is removed. A length of 0 consumes one
 * byte, so the loops advance on malformed input too. The repair also reports to a per-thread
 * counter, which Utf8RepairCount objects install and restore like a stack. The spreadsheet guard
 * stands apart: it tests the first character and the number syntax, not the encoding.
 */
#include "summary/output/safe_text.h"

#include <cstdio>

namespace nestanova::summary {
namespace {

// The innermost living counter of this thread, not owned; null while nobody counts.
thread_local Utf8RepairCount* currentRepairCount = nullptr;

// The cast matters where char is signed: a byte such as 0xCE would otherwise be negative and pass
// for ASCII in the tests against 0x80.
unsigned char byteAt(std::string_view text, size_t i) { return static_cast<unsigned char>(text[i]); }

/// The character of the well-formed sequence of `length` bytes at the
/// start of `text`.
char32_t decoded(std::string_view text, size_t length) {
  if (length == 1) return byteAt(text, 0);
  const unsigned char leadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  // `length` must be what utf8SequenceLength returned, and not 0. For "\xce\xbc" the lead gives
  // 0xCE & 0x1F = 0x0E, and (0x0E << 6) | 0x3C = U+03BC.
  char32_t c = byteAt(text, 0) & leadBits[length];
  for (size_t i = 1; i < length; ++i) c = (c << 6) | (byteAt(text, i) & 0x3F);
  return c;
}

void appendHexEscape(std::string& out, unsigned char byte) {
  char escape[5];
  std::snprintf(escape, sizeof escape, "\\x%02X", byte);
  out += escape;
}

/// Whether `text` is a number as the program writes one: an optional minus,
/// digits with an optional point and fraction, an optional exponent.
bool isWrittenNumber(std::string_view text) {
  size_t i = 0;
  const auto digits = [&] {
    const size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > start;
  };
  if (i < text.size() && text[i] == '-') ++i;
  if (!digits()) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return false;
  }
  // Anything left over disqualifies the text, so "-3.5+A1" is no number although it begins with
  // one.
  return i == text.size();
}

}  // namespace

size_t utf8SequenceLength(std::string_view text) {
  const unsigned char lead = byteAt(text, 0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead == 0xE0) length = 3, low = 0xA0;   // no overlong form
  else if (lead == 0xED) length = 3, high = 0x9F;  // no surrogate
  else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
  else if (lead == 0xF0) length = 4, low = 0x90;   // no overlong form
  else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
  else if (lead == 0xF4) length = 4, high = 0x8F;  // nothing beyond U+10FFFF
  else return 0;
  // The size is tested first, so that no byte past a cut sequence is read. Only the second byte
  // has a narrowed range: "\xe0\x80" fails here because 0x80 < 0xA0.
  if (text.size() < length || byteAt(text, 1) < low || byteAt(text, 1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (byteAt(text, i) < 0x80 || byteAt(text, i) > 0xBF) return 0;
  return length;
}

size_t appendRepairedUtf8(std::string& out, std::string_view text) {
  size_t replaced = 0;
  while (!text.empty()) {
    // Runs of ASCII, the usual case, are copied whole.
    size_t ascii = 0;
    while (ascii < text.size() && byteAt(text, ascii) < 0x80) ++ascii;
    out.append(text.substr(0, ascii));
    text.remove_prefix(ascii);
    if (text.empty()) break;
    const size_t length = utf8SequenceLength(text);
    if (length == 0) {
      out += ReplacementCharacter;
      ++replaced;
      // Only the one byte is dropped, not the length its lead promised, so a valid character right
      // after a cut sequence survives.
      text.remove_prefix(1);
    } else {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  if (currentRepairCount) currentRepairCount->bytes_ += replaced;
  return replaced;
}

// The outer counter is saved before the pointer is overwritten. Counters must end on their own
// thread in reverse order of creation, or the destructor restores the wrong one.
Utf8RepairCount::Utf8RepairCount() : outer_(currentRepairCount) { currentRepairCount = this; }

Utf8RepairCount::~Utf8RepairCount() { currentRepairCount = outer_; }

bool isXmlCharacter(char32_t c) {
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
  return c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

void appendXmlCharacters(std::string& out, std::string_view text) {
  while (!text.empty()) {
    const size_t length = utf8SequenceLength(text);
    if (length == 0 || !isXmlCharacter(decoded(text, length))) {
      out += ReplacementCharacter;
      // A well-formed but forbidden character goes as a whole and leaves one replacement, not one
      // per byte.
      text.remove_prefix(length == 0 ? 1 : length);
    } else {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
}

std::string terminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const size_t length = utf8SequenceLength(text);
    const char32_t c = length == 0 ? 0 : decoded(text, length);
    const bool control = length == 0 || (c < 0x20 && c != '\n') || (c >= 0x7F && c <= 0x9F);
    const size_t taken = length == 0 ? 1 : length;
    if (control) {
      for (size_t i = 0; i < taken; ++i) appendHexEscape(out, byteAt(text, i));
    } else {
      out.append(text.substr(0, taken));
    }
    text.remove_prefix(taken);
  }
  return out;
}

std::string spreadsheetCell(std::string_view text) {
  if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos ||
      isWrittenNumber(text))
    return std::string(text);
  std::string cell;
  cell.reserve(text.size() + 1);
  cell += '\'';
  cell += text;
  return cell;
}

}  // namespace nestanova::summary
