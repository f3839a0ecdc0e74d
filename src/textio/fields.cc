#include "textio/fields.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/single.h"
#include "textio/decimal_steps.h"

namespace nestanova {

void renderFixedField(float x, int width, int decimals, char* out) {
  const size_t w = static_cast<size_t>(std::max(width, 0));
  const Single v(x);
  if (v.isSpecial()) {
    std::memset(out, '?', w);
    return;
  }
  bool negative = v.isNegative() && !v.isZero();
  const float a = v.magnitude().value();
  int e = 0;
  std::array<uint8_t, 8> digits{};  // a zero shows 0 in every digit position
  if (a != 0.0f) {
    // The rounding half of the last decimal is added before the digits are
    // taken, in single precision, so the eighth digit may show it:
    //   12.5 + 0.0000005 = 12.500000954, whose digits read 12.500001.
    bool outOfRange;
    const float half = scaleByTen(0.5f, -decimals, outOfRange);
    const DecimalNormal normal = normalizeDecimal(addSingle(half, a));
    e = normal.e;
    digits = decimalDigits(normal.m);
    // A value that rounds to zero shows no minus sign. Whether it does is
    // read from the rounded digits, not from a < half: the sum is rounded to
    // single precision and may carry into the last decimal although a lies
    // just below half, and the field then shows a digit and keeps its sign:
    //   -0.00049999997, 3 decimals: 0.0005 + a rounds to 0.001 -> '   -0.001'
    // With m >= 0.1 the first digit is never 0, so the field shows only
    // zeros exactly when every digit lies beyond the last decimal.
    if (e <= -decimals) negative = false;
  }
  const int needed = (negative ? 1 : 0) + std::max(e, 0) + 1 + decimals;
  if (needed > width) {
    std::memset(out, '*', w);
    return;
  }
  size_t at = 0;
  int next = 0;  // the next digit to show; those after the eighth show 0
  auto digit = [&] { return next < 8 ? static_cast<char>('0' + digits[static_cast<size_t>(next++)]) : '0'; };
  const int blanks = e > 0 ? width - needed : (needed < width ? width - needed - 1 : 0);
  for (int i = 0; i < blanks; ++i) out[at++] = ' ';
  if (negative) out[at++] = '-';
  if (e > 0) {
    for (int i = 0; i < e; ++i) out[at++] = digit();
  } else if (needed < width) {
    out[at++] = '0';
  }
  out[at++] = '.';
  int placed = 0;
  for (; e < 0 && placed < std::min(-e, decimals); ++placed) out[at++] = '0';
  for (; placed < decimals; ++placed) out[at++] = digit();
}

void renderExponentField(float x, char* out) {
  const Single v(x);
  if (v.isSpecial()) {
    std::memset(out, '?', ExponentFieldWidth);
    return;
  }
  if (v.isZero()) {
    std::memcpy(out, " 0.0000000E+00", ExponentFieldWidth);
    return;
  }
  const float a = v.magnitude().value();
  const DecimalNormal normal = normalizeDecimal(a);
  bool outOfRange;
  float m = addSingle(scaleByTen(0.5f, -8, outOfRange), normal.m);
  int e = normal.e;
  while (m >= 1.0f) {
    m = scaleByTen(m, -1, outOfRange);
    ++e;
  }
  const std::array<uint8_t, 8> digits = decimalDigits(m);
  const int t = e - 1;
  const int magnitude = t < 0 ? -t : t;
  out[0] = v.isNegative() ? '-' : ' ';
  out[1] = static_cast<char>('0' + digits[0]);
  out[2] = '.';
  for (size_t j = 1; j < 8; ++j) out[j + 2] = static_cast<char>('0' + digits[j]);
  out[10] = 'E';
  out[11] = t < 0 ? '-' : '+';
  out[12] = static_cast<char>('0' + magnitude / 10 % 10);
  out[13] = static_cast<char>('0' + magnitude % 10);
}

void renderIntegerField(int32_t value, char* out) {
  if (value == INT32_MIN) {
    std::memset(out, '*', IntegerFieldWidth);
    return;
  }
  std::memset(out, ' ', IntegerFieldWidth);
  uint32_t magnitude = static_cast<uint32_t>(value < 0 ? -value : value);
  int at = IntegerFieldWidth;
  do {
    out[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) out[--at] = '-';
}

}  // namespace nestanova
