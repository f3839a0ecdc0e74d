// The vector Huber sweep with eight lanes, compiled with -mavx512f,
// -mavx512dq and -mavx512vl and run only where the processor has them. The
// lanes' rule is huber_sweep_lanes.h; this file gives it the AVX-512 lane
// set, which sweeps two blocks of four groups at once, and the four-lane set
// for a last single block. Like the AVX2 form it calls no inline function of
// another header with external linkage.
// g++ 12 takes the placeholder operand of its own AVX-512 intrinsics (the
// "undefined" vector a masked form starts from) for an uninitialised value.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "anova/huber_sweep_lanes.h"

namespace nestanova {
namespace {

/// Eight lanes of AVX-512: blocks b and b + 1 in one vector, lanes 0 to 3
/// the first; comparisons give mask registers.
struct Avx512Lanes {
  using Vec = __m512d;
  using Bits = __m512i;
  using Mask = __mmask8;
  static constexpr int kLanes = 8;
  static constexpr int kBlocks = 2;

  static Vec broadcast(double x) { return _mm512_set1_pd(x); }
  static Bits broadcastBits(int64_t x) { return _mm512_set1_epi64(x); }
  static Vec add(Vec a, Vec b) { return _mm512_add_pd(a, b); }
  static Vec sub(Vec a, Vec b) { return _mm512_sub_pd(a, b); }
  static Vec mul(Vec a, Vec b) { return _mm512_mul_pd(a, b); }
  static Vec min(Vec a, Vec b) { return _mm512_min_pd(a, b); }
  static Vec max(Vec a, Vec b) { return _mm512_max_pd(a, b); }
  static Vec floor(Vec a) { return _mm512_roundscale_pd(a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
  static Bits addBits(Bits a, Bits b) { return _mm512_add_epi64(a, b); }
  static Bits andBits(Bits a, Bits b) { return _mm512_and_si512(a, b); }
  static Bits orBits(Bits a, Bits b) { return _mm512_or_si512(a, b); }
  static Bits bitsOf(Vec a) { return _mm512_castpd_si512(a); }
  static Vec fromBits(Bits a) { return _mm512_castsi512_pd(a); }
  static Mask less(Vec a, Vec b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
  static Mask greater(Vec a, Vec b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
  static Mask greaterOrEqual(Vec a, Vec b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
  static Mask equal(Vec a, Vec b) { return _mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ); }
  static Mask notEqual(Vec a, Vec b) { return _mm512_cmp_pd_mask(a, b, _CMP_NEQ_OQ); }
  static Mask equalBits(Bits a, Bits b) { return _mm512_cmpeq_epi64_mask(a, b); }
  static Mask both(Mask a, Mask b) { return static_cast<Mask>(a & b); }
  static Mask either(Mask a, Mask b) { return static_cast<Mask>(a | b); }
  static Mask inverse(Mask a) { return static_cast<Mask>(~a); }
  static Vec select(Mask m, Vec a, Vec b) { return _mm512_mask_blend_pd(m, b, a); }
  static uint32_t laneBits(Mask m) { return m; }
  /// Member m of block b at in + 4m, of block b + 1 a block's n members
  /// further on.
  static Vec loadMember(const float* in, int32_t n, int32_t m) {
    return _mm512_cvtps_pd(_mm256_loadu2_m128(in + 4 * (n + m), in + 4 * m));
  }
  static Vec loadFloats(const float* p) { return _mm512_cvtps_pd(_mm256_loadu_ps(p)); }
  static void storeFloats(float* p, Vec v, int blocks) {
    _mm256_mask_storeu_ps(p, blocks == 2 ? 0xFF : 0x0F, _mm512_cvtpd_ps(v));
  }
  static void unitsOfBlocks(Vec steps, double* units) {
    // Whole numbers below 2^53, as in the four-lane set, summed within the
    // register: each lane with its neighbour (l0 + l1, l2 + l3, ...), then
    // each pair with the other pair of its block.
    const Vec pairs = _mm512_add_pd(steps, _mm512_permute_pd(steps, 0x55));
    const Vec blocks = _mm512_add_pd(pairs, _mm512_permutex_pd(pairs, _MM_SHUFFLE(1, 0, 3, 2)));
    units[0] = _mm512_cvtsd_f64(blocks);
    units[1] = _mm256_cvtsd_f64(_mm512_extractf64x4_pd(blocks, 1));
  }
  /// One fused multiply-add: e × (e × p) is e² × p exactly, a 48-bit
  /// square scaled by a power of two, so the one rounding is that of the
  /// addition, as in the four-lane set's three operations.
  static Vec halfUnitsUp(Vec e, Vec perUnit, Vec half) { return _mm512_fmadd_pd(e, mul(e, perUnit), half); }
  static Mask firstBlocks(int blocks) { return blocks == 2 ? 0xFF : 0x0F; }
  static void spill(Vec v, double* out) { _mm512_storeu_pd(out, v); }
};

}  // namespace

int32_t sweepBlocksAvx512(BlockRun& run) {
  double units = run.ssUnits;
  const int32_t pairs = run.blocks & ~int32_t{1};
  int32_t swept = SweepRule<Avx512Lanes>::sweep(run, 0, pairs, units);
  // All pairs swept: the last single block, if any, by four lanes.
  if (swept == pairs && swept < run.blocks) swept = SweepRule<Avx2Lanes>::sweep(run, swept, run.blocks, units);
  run.ssUnits = units;
  return swept;
}

}  // namespace nestanova
