// The random stream of one bootstrap resample: counter-based, so that a
// resample's draws depend on the seed, the element and the resample's
// number alone, whichever thread makes it, and cost one mixing of 64 bits
// each, with nothing to set up.
//
// Draw n (from 0) of the stream with key K is mix(K + (n + 1) × γ), γ the
// 64-bit golden ratio 0x9e3779b97f4a7c15 and mix the finaliser of
// SplitMix64 (G. L. Steele, D. Lea & C. H. Flood, "Fast splittable
// pseudorandom number generators", OOPSLA 2014; the constants of
// S. Vigna's splitmix64.c); K mixes the seed, the element and the resample:
//   K = mix(mix(mix(seed) ^ element) ^ resample)
// so that neighbouring resamples and elements start far apart. A site index
// below n is drawn by Lemire's multiply-and-reject ("Fast random integer
// generation in an interval", ACM TOMACS 29 (2019)): the high 64 bits of
// draw × n, the draw taken again while its low 64 bits lie below 2^64 mod n,
// so that every index is equally likely.
#pragma once

#include <cstdint>

namespace nestanova::summary {

class ResampleStream {
 public:
  ResampleStream(uint64_t seed, int32_t element, int32_t resample)
      : state_(mix(mix(mix(seed) ^ static_cast<uint32_t>(element)) ^ static_cast<uint32_t>(resample))) {}

  /// The next 64 random bits.
  uint64_t next() {
    state_ += Golden;
    return mix(state_);
  }

  /// A draw from 0 to n − 1, every value equally likely (n ≥ 1).
  uint32_t below(uint32_t n) {
    const uint64_t bound = n;
    unsigned __int128 product = static_cast<unsigned __int128>(next()) * bound;
    if (static_cast<uint64_t>(product) < bound) {
      const uint64_t rejected = (0 - bound) % bound;  // 2^64 mod n
      while (static_cast<uint64_t>(product) < rejected) product = static_cast<unsigned __int128>(next()) * bound;
    }
    return static_cast<uint32_t>(product >> 64);
  }

  /// The SplitMix64 finaliser: a bijection of 64-bit values.
  static uint64_t mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }

 private:
  static constexpr uint64_t Golden = 0x9e3779b97f4a7c15u;
  uint64_t state_;
};

}  // namespace nestanova::summary
