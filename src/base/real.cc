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

  // The x87 exponent is biased by 16383, binary32's by 127.
  return roundToBinary32(negative, significand, exponent - 16383 + Single::kExponentBias, overflow);
}

float storeExactly(const Wide& w) {
  bool overflow;
  const float value = roundToStored(w.value(), overflow);
  if (overflow) {
    raiseFailure(w.lastOperation() == LastOperation::addOrSubtract ? failure::SumOutOfRange
                                                                   : failure::ProductOutOfRange);
    return 0.0f;
  }
  return value;
}

Wide divisionByZero() {
  raiseFailure(failure::DivisionByZero);
  return {0.0L, LastOperation::multiplyOrDivide};
}

Wide rootOfNegative(Wide a) {
  raiseFailure(failure::RootOfNegative);
  return {0.0L, a.lastOperation()};
}

}  // namespace nestanova
