#include "anova/huber_sweep.h"

#include <atomic>
#include <cstdlib>

namespace nestanova {
namespace {

/// The path chosen at first use: AVX2 where the processor has it, unless the
/// environment asks for the scalar sweep.
SweepPath initialPath() {
  if (std::getenv("NESTANOVA_SCALAR_SWEEP") != nullptr || !vectorSweepAvailable()) return SweepPath::scalar;
  return SweepPath::vector;
}

std::atomic<SweepPath>& chosenPath() {
  static std::atomic<SweepPath> path{initialPath()};
  return path;
}

}  // namespace

bool vectorSweepAvailable() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

bool avx512SweepAvailable() {
  static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                                __builtin_cpu_supports("avx512vl");
  return available;
}

SweepPath sweepPath() { return chosenPath().load(std::memory_order_relaxed); }

SweepPath selectSweepPath(SweepPath path) {
  if (path == SweepPath::vector && !vectorSweepAvailable()) path = SweepPath::scalar;
  return chosenPath().exchange(path, std::memory_order_relaxed);
}

}  // namespace nestanova
