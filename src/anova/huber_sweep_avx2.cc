// The lanes of the vector Huber sweep, compiled with -mavx2 and run only
// where the processor has it. This file calls no inline function of another
// header: a copy of one compiled here with AVX2 could be the one the linker
// keeps for every caller. Lane l does, for its group, exactly the double
// operations of the scalar sweep (sweepFast in robust_estimator.cc) in their
// order; only SS is carried differently, as whole units of its binade.
#include <immintrin.h>

#include "anova/huber_sweep.h"

namespace nestanova {
namespace {

/// Each lane rounded to binary32 precision, ties away from zero, by the
/// integer steps of fastStore::roundedAway: half a binary32 unit added to
/// the magnitude bits, the 29 bits binary32 lacks cleared.
__m256d roundedAway(__m256d s) {
  const __m256i half = _mm256_set1_epi64x(int64_t{1} << 28);
  const __m256i keep = _mm256_set1_epi64x(~((int64_t{1} << 29) - 1));
  return _mm256_castsi256_pd(_mm256_and_si256(_mm256_add_epi64(_mm256_castpd_si256(s), half), keep));
}

/// The lanes' bits as doubles, for the low 29 bits only: OR-ed into the
/// significand of 2^52 and 2^52 taken away again, exactly.
__m256d low29AsDouble(__m256i bits) {
  const __m256i two52 = _mm256_set1_epi64x(0x4330'0000'0000'0000);
  const __m256i low = _mm256_and_si256(bits, _mm256_set1_epi64x((int64_t{1} << 29) - 1));
  return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(low, two52)), _mm256_set1_pd(0x1p52));
}

/// The lanes of fastStore::quotientSumIsSafe(t, q), as a mask of all-ones
/// lanes: the same range test on |t| (2^-125 ≤ |t| < 2^128 − 2^103, in
/// doubles, where it is exact), the same distance in units of ulp(t) from
/// the bits, capped at 2^25 units, the same reach.
__m256d quotientSumIsSafe(__m256d t, __m256d q) {
  const __m256d signless = _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MAX));
  const __m256d magnitude = _mm256_and_pd(t, signless);
  const __m256d inRange = _mm256_and_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(0x1p-125), _CMP_GE_OQ),
                                        _mm256_cmp_pd(magnitude, _mm256_set1_pd(0x1.ffffffp127), _CMP_LT_OQ));
  const __m256i bits = _mm256_castpd_si256(t);
  const __m256d offset = _mm256_sub_pd(low29AsDouble(bits), _mm256_set1_pd(0x1p28));
  const __m256d distance = _mm256_min_pd(_mm256_and_pd(offset, signless), _mm256_set1_pd(0x1p25));
  const __m256d ulp = _mm256_mul_pd(
      _mm256_castsi256_pd(_mm256_and_si256(bits, _mm256_set1_epi64x(0x7FF0'0000'0000'0000))), _mm256_set1_pd(0x1p-52));
  const __m256d reach = _mm256_add_pd(_mm256_mul_pd(_mm256_and_pd(q, signless), _mm256_set1_pd(0x1p-50)),
                                      _mm256_mul_pd(_mm256_set1_pd(2.0), ulp));
  return _mm256_and_pd(inRange, _mm256_cmp_pd(_mm256_mul_pd(distance, ulp), reach, _CMP_GT_OQ));
}

/// The lanes where sumOfQuotient, for n a power of two, stores t by
/// fastStore::convert: |t| above 2^-126 and below the top midpoint
/// 2^128 − 2^103, and t no midpoint or a + q exactly (the two-sum).
__m256d storedDirectly(__m256d a, __m256d q, __m256d t) {
  const __m256d signless = _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MAX));
  const __m256d magnitude = _mm256_and_pd(t, signless);
  const __m256d inRange = _mm256_and_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(0x1p-126), _CMP_GT_OQ),
                                        _mm256_cmp_pd(magnitude, _mm256_set1_pd(0x1.ffffffp127), _CMP_LT_OQ));
  const __m256i low = _mm256_and_si256(_mm256_castpd_si256(t), _mm256_set1_epi64x((int64_t{1} << 29) - 1));
  const __m256d midpoint = _mm256_castsi256_pd(_mm256_cmpeq_epi64(low, _mm256_set1_epi64x(int64_t{1} << 28)));
  const __m256d bPart = _mm256_sub_pd(t, a);
  const __m256d error = _mm256_add_pd(_mm256_sub_pd(a, _mm256_sub_pd(t, bPart)), _mm256_sub_pd(q, bPart));
  const __m256d exact = _mm256_cmp_pd(error, _mm256_setzero_pd(), _CMP_EQ_OQ);
  const __m256d allOnes = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  return _mm256_and_pd(inRange, _mm256_or_pd(_mm256_andnot_pd(midpoint, allOnes), exact));
}

/// The run's figures of one sweep, in every lane.
struct SweepLanes {
  __m256d bound, lowest, perUnit, half;
};

/// One block's sweep: per lane, the stored sum of the winsorised residuals
/// and the sum of their squares in whole units of SS.
struct BlockSweep {
  __m256d sum, steps;
};

// The steps of one block below are inlined: a call per block would cost
// the sweep time, and they take and give whole vectors.

