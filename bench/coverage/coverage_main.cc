// nestanova_coverage: the simulated coverage of the classical and robust
// sigma intervals of nestanova-summary, as a Markdown table.
//   nestanova_coverage [--replicates N] [--seed S] [--threads T]
//                      [--confidence P] [--resamples B] [--sigmas G,S,A]
// Defaults: 4000 data sets per design, seed 2026, one thread, 95 %, no
// bootstrap, sigmas 2,1,1. The designs are 8×2×2, 12×2×2, 20×2×2 and the
// cost-saving design (S1A1, S1A2, S2A1) at 8 sites.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "coverage_simulation.h"

namespace {

// Ends the program with status 2, the reason and synopsis on stderr. As it never returns, main
// needs no branch after a call: the lines that follow can rely on the condition just checked.
[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr,
               "nestanova_coverage: %s\nusage: nestanova_coverage [--replicates N] [--seed S] [--threads T] "
               "[--confidence P] [--resamples B] [--sigmas G,S,A]\n",
               why);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace nestanova::coverage;
  Settings settings;
  Sigmas sigmas{2.0, 1.0, 1.0};
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    // An option standing last is refused here, before its name is looked at, so argv[++i] below is
    // a real argument.
    if (i + 1 >= argc) usage("an option without its value");
    const char* value = argv[++i];
    char* end = nullptr;
    if (option == "--replicates") {
      settings.replicates = static_cast<int32_t>(std::strtol(value, &end, 10));
    } else if (option == "--seed") {
      settings.seed = std::strtoull(value, &end, 10);
    } else if (option == "--threads") {
      settings.threads = static_cast<int32_t>(std::strtol(value, &end, 10));
    } else if (option == "--confidence") {
      settings.confidence = std::strtod(value, &end);
    } else if (option == "--resamples") {
      settings.resamples = static_cast<int32_t>(std::strtol(value, &end, 10));
    } else if (option == "--sigmas") {
      if (std::sscanf(value, "%lf,%lf,%lf", &sigmas.geochem, &sigmas.sampling, &sigmas.analysis) != 3)
        usage("--sigmas takes G,S,A");
      // The check after the chain needs the end pointer that a strto call sets; here it is still
      // null and must not be read.
      continue;
    } else {
      usage("unknown option");
    }
    // Catches a value that does not start with a number, such as "abc" or an empty one, and one
    // with something left over, such as "12x".
    if (end == value || *end != '\0') usage("a value that is not a number");
  }
  if (settings.replicates < 1 || settings.threads < 1 || settings.resamples < 0) usage("a count below its least");

  // A design's place in this list becomes its number in simulate and goes into the seeding of its
  // data sets, so inserting or reordering entries changes the draws of the designs that move. {2,
  // 1} means two samples per site, the first analysed twice and the second once: 8 × 3 = 24
  // values.
  const std::vector<Design> designs = {{"8×2×2", 8, {2, 2}},
                                       {"12×2×2", 12, {2, 2}},
                                       {"20×2×2", 20, {2, 2}},
                                       {"8 sites, cost-saving (S1A1, S1A2, S2A1)", 8, {2, 1}}};
  std::printf("Coverage of the %g %% sigma intervals: %d data sets per design, seed %llu, sigmas %g, %g, %g "
              "(geochem, sampling, analysis)%s\n\n",
              settings.confidence, settings.replicates, static_cast<unsigned long long>(settings.seed),
              sigmas.geochem, sigmas.sampling, sigmas.analysis,
              settings.resamples > 0 ? (", bootstrap " + std::to_string(settings.resamples) + " resamples").c_str()
                                     : "");
  std::fputs(coverageTable(simulate(designs, sigmas, settings)).c_str(), stdout);
  return 0;
}
