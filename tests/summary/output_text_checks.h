// Checks of output text that the tests and the fuzz target of
// nestanova-summary share, independent of the program's own text functions:
// UTF-8 by the JSON library's check, controls by their code points.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace summary_testing {

/// Whether `text` is valid UTF-8, by the JSON library's own check.
inline bool isUtf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

/// The first control character of `text` that would reach a terminal raw:
/// a C0 byte but the line feed, DEL, or U+0080 to U+009F; npos if none.
inline size_t rawControl(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7f) return i;
    if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9f) return i;
  }
  return std::string::npos;
}

}  // namespace summary_testing
