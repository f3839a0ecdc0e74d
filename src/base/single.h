// A bit view of an IEEE 754 binary32 value, so that code working on the
// significand and exponent reads in the format's own terms, and the one
// rounding of a wider significand to it.
#pragma once

#include <bit>
#include <cstdint>

namespace nestanova {

class Single {
 public:
  static constexpr uint32_t kSignMask = 0x8000'0000u;
  static constexpr uint32_t kExponentMask = 0x7F80'0000u;
  static constexpr uint32_t kFractionMask = 0x007F'FFFFu;
  static constexpr uint32_t kHiddenBit = 0x0080'0000u;  ///< 2^23
  static constexpr int kFractionBits = 23;
  static constexpr int kExponentBias = 127;
  static constexpr int kMaxBiasedExponent = 255;  ///< infinities and not-a-numbers

  constexpr explicit Single(float value) : bits_(std::bit_cast<uint32_t>(value)) {}
  static constexpr Single fromBits(uint32_t bits) { return Single(std::bit_cast<float>(bits)); }
  /// The value ±significand × 2^(biasedExponent − 150), for a 24-bit
  /// significand with its hidden bit set and 1 ≤ biasedExponent ≤ 254.
  static constexpr Single fromParts(bool negative, uint32_t significand, int biasedExponent) {
    return fromBits((negative ? kSignMask : 0u) |
                    (static_cast<uint32_t>(biasedExponent) << kFractionBits) |
                    (significand & kFractionMask));
  }

  constexpr float value() const { return std::bit_cast<float>(bits_); }
  constexpr uint32_t bits() const { return bits_; }
  constexpr bool isNegative() const { return (bits_ & kSignMask) != 0; }
  /// The stored exponent field, 0 to 255.
  constexpr int biasedExponent() const {
    return static_cast<int>((bits_ & kExponentMask) >> kFractionBits);
  }
  /// The 24-bit significand with the hidden bit (0 for a zero or subnormal field).
  constexpr uint32_t significand() const {
    return biasedExponent() == 0 ? (bits_ & kFractionMask) : ((bits_ & kFractionMask) | kHiddenBit);
  }
  constexpr bool isZero() const { return (bits_ & ~kSignMask) == 0; }
  constexpr bool isSpecial() const { return biasedExponent() == kMaxBiasedExponent; }
  /// The same value without its sign.
  constexpr Single magnitude() const { return fromBits(bits_ & ~kSignMask); }

 private:
  uint32_t bits_;
};

/// The one rounding to binary32 of nestanova, shared by the store of a
/// formula's long double value and by the decimal steps. The value is
/// ±(significand / 2^63) × 2^(biasedExponent − 127) with bit 63 of the
/// significand set; it keeps the top 24 bits plus bit 39, the first dropped
/// bit, so a value halfway or above rounds up in magnitude (ties away from
/// zero; the bits below bit 39 are not looked at). A result below 2^-126 is
/// +0.0 (flushed, no report); one of 2^128 or more sets `outOfRange` and is
/// 0.0. `outOfRange` is assigned on every call.
///   significand               E     result
///   0x8000'0080'0000'0000     127   0x1.000002p+0   (halfway: away from zero)
///   0x8000'007F'FFFF'FFFF     127   0x1p+0          (below halfway: dropped)
///   0xFFFF'FF80'0000'0000     127   0x1p+1          (the carry makes 2^24: E grows)
///   0xFFFF'FF80'0000'0000     254   out of range, 0.0
///   0x8000'0000'0000'0000     0     0.0             (below 2^-126)
constexpr float roundToBinary32(bool negative, uint64_t significand, int biasedExponent, bool& outOfRange) {
  constexpr int dropped = 64 - (Single::kFractionBits + 1);  // 40 bits below the kept 24
  outOfRange = false;
  uint64_t kept = (significand >> dropped) + ((significand >> (dropped - 1)) & 1u);
  if (kept == uint64_t{Single::kHiddenBit} << 1) {  // 2^24: the carry needs a new bit
    kept >>= 1;
    ++biasedExponent;
  }
  if (biasedExponent >= Single::kMaxBiasedExponent) {
    outOfRange = true;
    return 0.0f;
  }
  if (biasedExponent <= 0) return 0.0f;
  return Single::fromParts(negative, static_cast<uint32_t>(kept), biasedExponent).value();
}

}  // namespace nestanova
