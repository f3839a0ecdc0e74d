/*
 * Converts byte sizes from text to number and back, treating each unit as a shift by a multiple of
 * ten bits.
 */
#include "summary/input/input_limits.h"

namespace nestanova::summary {

std::optional<uint64_t> parseByteSize(std::string_view text) {
  int shift = 0;
  if (!text.empty()) {
    switch (text.back()) {
      case 'K': case 'k': shift = 10; break;
      case 'M': case 'm': shift = 20; break;
      case 'G': case 'g': shift = 30; break;
      case 'T': case 't': shift = 40; break;
      default: break;
    }
  }
  if (shift != 0) text.remove_suffix(1);
  if (text.empty() || text.size() > 19) return std::nullopt;
  uint64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<uint64_t>(c - '0');  // 19 digits cannot overflow 64 bits
  }
  constexpr uint64_t Largest = uint64_t{1} << 63;
  // Comparing before shifting keeps the shift from overflowing: for T the bound is 2^23, so
  // "8388608T" is exactly 2^63 and still accepted.
  if (n == 0 || n > (Largest >> shift)) return std::nullopt;
  return n << shift;
}

std::string byteSizeText(uint64_t bytes) {
  static constexpr const char* Units[] = {"TiB", "GiB", "MiB", "KiB"};
  for (int i = 0; i < 4; ++i) {
    const int shift = 40 - 10 * i;
    const uint64_t unit = uint64_t{1} << shift;
    // Larger units come first: 1610612736 is no whole number of GiB and becomes "1536 MiB". Zero
    // is below every unit and ends as "0 bytes".
    if (bytes >= unit && bytes % unit == 0) return std::to_string(bytes >> shift) + " " + Units[i];
  }
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace nestanova::summary
