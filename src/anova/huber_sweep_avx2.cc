// The vector Huber sweep with four lanes, compiled with -mavx2 and run only
// where the processor has it. The lanes' rule is huber_sweep_lanes.h; this
// file gives it the AVX2 lane set. It calls no inline function of another
// header with external linkage: a copy of one compiled here with AVX2 could
// be the one the linker keeps for every caller.
#include "anova/huber_sweep_lanes.h"

namespace nestanova {

int32_t sweepBlocksAvx2(BlockRun& run) {
  double units = run.ssUnits;
  const int32_t swept = SweepRule<Avx2Lanes>::sweep(run, 0, run.blocks, units);
  run.ssUnits = units;
  return swept;
}

}  // namespace nestanova
