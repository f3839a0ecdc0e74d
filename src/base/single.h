// A bit view of an IEEE 754 binary32 value, so that code working on the
// significand and exponent reads in the format's own terms.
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

 private:
  uint32_t bits_;
};

}  // namespace nestanova
