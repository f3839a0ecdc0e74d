// Speed of the one-pass reading of plain numbers on the text BM_ReadReal
// reads through the free-form reader (10 elements of 240 sites × 25 values,
// seed 7), so that the two compare side by side: each site's line read by
// parsePlainRecord, with the line ends found in the same pass.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <string_view>

#include "sample_data.h"
#include "textio/plain_number.h"

namespace nestanova {
namespace {

constexpr bench::SampleData::Shape kFullShape{240, 5, 5};
constexpr int kValuesPerSite = 25;

/// Every site's line found by its CR LF and read as a plain record.
void BM_PlainRecords(benchmark::State& state) {
  const long elements = state.range(0);
  const std::string text = bench::sampleText(elements, kFullShape, 7);
  float values[kValuesPerSite];
  long declined = 0;
  for (auto _ : state) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
      const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
      if (cr == nullptr) cr = end;
      declined += !parsePlainRecord(std::string_view(p, static_cast<size_t>(cr - p)), values, kValuesPerSite);
      benchmark::DoNotOptimize(values);
      p = cr + 2;
    }
  }
  if (declined != 0) state.SkipWithError("a line was not plain");
  state.SetItemsProcessed(state.iterations() * elements * kFullShape.sites * kValuesPerSite);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_PlainRecords)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nestanova
