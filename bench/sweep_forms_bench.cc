// Speed of the vector forms of one Huber pass, four lanes against eight, on
// the groups of a full element (1200 groups of five values, 300 blocks):
// the blocks of one pass in one run, SS staying in its binade throughout.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "anova/huber_sweep.h"
#include "sample_data.h"

namespace nestanova {
namespace {

void BM_SweepBlocks(benchmark::State& state) {
  const bool wide = state.range(0) == 8;
  if (!sweepPathAvailable(wide ? SweepPath::avx512 : SweepPath::avx2)) {
    state.SkipWithError("the processor lacks this form");
    return;
  }
  constexpr int32_t kBlocks = 300, kMembers = 5;
  bench::Random random(3);
  std::vector<float> transposed(4 * kBlocks * kMembers), start(4 * kBlocks);
  for (float& at : start) at = static_cast<float>(std::round(1000.0 * random.uniform()) / 16);
  for (int32_t b = 0; b < kBlocks; ++b)
    for (int32_t m = 0; m < kMembers; ++m)
      for (int32_t l = 0; l < 4; ++l)
        transposed[(b * kMembers + m) * 4 + l] =
            start[4 * b + l] + static_cast<float>(std::round(400.0 * random.uniform() - 200.0) / 16);
  std::vector<float> locations(start.size()), sums(start.size());
  std::vector<uint8_t> unmoved(kBlocks);
  const auto sweep = wide ? sweepBlocksAvx512 : sweepBlocksAvx2;
  for (auto _ : state) {
    std::copy(start.begin(), start.end(), locations.begin());
    // SS in [2^30, 2^31): a unit of 2^7, far more than the pass adds.
    BlockRun run{transposed.data(), locations.data(), kBlocks, kMembers, 8.0, -8.0, 0x1p-7, 0x1p23, 1.0 / kMembers,
                 sums.data(), unmoved.data(), INFINITY, 0.0};
    if (sweep(run) != kBlocks) state.SkipWithError("the pass left its binade");
    benchmark::DoNotOptimize(run);
    benchmark::DoNotOptimize(locations.data());
  }
  state.SetItemsProcessed(state.iterations() * 4 * kBlocks * kMembers);
}
BENCHMARK(BM_SweepBlocks)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nestanova
