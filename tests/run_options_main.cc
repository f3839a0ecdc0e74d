// nestanova with run options, for the tests and benchmarks that compare the
// runs on one thread and on several, or the two Huber sweeps: the same
// dialogue as the shipped program, which takes no arguments.
//   nestanova_run_options [--threads N] [--scalar-sweep]
// N is a whole number from 1 (1: the elements one after the other); without
// it every core takes part.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "driver/run_driver.h"

int main(int argc, char** argv) {
  nestanova::RunOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--threads" && i + 1 < argc) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || n < 1 || n > 1024) {
        std::fprintf(stderr, "nestanova_run_options: --threads takes a whole number from 1 to 1024\n");
        return 2;
      }
      options.threads = static_cast<int32_t>(n);
    } else if (arg == "--scalar-sweep") {
      options.scalarSweep = true;
    } else {
      std::fprintf(stderr, "usage: nestanova_run_options [--threads N] [--scalar-sweep]\n");
      return 2;
    }
  }
  return nestanova::runNestanova(options);
}
