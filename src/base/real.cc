#include "base/real.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "base/failure.h"
#include "base/single.h"

namespace nestanova {

static_assert(LDBL_MANT_DIG == 64, "the formulas are carried in the x87 80-bit long double");

float roundToStored(long double v, bool& overflow) {
  overflow = false;
  // The x87 extended format: a 64-bit significand with an explicit integer
  // bit, then 15 exponent bits (bias 16383) and the sign.
  unsigned char raw[sizeof(long double)];
  std::memcpy(raw, &v, sizeof raw);
  uint64_t significand;
  uint16_t signAndExponent;
  std::memcpy(&significand, raw, 8);
  std::memcpy(&signAndExponent, raw + 8, 2);
  const bool negative = (signAndExponent & 0x8000u) != 0;
  const int exponent = signAndExponent & 0x7FFF;
  if (exponent == 0x7FFF) {  // an infinity or not-a-number is out of range
    overflow = true;
    return 0.0f;
  }
  if (significand == 0 || exponent == 0) return 0.0f;  // zeros and long-double subnormals

  // Keep the top 24 bits and add the first dropped bit (bit 39): a value at
  // or above halfway rounds up in magnitude, so ties go away from zero.
  //   significand 0x8000'0080'0000'0000 (1 + 2^-24)  ->  0x80'0001 (1 + 2^-23)
  uint64_t kept = (significand >> 40) + ((significand >> 39) & 1u);
  int biased = exponent - 16383 + Single::kExponentBias;
  if (kept == (uint64_t{1} << 24)) {  // the rounding carried into a new bit
    kept >>= 1;
    ++biased;
  }
  if (biased >= Single::kMaxBiasedExponent) {
    overflow = true;
    return 0.0f;
  }
  if (biased <= 0) return 0.0f;  // below 2^-126: flushed, no report
  return Single::fromParts(negative, static_cast<uint32_t>(kept), biased).value();
}

float storeExactly(const Wide& w) {
  bool overflow;
  const float value = roundToStored(w.value(), overflow);
  if (overflow) {
    const uint8_t subclass = w.lastOperation() == LastOperation::addOrSubtract ? 0 : 1;
    raiseFailure({3, subclass});
    return 0.0f;
  }
  return value;
}

Wide divisionByZero() {
  raiseFailure({4, 2});
  return {0.0L, LastOperation::multiplyOrDivide};
}

Wide rootOfNegative(Wide a) {
  raiseFailure({4, 34});
  return {0.0L, a.lastOperation()};
}

}  // namespace nestanova
