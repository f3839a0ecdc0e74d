// The lanes' rule of the vector Huber sweep, written once for every vector
// width: included only by the files that compile it for one processor
// extension (huber_sweep_avx2.cc, huber_sweep_avx512.cc), each of which
// supplies its lane set: a type V with
//   Vec, Bits, Mask          a vector of doubles, the same as integers, a lane mask
//   kLanes, kBlocks          lanes per vector, blocks of four groups per vector
//   broadcast, broadcastBits every lane the same double, the same integer
//   add sub mul min max floor on doubles, lane by lane (min and max as MINPD and
//                            MAXPD: the second operand unless the first is smaller,
//                            or larger)
//   addBits andBits orBits   on integers
//   bitsOf fromBits          the same bits seen the other way
//   less greater greaterOrEqual equal notEqual, equalBits   comparisons, as masks
//   both either inverse      on masks
//   select(m, a, b)          a where m is set, b elsewhere
//   laneBits(m)              the mask as an integer, bit l for lane l
//   loadMember(in, n, m)     member m of the vector's blocks (see huber_sweep.h)
//   loadFloats(p)            kLanes consecutive floats, as doubles
//   storeFloats(p, v, k)     the lanes of the first k blocks, as floats
//   unitsOfBlocks(v, out)    per block, its four lanes summed (l0 + l1) + (l2 + l3)
//   halfUnitsUp(e, p, h)     e × e × p + h, rounded once (p a power of two, so
//                            that only the addition of h rounds)
//   firstBlocks(k)           the mask of the lanes of the first k blocks
//   spill(v, out)            the lanes into kLanes doubles
// Everything here has internal linkage, so that each includer compiles its
// own copy for its own extension and the linker never takes one for the
// other. Lane l does, for its group, exactly the double operations of the
// scalar sweep (sweepFast in robust_estimator.cc) in their order; only SS is
// carried differently, as whole units of its binade.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "anova/huber_sweep.h"

namespace nestanova {
namespace {

template <class V>
struct SweepRule {
  using Vec = typename V::Vec;
  using Bits = typename V::Bits;
  using Mask = typename V::Mask;

  static constexpr int64_t kBelowBinary32 = (int64_t{1} << 29) - 1;  ///< the 29 fraction bits binary32 lacks

  /// |v|: the sign bit cleared.
  static Vec signless(Vec v) { return V::fromBits(V::andBits(V::bitsOf(v), V::broadcastBits(INT64_MAX))); }

  /// Each lane rounded to binary32 precision, ties away from zero, by the
  /// integer steps of fastStore::roundedAway: half a binary32 unit added to
  /// the magnitude bits, the 29 bits binary32 lacks cleared.
  static Vec roundedAway(Vec s) {
    const Bits half = V::broadcastBits(int64_t{1} << 28);
    return V::fromBits(V::andBits(V::addBits(V::bitsOf(s), half), V::broadcastBits(~kBelowBinary32)));
  }

