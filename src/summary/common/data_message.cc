/*
 * Builds the text of data-file messages; positioned joins its parts as given, so text that needs
 * escaping must go through printable first.
 */
#include "summary/common/data_message.h"

#include <cstdio>

namespace nestanova::summary {

std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 names, are not taken for control bytes.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7f) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out;
}

std::string positioned(std::string_view file, int line, int column, std::string_view what) {
  return std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + std::string(what);
}

}  // namespace nestanova::summary
