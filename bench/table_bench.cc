// Speed of reading a lab's table: the number grammar on its own, and the
// table reader on a wide table, a long one and a long one with labels for
// its replicates (numbered in the order first seen). Timing only: the tests
// check the results; a table that does not read is marked as an error.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "summary/input/table_number.h"
#include "summary/input/table_reader.h"

namespace nestanova::summary {
namespace {

/// `sites` sites × 2 × 2 of values near 100 with three decimals.
std::string table(int64_t sites, bool wide, bool labels) {
  std::mt19937_64 random(1);
  std::uniform_int_distribution<int> value(100000, 110000);
  const auto number = [&] {
    const int v = value(random);
    return std::to_string(v / 1000) + "." + std::to_string(1000 + v % 1000).substr(1);
  };
  std::string out = wide ? "site,S1A1,S1A2,S2A1,S2A2\n" : labels ? "Analyte,Location,Dup,Rep,Result\n"
                                                               : "element,site,sample,analysis,value\n";
  for (int64_t s = 0; s < sites; ++s) {
    const std::string site = "S" + std::to_string(s);
    if (wide) {
      out += site;
      for (int c = 0; c < 4; ++c) out += "," + number();
      out += "\n";
      continue;
    }
    static const char* const samples[2][2] = {{"1", "2"}, {"D1", "D2"}};
    static const char* const analyses[2][2] = {{"1", "2"}, {"A", "B"}};
    for (const char* j : samples[labels])
      for (const char* k : analyses[labels]) out += "Cu," + site + "," + j + "," + k + "," + number() + "\n";
  }
  return out;
}

void readBench(benchmark::State& state, bool wide, bool labels) {
  const std::string bytes = table(state.range(0), wide, labels);
  TableSettings settings;
  settings.file = "bench.csv";
  for (auto _ : state) {
    const TableOutcome outcome = readTable(bytes, settings);
    if (!outcome.data) state.SkipWithError(outcome.error.c_str());
    benchmark::DoNotOptimize(outcome.data);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
  state.SetItemsProcessed(state.iterations() * state.range(0) * 4);  // cells
}

void BM_ReadWideTable(benchmark::State& state) { readBench(state, true, false); }
void BM_ReadLongTable(benchmark::State& state) { readBench(state, false, false); }
void BM_ReadLongTableWithLabels(benchmark::State& state) { readBench(state, false, true); }
BENCHMARK(BM_ReadWideTable)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLongTable)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLongTableWithLabels)->Arg(50000)->Unit(benchmark::kMillisecond);

/// One cell's text read by the grammar, in double and in nestanova's arithmetic.
void BM_ReadTableNumber(benchmark::State& state) {
  const NumberStyle style{state.range(0) == 1 ? Thousands::comma : Thousands::none, false, state.range(1) == 1};
  const char* texts[] = {"3457.125", "0.0815", "12", "-1.5e-3", "1,234.5"};
  size_t i = 0;
  for (auto _ : state) {
    const TableNumber n = readTableNumber(texts[i++ % (style.thousands == Thousands::comma ? 5 : 4)], style);
    benchmark::DoNotOptimize(n.value);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadTableNumber)->Args({0, 0})->Args({0, 1})->Args({1, 0});

}  // namespace
}  // namespace nestanova::summary

BENCHMARK_MAIN();
