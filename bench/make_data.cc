// make_data: writes a raw-data file of a given design for the benchmarks
// (the kind of data is described in sample_data.h).
//
//   make_data FILE ELEMENTS SITES SAMPLES ANALYSES [SEED]
//   make_data big.dat 1000 240 5 5     -> 1000 elements of 6000 values, 36 MB
//
// The same arguments always give the same bytes; SEED defaults to 1.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sample_data.h"

namespace {

int usage() {
  std::fputs("usage: make_data FILE ELEMENTS SITES SAMPLES ANALYSES [SEED]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) return usage();
  const long elements = std::atol(argv[2]);
  const nestanova::bench::SampleData::Shape shape{std::atol(argv[3]), std::atol(argv[4]), std::atol(argv[5])};
  const uint64_t seed = argc == 7 ? std::strtoull(argv[6], nullptr, 10) : 1;
  if (elements < 0 || shape.sites < 0 || shape.samples < 0 || shape.analyses < 0) return usage();

  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  nestanova::bench::SampleData data(shape, seed);
  bool ok = true;
  const auto emit = [&](const std::string& line) {
    ok = ok && std::fwrite(line.data(), 1, line.size(), file) == line.size();
  };
  for (long e = 0; e < elements; ++e) data.element(emit);
  if (std::fclose(file) != 0 || !ok) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