/// The four groups of a block, at locations `at`, their n members each
/// four values apart in `in`.
[[gnu::always_inline]] inline BlockSweep sweepBlock(const float* in, int32_t n, __m256d at, const SweepLanes& c) {
  __m256d sum = _mm256_setzero_pd();
  __m256d steps = _mm256_setzero_pd();
  for (int32_t m = 0; m < n; ++m) {
    const __m256d x = _mm256_cvtps_pd(_mm_loadu_ps(in + 4 * m));
    const __m256d r = roundedAway(_mm256_sub_pd(x, at));
    // max(lowest, min(bound, r)): MINPD gives its first operand when it
    // is the smaller, the second otherwise, as std::min(bound, r) does.
    const __m256d e = _mm256_max_pd(_mm256_min_pd(r, c.bound), c.lowest);
    sum = roundedAway(_mm256_add_pd(sum, e));
    // q = ⌊e² / u + 1/2⌋: e² is exact in double, the scaling by a power
    // of two too, and the half is added exactly (or without effect on the
    // floor) for every quotient below 2^52.
    const __m256d q = _mm256_floor_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(e, e), c.perUnit), c.half));
    steps = _mm256_add_pd(steps, q);
  }
  return {sum, steps};
}

/// The block's steps in whole units, summed exactly (integers below 2^53;
/// a larger total crosses the binade anyway).
[[gnu::always_inline]] inline double unitsOf(__m256d steps) {
  alignas(32) double lane[4];
  _mm256_store_pd(lane, steps);
  return (lane[0] + lane[1]) + (lane[2] + lane[3]);
}

/// The new locations by sumOfQuotient's double path, `at` kept in the lanes
/// where it is not safe; `safe` gets the mask of the lanes that moved. Where
/// it is safe, t is no binary32 midpoint, so the conversion's ties-to-even
/// gives the nearest value.
[[gnu::always_inline]] inline __m256d movedLocations(__m256d at, __m256d sum, __m256d reciprocal, bool powerOfTwo,
                                                     __m256d& safe) {
  const __m256d q = _mm256_mul_pd(sum, reciprocal);
  const __m256d t = _mm256_add_pd(at, q);
  safe = quotientSumIsSafe(t, q);
  if (powerOfTwo) safe = _mm256_or_pd(safe, storedDirectly(at, q, t));
  // Where safe, t is no midpoint, or a true tie: its rounding away from
  // zero is the store.
  return _mm256_blendv_pd(at, roundedAway(t), safe);
}

/// The smallest nonzero and the largest magnitude of the moved locations,
/// lane by lane, taken into `smallest` and `largest`.
[[gnu::always_inline]] inline void widenExtremes(__m256d moved, __m256d safe, __m256d& smallest, __m256d& largest) {
  const __m256d signless = _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MAX));
  const __m256d infinity = _mm256_set1_pd(__builtin_inf());
  const __m256d a = _mm256_and_pd(moved, signless);
  const __m256d counted = _mm256_and_pd(safe, _mm256_cmp_pd(a, _mm256_setzero_pd(), _CMP_NEQ_OQ));
  smallest = _mm256_min_pd(smallest, _mm256_blendv_pd(infinity, a, counted));
  largest = _mm256_max_pd(largest, _mm256_and_pd(a, safe));
}

/// The lanes' smallest and largest magnitudes folded into the run's.
[[gnu::always_inline]] inline void foldExtremes(BlockRun& run, __m256d smallest, __m256d largest) {
  alignas(32) double lane[8];
  _mm256_store_pd(lane, smallest);
  _mm256_store_pd(lane + 4, largest);
  for (int l = 0; l < 4; ++l) {
    run.smallest = lane[l] < run.smallest ? lane[l] : run.smallest;
    run.largest = lane[4 + l] > run.largest ? lane[4 + l] : run.largest;
  }
}

}  // namespace

int32_t sweepBlocksAvx2(BlockRun& run) {
  const SweepLanes lanes{_mm256_set1_pd(run.bound), _mm256_set1_pd(run.lowest), _mm256_set1_pd(run.unitsPerValue),
                         _mm256_set1_pd(0.5)};
  const __m256d reciprocal = _mm256_set1_pd(run.reciprocal);
  __m256d smallest = _mm256_set1_pd(run.smallest), largest = _mm256_set1_pd(run.largest);
  const int32_t n = run.members;
  const bool powerOfTwo = (n & (n - 1)) == 0;
  const float* in = run.transposed;
  double units = run.ssUnits;
  int32_t b = 0;
  for (; b < run.blocks; ++b, in += 4 * n) {
    const __m256d at = _mm256_cvtps_pd(_mm_loadu_ps(run.locations + 4 * b));
    const BlockSweep block = sweepBlock(in, n, at, lanes);
    const double total = units + unitsOf(block.steps);
    if (!(total < 0x1p24)) break;
    units = total;
    _mm_storeu_ps(run.sums + 4 * b, _mm256_cvtpd_ps(block.sum));
    __m256d safe;
    const __m256d moved = movedLocations(at, block.sum, reciprocal, powerOfTwo, safe);
    _mm_storeu_ps(run.locations + 4 * b, _mm256_cvtpd_ps(moved));
    run.unmoved[b] = static_cast<uint8_t>(~_mm256_movemask_pd(safe) & 0xF);
    widenExtremes(moved, safe, smallest, largest);
  }
  run.ssUnits = units;
  foldExtremes(run, smallest, largest);
  return b;
}

}  // namespace nestanova
