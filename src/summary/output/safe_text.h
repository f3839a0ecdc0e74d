// Text from a data file, a command line or a file name may hold any bytes.
// Before it reaches an output it is made safe for that output, so that every
// output reads as what it claims to be whatever the input held:
//   JSON:        valid UTF-8        "Zn\xff"       -> "Zn\uFFFD" (1 byte replaced)
//   XML markup:  XML characters     "a\x01\uFFFE"  -> "a\uFFFD\uFFFD"
//   a terminal:  no raw controls    "a\x1b[2Jb"    -> "a\\x1B[2Jb"
//   a CSV cell:  no formula         "=HYPERLINK(\"x\")" -> "'=HYPERLINK(\"x\")"
// (\uFFFD stands here for its three UTF-8 bytes EF BF BD.)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nestanova::summary {

/// The length of the well-formed UTF-8 sequence at the start of `text`, or 0
/// when it does not start with one (overlong forms, surrogates, values
/// beyond U+10FFFF and cut sequences included). `text` is not empty.
///   "a" -> 1    "\xce\xbc" -> 2    "\xef\xbf\xbe" -> 3    "\xc0\xaf" -> 0    "\xe2\x80" -> 0
size_t utf8SequenceLength(std::string_view text);

/// The UTF-8 bytes of U+FFFD, the replacement character.
inline constexpr std::string_view ReplacementCharacter = "\xef\xbf\xbd";

/// Appends `text` to `out` with every byte that is not part of a well-formed
/// UTF-8 sequence replaced by U+FFFD; returns how many bytes were replaced
/// and adds them to the Utf8RepairCount of this thread, if there is one.
///   "Zn\xff" -> "Zn\uFFFD", 1     "\xe2\x80" -> "\uFFFD\uFFFD", 2     "\xce\xbcg" -> "\xce\xbcg", 0
size_t appendRepairedUtf8(std::string& out, std::string_view text);

/// Counts, while it lives, every byte that appendRepairedUtf8 replaces on
/// this thread: a JSON document holds many strings, and the run warns once
/// with the count of all of them. Counts nest: an inner one counts alone.
class Utf8RepairCount {
 public:
  Utf8RepairCount();
  ~Utf8RepairCount();
  Utf8RepairCount(const Utf8RepairCount&) = delete;
  Utf8RepairCount& operator=(const Utf8RepairCount&) = delete;

  size_t bytes() const { return bytes_; }

 private:
  friend size_t appendRepairedUtf8(std::string& out, std::string_view text);
  size_t bytes_ = 0;
  Utf8RepairCount* outer_;
};

/// Whether XML 1.0 allows the character `c` in a document: tab, line feed,
/// carriage return, U+0020 to U+D7FF, U+E000 to U+FFFD, U+10000 to U+10FFFF.
bool isXmlCharacter(char32_t c);

/// Appends `text` to `out` with every byte that is not UTF-8 and every
/// character that XML does not allow replaced by U+FFFD, so that the result
/// parses as XML character data. Only the characters are filtered: & < > "
/// stay for the markup writer to escape.
///   "a\x01" "b" -> "a\uFFFDb"    "\xef\xbf\xbf" -> "\uFFFD"    "a\tb\r\n" -> "a\tb\r\n"
void appendXmlCharacters(std::string& out, std::string_view text);

/// `text` as a terminal shows it without being driven by it: a control
/// character (below U+0020 but the line feed, DEL, and U+0080 to U+009F) and
/// a byte that is not UTF-8 are written as \xHH of each of their bytes; the
/// line feed stays, and so does every other character.
///   "a\x1b[31mb" -> "a\\x1B[31mb"    "\a" -> "\\x07"    "\xc2\x9b" -> "\\xC2\\x9B"    "\xff" -> "\\xFF"
///   "Field 1\n" -> "Field 1\n"      "\xce\xbcg" -> "\xce\xbcg" (µg)
std::string terminalText(std::string_view text);

/// A CSV cell as a spreadsheet may open it: text that a spreadsheet would
/// take for a formula, because it begins with =, +, -, @, a tab or a
/// carriage return, gets a leading apostrophe; a number (as the program
/// writes one: "-3.5", "-1e+30") stays as it is, so that it still reads as
/// a number.
///   "=HYPERLINK(1)" -> "'=HYPERLINK(1)"    "@SUM(1+1)" -> "'@SUM(1+1)"    "-x" -> "'-x"
///   "-3.5" -> "-3.5"    "Cu" -> "Cu"    "" -> ""
std::string spreadsheetCell(std::string_view text);

}  // namespace nestanova::summary
