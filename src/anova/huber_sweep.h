// The vector forms of one Huber pass: four groups swept at once, one per
// lane, on processors that have AVX2, or eight on those that have AVX-512;
// see robust_estimator.cc for why they store the same values as the scalar
// sweep, huber_sweep_lanes.h for the lanes' rule, and huber_sweep_avx2.cc
// and huber_sweep_avx512.cc for the lane sets.
//
// The members of four consecutive groups (a block) are read lane by lane
// from a transposed copy of the values: member m of group 4b + l is at
//   transposed[(b × n + m) × 4 + l]
// so that a block's members come in as whole vectors, one per member (the
// eight-lane form takes two blocks at once, lanes 0 to 3 the first).
//   n = 2, groups {1 2} {3 4} {5 6} {7 8}  ->  1 3 5 7  2 4 6 8
#pragma once

#include <cstdint>

namespace nestanova {

/// Which sweep a Huber pass uses. Every path stores the same values.
enum class SweepPath : uint8_t {
  scalar,  ///< group after group, every operation in its order
  avx2,    ///< four groups at once, blocks that would leave SS's binade redone by the scalar sweep
  avx512,  ///< the same with eight groups at once, two blocks
};

/// The path Huber passes use: the widest this processor has, unless
/// selectSweepPath chose another.
SweepPath sweepPath();

/// Chooses the path of every later pass; a path the processor lacks gives
/// the widest one it has below it. Returns the path in use before. For the
/// run options, tests and benchmarks.
SweepPath selectSweepPath(SweepPath path);

/// Whether this processor can run `path`.
bool sweepPathAvailable(SweepPath path);

/// One run of blocks for a vector form: the lanes' inputs and the state of
/// SS, held as a whole number of units u = 2^(E − 23) of its binade
/// [2^E, 2^(E+1)).
struct BlockRun {
  const float* transposed;  ///< the first block of the run, laid out as above
  float* locations;         ///< its groups' locations, four per block; moved where safe
  int32_t blocks;           ///< blocks in the run
  int32_t members;          ///< n, at least 1
  double bound, lowest;     ///< the clamp of the pass, as stored
  double unitsPerValue;     ///< 1 / u, a power of two
  double ssUnits;           ///< SS / u on entry, at least 2^23; updated as blocks are swept
  double reciprocal;        ///< the double 1.0 / n
  float* sums;              ///< out: each swept group's stored sum of winsorised residuals
  uint8_t* unmoved;         ///< out, per swept block: bit l set when group 4b + l was not moved
  double smallest, largest; ///< in and out: the magnitudes of the moved locations (+∞ for none nonzero)
};

/// Sweeps the blocks of `run` in order while SS stays below 2^(E+1), and
/// returns how many it swept. A swept group's location moves to
/// Real{location + sum / n} where sumOfQuotient's double path stores it
/// (fastStore::quotientSumIsSafe, or for n a power of two the direct store
/// of t); the others are flagged in `unmoved`, for the caller. The block at
/// the returned index (when below run.blocks) would reach 2^(E+1) and is
/// left to the caller, untouched.
///   ssUnits 2^23, squares adding up to 10 units per block, 3 blocks -> 3, ssUnits 2^23 + 30
///   ssUnits 2^24 − 15, the same blocks                                -> 1, ssUnits 2^24 − 5
/// Only for processors with AVX2, and only in a pass clear of the ends of
/// the range (robust_estimator.cc).
int32_t sweepBlocksAvx2(BlockRun& run);

/// The same sweep with eight lanes, two blocks at a time (a last single
/// block with four): the same results, for processors with AVX-512 (F, DQ
/// and VL) only.
int32_t sweepBlocksAvx512(BlockRun& run);

/// The blocks of `run` by the vector form of the path in use: eight lanes
/// on the AVX-512 path, four otherwise (for a vector path only).
int32_t sweepBlocks(BlockRun& run);

}  // namespace nestanova
