#include "anova/huber_sweep.h"

#include <atomic>

namespace nestanova {
namespace {

/// The widest path this processor has.
SweepPath widestPath() {
  if (sweepPathAvailable(SweepPath::avx512)) return SweepPath::avx512;
  if (sweepPathAvailable(SweepPath::avx2)) return SweepPath::avx2;
  return SweepPath::scalar;
}

std::atomic<SweepPath>& chosenPath() {
  static std::atomic<SweepPath> path{widestPath()};
  return path;
}

}  // namespace

bool sweepPathAvailable(SweepPath path) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  static const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                             __builtin_cpu_supports("avx512vl");
  switch (path) {
    case SweepPath::scalar: return true;
    case SweepPath::avx2: return avx2;
    case SweepPath::avx512: return avx512;
  }
  return false;
}

SweepPath sweepPath() { return chosenPath().load(std::memory_order_relaxed); }

SweepPath selectSweepPath(SweepPath path) {
  if (path == SweepPath::avx512 && !sweepPathAvailable(path)) path = SweepPath::avx2;
  if (path == SweepPath::avx2 && !sweepPathAvailable(path)) path = SweepPath::scalar;
  return chosenPath().exchange(path, std::memory_order_relaxed);
}

int32_t sweepBlocks(BlockRun& run) {
  // Every form stores the same values, so a path chosen between two calls
  // changes nothing but the speed.
  return sweepPath() == SweepPath::avx512 ? sweepBlocksAvx512(run) : sweepBlocksAvx2(run);
}

}  // namespace nestanova