  /// The lanes' bits as doubles, for the low 29 bits only: OR-ed into the
  /// significand of 2^52 and 2^52 taken away again, exactly.
  static Vec low29AsDouble(Bits bits) {
    const Bits two52 = V::broadcastBits(0x4330'0000'0000'0000);
    const Bits low = V::andBits(bits, V::broadcastBits(kBelowBinary32));
    return V::sub(V::fromBits(V::orBits(low, two52)), V::broadcast(0x1p52));
  }

  /// The lanes of fastStore::quotientSumIsSafe(t, q): the same range test on
  /// |t| (2^-125 ≤ |t| < 2^128 − 2^103, in doubles, where it is exact), the
  /// same distance in units of ulp(t) from the bits, capped at 2^25 units,
  /// the same reach.
  static Mask quotientSumIsSafe(Vec t, Vec q) {
    const Vec magnitude = signless(t);
    const Mask inRange = V::both(V::greaterOrEqual(magnitude, V::broadcast(0x1p-125)),
                                 V::less(magnitude, V::broadcast(0x1.ffffffp127)));
    const Bits bits = V::bitsOf(t);
    const Vec offset = V::sub(low29AsDouble(bits), V::broadcast(0x1p28));
    const Vec distance = V::min(signless(offset), V::broadcast(0x1p25));
    const Vec ulp =
        V::mul(V::fromBits(V::andBits(bits, V::broadcastBits(0x7FF0'0000'0000'0000))), V::broadcast(0x1p-52));
    const Vec reach = V::add(V::mul(signless(q), V::broadcast(0x1p-50)), V::mul(V::broadcast(2.0), ulp));
    return V::both(inRange, V::greater(V::mul(distance, ulp), reach));
  }

  /// The lanes where sumOfQuotient, for n a power of two, stores t by
  /// fastStore::convert: |t| above 2^-126 and below the top midpoint
  /// 2^128 − 2^103, and t no midpoint or a + q exactly (the two-sum).
  static Mask storedDirectly(Vec a, Vec q, Vec t) {
    const Vec magnitude = signless(t);
    const Mask inRange =
        V::both(V::greater(magnitude, V::broadcast(0x1p-126)), V::less(magnitude, V::broadcast(0x1.ffffffp127)));
    const Bits low = V::andBits(V::bitsOf(t), V::broadcastBits(kBelowBinary32));
    const Mask midpoint = V::equalBits(low, V::broadcastBits(int64_t{1} << 28));
    const Vec bPart = V::sub(t, a);
    const Vec error = V::add(V::sub(a, V::sub(t, bPart)), V::sub(q, bPart));
    const Mask exact = V::equal(error, V::broadcast(0.0));
    return V::both(inRange, V::either(V::inverse(midpoint), exact));
  }

  /// The run's figures of one sweep, in every lane.
  struct Lanes {
    Vec bound, lowest, perUnit, half;
  };

  /// One vector's sweep: per lane, the stored sum of the winsorised
  /// residuals and the sum of their squares in whole units of SS.
  struct Sums {
    Vec sum, steps;
  };

  // The steps of one vector below are inlined: a call per vector would cost
  // the sweep time, and they take and give whole vectors.

  /// The groups of the vector's blocks, at locations `at`, their n members
  /// laid out as huber_sweep.h describes from `in` on; kMembers is n when
  /// it is known at compile time (the loop then unrolled), else 0.
  template <int32_t kMembers>
  [[gnu::always_inline]] static Sums sweepMembers(const float* in, int32_t n, Vec at, const Lanes& c) {
    Vec sum = V::broadcast(0.0);
    Vec steps = V::broadcast(0.0);
    const int32_t members = kMembers > 0 ? kMembers : n;
#pragma GCC unroll 8
    for (int32_t m = 0; m < members; ++m) {
      const Vec x = V::loadMember(in, members, m);
      const Vec r = roundedAway(V::sub(x, at));
      // max(lowest, min(bound, r)): MINPD gives its first operand when it
      // is the smaller, the second otherwise, as std::min(bound, r) does.
      const Vec e = V::max(V::min(r, c.bound), c.lowest);
      sum = roundedAway(V::add(sum, e));
      // q = ⌊e² / u + 1/2⌋: e² is exact in double, the scaling by a power
      // of two too, and the half is added exactly (or without effect on the
      // floor) for every quotient below 2^52.
      const Vec q = V::floor(V::halfUnitsUp(e, c.perUnit, c.half));
      steps = V::add(steps, q);
    }
    return {sum, steps};
  }

  /// The new locations by sumOfQuotient's double path, `at` kept in the
  /// lanes where it is not safe; `safe` gets the mask of the lanes that
  /// moved. Where it is safe, t is no midpoint, or a true tie: its rounding
  /// away from zero is the store.
  [[gnu::always_inline]] static Vec movedLocations(Vec at, Vec sum, Vec reciprocal, bool powerOfTwo, Mask& safe) {
    const Vec q = V::mul(sum, reciprocal);
    const Vec t = V::add(at, q);
    safe = quotientSumIsSafe(t, q);
    if (powerOfTwo) safe = V::either(safe, storedDirectly(at, q, t));
    return V::select(safe, roundedAway(t), at);
  }

  /// The smallest nonzero and the largest magnitude of the moved locations
  /// (the lanes of `counted`), lane by lane, taken into `smallest` and
  /// `largest`.
  [[gnu::always_inline]] static void widenExtremes(Vec moved, Mask counted, Vec& smallest, Vec& largest) {
    const Vec a = signless(moved);
    const Mask nonzero = V::both(counted, V::notEqual(a, V::broadcast(0.0)));
    smallest = V::min(smallest, V::select(nonzero, a, V::broadcast(__builtin_inf())));
    largest = V::max(largest, V::select(counted, a, V::broadcast(0.0)));
  }

  /// Sweeps the blocks [b, end) of `run`, kBlocks at a time, while SS stays
  /// below 2^(E+1); `units` is SS in units and grows block by block. Returns
  /// the first block not swept: `end`, or a block that would reach 2^(E+1)
  /// (left untouched), or the first of fewer than kBlocks blocks left. The
  /// usual group sizes have a copy of their own, with the members' loop
  /// unrolled.
  static int32_t sweep(BlockRun& run, int32_t b, int32_t end, double& units) {
    switch (run.members) {
      case 2: return sweepOf<2>(run, b, end, units);
      case 3: return sweepOf<3>(run, b, end, units);
      case 4: return sweepOf<4>(run, b, end, units);
      case 5: return sweepOf<5>(run, b, end, units);
      default: return sweepOf<0>(run, b, end, units);
    }
  }

  template <int32_t kMembers>
  [[gnu::always_inline]] static int32_t sweepOf(BlockRun& run, int32_t b, int32_t end, double& units) {
    const Lanes lanes{V::broadcast(run.bound), V::broadcast(run.lowest), V::broadcast(run.unitsPerValue),
                      V::broadcast(0.5)};
    const Vec reciprocal = V::broadcast(run.reciprocal);
    Vec smallest = V::broadcast(run.smallest), largest = V::broadcast(run.largest);
    const int32_t n = kMembers > 0 ? kMembers : run.members;
    const bool powerOfTwo = (n & (n - 1)) == 0;
    for (; b + V::kBlocks <= end; b += V::kBlocks) {
      const Vec at = V::loadFloats(run.locations + 4 * b);
      const Sums swept = sweepMembers<kMembers>(run.transposed + int64_t{4} * n * b, n, at, lanes);
      double blockUnits[V::kBlocks];
      V::unitsOfBlocks(swept.steps, blockUnits);
      // The blocks one by one: SS takes each block's units while it stays
      // in its binade.
      int fitted = 0;
      for (; fitted < V::kBlocks; ++fitted) {
        const double total = units + blockUnits[fitted];
        if (!(total < 0x1p24)) break;
        units = total;
      }
      if (fitted == 0) break;
      V::storeFloats(run.sums + 4 * b, swept.sum, fitted);
      Mask safe;
      const Vec moved = movedLocations(at, swept.sum, reciprocal, powerOfTwo, safe);
      V::storeFloats(run.locations + 4 * b, moved, fitted);
      const uint32_t unmoved = ~V::laneBits(safe);
      for (int k = 0; k < fitted; ++k) run.unmoved[b + k] = static_cast<uint8_t>((unmoved >> (4 * k)) & 0xF);
      widenExtremes(moved, V::both(safe, V::firstBlocks(fitted)), smallest, largest);
      if (fitted < V::kBlocks) {
        b += fitted;
        break;
      }
    }
    // The lanes' smallest and largest magnitudes folded into the run's.
    double lane[2 * V::kLanes];
    V::spill(smallest, lane);
    V::spill(largest, lane + V::kLanes);
    for (int l = 0; l < V::kLanes; ++l) {
      run.smallest = lane[l] < run.smallest ? lane[l] : run.smallest;
      run.largest = lane[V::kLanes + l] > run.largest ? lane[V::kLanes + l] : run.largest;
    }
    return b;
  }
};

/// Four lanes of AVX2: one block per vector.
struct Avx2Lanes {
  using Vec = __m256d;
  using Bits = __m256i;
  using Mask = __m256d;  ///< all-ones lanes
  static constexpr int kLanes = 4;
  static constexpr int kBlocks = 1;

  static Vec broadcast(double x) { return _mm256_set1_pd(x); }
  static Bits broadcastBits(int64_t x) { return _mm256_set1_epi64x(x); }
  static Vec add(Vec a, Vec b) { return _mm256_add_pd(a, b); }
  static Vec sub(Vec a, Vec b) { return _mm256_sub_pd(a, b); }
  static Vec mul(Vec a, Vec b) { return _mm256_mul_pd(a, b); }
  static Vec min(Vec a, Vec b) { return _mm256_min_pd(a, b); }
  static Vec max(Vec a, Vec b) { return _mm256_max_pd(a, b); }
  static Vec floor(Vec a) { return _mm256_floor_pd(a); }
  static Bits addBits(Bits a, Bits b) { return _mm256_add_epi64(a, b); }
  static Bits andBits(Bits a, Bits b) { return _mm256_and_si256(a, b); }
  static Bits orBits(Bits a, Bits b) { return _mm256_or_si256(a, b); }
  static Bits bitsOf(Vec a) { return _mm256_castpd_si256(a); }
  static Vec fromBits(Bits a) { return _mm256_castsi256_pd(a); }
  static Mask less(Vec a, Vec b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
  static Mask greater(Vec a, Vec b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
  static Mask greaterOrEqual(Vec a, Vec b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
  static Mask equal(Vec a, Vec b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
  static Mask notEqual(Vec a, Vec b) { return _mm256_cmp_pd(a, b, _CMP_NEQ_OQ); }
  static Mask equalBits(Bits a, Bits b) { return _mm256_castsi256_pd(_mm256_cmpeq_epi64(a, b)); }
  static Mask both(Mask a, Mask b) { return _mm256_and_pd(a, b); }
  static Mask either(Mask a, Mask b) { return _mm256_or_pd(a, b); }
  static Mask inverse(Mask a) { return _mm256_andnot_pd(a, _mm256_castsi256_pd(_mm256_set1_epi64x(-1))); }
  static Vec select(Mask m, Vec a, Vec b) { return _mm256_blendv_pd(b, a, m); }
  static uint32_t laneBits(Mask m) { return static_cast<uint32_t>(_mm256_movemask_pd(m)); }
  static Vec loadMember(const float* in, int32_t, int32_t m) { return _mm256_cvtps_pd(_mm_loadu_ps(in + 4 * m)); }
  static Vec loadFloats(const float* p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
  static void storeFloats(float* p, Vec v, int) { _mm_storeu_ps(p, _mm256_cvtpd_ps(v)); }
  static void unitsOfBlocks(Vec steps, double* units) {
    // Whole numbers below 2^53 (a larger total crosses the binade anyway):
    // exact in any order.
    alignas(32) double lane[4];
    _mm256_store_pd(lane, steps);
    units[0] = (lane[0] + lane[1]) + (lane[2] + lane[3]);
  }
  static Vec halfUnitsUp(Vec e, Vec perUnit, Vec half) { return add(mul(mul(e, e), perUnit), half); }
  static Mask firstBlocks(int) { return _mm256_castsi256_pd(_mm256_set1_epi64x(-1)); }
  static void spill(Vec v, double* out) { _mm256_storeu_pd(out, v); }
};

}  // namespace
}  // namespace nestanova
