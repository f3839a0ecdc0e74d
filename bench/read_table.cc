// read_table: reads a data file as nestanova-summary does (readDataSet, the
// format by the file's name and head) and nothing more, for the benchmark of
// the reading: prints the seconds that the reading took, the elements,
// sites and cells read, and a checksum of the values, or the message.
//
//   read_table FILE [RUNS]   -> "0.084 s  3 elements  300000 sites  1200000 cells  sum 6.03e+09"
//
// With RUNS it reads the file that many times and prints the median.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "summary/input/data_reader.h"

int main(int argc, char** argv) {
  using namespace nestanova::summary;
  if (argc != 2 && argc != 3) {
    std::fputs("usage: read_table FILE [RUNS]\n", stderr);
    return 2;
  }
  const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 1;
  ReadOptions options;
  options.dataFile = argv[1];
  options.singleArithmetic = false;
  std::vector<double> seconds;
  size_t sites = 0, cells = 0, elements = 0;
  double sum = 0;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    const DataOutcome outcome = readDataSet(options);
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!outcome.data) {
      std::fprintf(stderr, "%s\n", outcome.error.c_str());
      return 1;
    }
    elements = outcome.data->elements.size(), sites = cells = 0, sum = 0;
    for (const ElementData& e : outcome.data->elements)
      for (const SiteData& s : e.sites) {
        ++sites;
        for (const Cell& c : s.cells) cells += c.has_value(), sum += c.value_or(0.0);
      }
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("%.3f s  %zu elements  %zu sites  %zu cells  sum %.6e\n", seconds[(seconds.size() - 1) / 2], elements,
              sites, cells, sum);
  return 0;
}
