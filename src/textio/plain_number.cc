#include "textio/plain_number.h"

#include <bit>
#include <cassert>

#include "base/single.h"
#include "textio/decimal_steps.h"

namespace nestanova {
namespace {

// The domain keeps the free-form reader's limits out of reach: a mantissa
// of nine digits never reaches the 2,147,483,647 beyond which the reader
// drops digits, and nine digits after the point never reach its scale limit
// of 77.
static_assert(999'999'999 <= 2'147'483'647, "a plain mantissa is kept whole by the reader");
static_assert(PlainDigits <= 77, "a plain number's scale is inside the reader's range");

bool isBlank(char c) { return c == ' ' || c == '\t'; }
/// Characters that end a value without being part of it.
bool endsValue(char c) { return isBlank(c) || c == ',' || c == '/'; }

/// The plain number at [p, end), in one pass; length 0 when there is none.
[[gnu::always_inline]] inline PlainNumber plainNumberAt(const char* p, const char* end) {
  const char* q = p;
  bool negative = false;
  if (q != end && (*q == '+' || *q == '-')) negative = *q++ == '-';
  uint32_t m = 0;
  int significant = 0;  // digits from the first nonzero one on
  bool digits = false;
  const char* point = nullptr;
  for (; q != end; ++q) {
    const auto digit = static_cast<uint32_t>(static_cast<unsigned char>(*q)) - uint32_t{'0'};
    if (digit < 10) {
      digits = true;
      significant += (m | digit) != 0;
      m = m * 10 + digit;
    } else if (*q == '.' && point == nullptr) {
      point = q;
    } else {
      break;
    }
  }
  // Every character after the point is one of its digits.
  const int fractionDigits = point == nullptr ? 0 : static_cast<int>(q - point - 1);
  if (!digits || significant > PlainDigits || fractionDigits > PlainDigits || (q != end && !endsValue(*q))) return {};
  return {plainValue(negative, m, fractionDigits), static_cast<int>(q - p)};
}

}  // namespace

float plainValue(bool negative, uint32_t m, int fractionDigits) {
  assert(m < 1'000'000'000u && fractionDigits >= 0 && fractionDigits <= PlainDigits);
  if (m == 0) return 0.0f;
  // M rounded to binary32 as the reader rounds it (M < 2^30: in range), as
  // a working number: its 24-bit significand and eight zero bits, at the
  // same exponent.
  bool outOfRange;
  const int shift = std::countl_zero(m);
  uint64_t s;
  int e = 158 - shift;
  if (m < (uint32_t{1} << 24)) {
    // At most 24 significant bits: the rounding keeps M as it is, and the
    // working number is M with its top bit at bit 31.
    s = uint64_t{m} << shift;
  } else {
    const Single rounded(roundToBinary32(false, uint64_t{m} << (32 + shift), e, outOfRange));
    s = uint64_t{rounded.significand()} << 8;
    e = rounded.biasedExponent();
  }
  // scaleByTen(rounded, −fractionDigits): the steps down, then the one
  // rounding; 10^-9 ≤ the value < 10^9, far inside the range.
  for (int i = 0; i < fractionDigits; ++i) stepDown(s, e);
  return roundToBinary32(negative, s << 32, e, outOfRange);
}

PlainNumber parsePlainNumber(std::string_view text) {
  return plainNumberAt(text.data(), text.data() + text.size());
}

bool parsePlainRecord(std::string_view line, float* values, int count, PlainRecordEnd* end) {
  assert(count >= 1);
  const char* p = line.data();
  const char* const stop = p + line.size();
  while (p != stop && isBlank(*p)) ++p;
  for (int k = 0;; ++k) {
    const PlainNumber number = plainNumberAt(p, stop);
    if (number.length == 0) return false;
    values[k] = number.value;
    p += number.length;
    if (k + 1 == count) {  // the rest of the line is never read
      if (end != nullptr) {
        end->lastColumn = static_cast<int>(p - line.data());
        end->firstColumn = end->lastColumn - number.length + 1;
      }
      return true;
    }
    // The separator: blanks and tabs with at most one comma among them. A
    // slash stops the request, the line's end would take the next line,
    // and a second comma (met as the start of the next number) is a null.
    if (p == stop || *p == '/') return false;
    while (p != stop && isBlank(*p)) ++p;
    if (p != stop && *p == ',') ++p;
    while (p != stop && isBlank(*p)) ++p;
  }
}

}  // namespace nestanova
