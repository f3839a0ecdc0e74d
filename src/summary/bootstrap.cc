/*
 * Puts intervals on the robust sigmas of one element by drawing whole sites with replacement,
 * analysing each drawn data set and reading the interval off the sorted figures. The generator
 * depends on the seed and the element number alone, so an element's draws do not depend on which
 * elements came before it. The scratch workspace is overwritten by every resample, while the
 * element's own is read from and has to stay a different one.
 */
#include "summary/bootstrap.h"

#include <algorithm>

namespace nestanova::summary {

std::mt19937_64 resampleGenerator(uint64_t seed, int32_t element) {
  std::seed_seq sequence{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32),
                         static_cast<uint32_t>(element)};
  return std::mt19937_64(sequence);
}

uint32_t drawBelow(std::mt19937_64& generator, uint32_t n) {
  // Draws below 2^64 mod n would make the low indices a little more likely;
  // they are drawn again.
  const uint64_t bound = n;
  // Unsigned wrap-around makes 0 - bound equal to 2^64 - n, whose remainder is 2^64 mod n. For n =
  // 10 that is 6, so draws 0 to 5 are repeated. An n of 0 would divide by zero; the caller below
  // draws only inside its loop over the sites.
  const uint64_t rejected = (0 - bound) % bound;
  while (true) {
    const uint64_t r = generator();
    if (r >= rejected) return static_cast<uint32_t>(r % bound);
  }
}

template <typename T>
Interval<T> percentileInterval(std::vector<T>& values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  // Nearest ranks in whole numbers: ⌈25 × B ÷ 1000⌉ and ⌈975 × B ÷ 1000⌉,
  // at least 1.
  const size_t count = values.size();
  // Turns the rank into an index: 1000 values give 24 and 974, 10 values give 0 and 9.
  const auto rank = [&](size_t perMille) { return std::max<size_t>((perMille * count + 999) / 1000, 1) - 1; };
  return std::pair<T, T>{values[rank(25)], values[rank(975)]};
}

// The template is defined in this file, so another value type needs its own line here to link.
template Interval<float> percentileInterval(std::vector<float>&);
template Interval<double> percentileInterval(std::vector<double>&);

BootstrapIntervals bootstrapRobustSigmas(const Design& design, Workspace& element, Workspace& scratch,
                                         FailureRecorder& recorder, int32_t resamples, uint64_t seed,
                                         int32_t elementNumber) {
  std::mt19937_64 generator = resampleGenerator(seed, elementNumber);
  std::vector<float> geochem, sampling, analysis, total;
  std::vector<double> measurement;
  const auto keep = [](auto& list, const auto& figure) {
    if (figure) list.push_back(*figure);
  };
  for (int32_t b = 0; b < resamples; ++b) {
    for (int32_t i = 0; i < design.sites; ++i) {
      // A site brings all its samples and analyses along, which keeps the spread within sites as
      // it was measured.
      const auto from = static_cast<int32_t>(drawBelow(generator, static_cast<uint32_t>(design.sites)));
      for (int32_t j = 0; j < design.samples; ++j)
        for (int32_t k = 0; k < design.analyses; ++k) scratch.observation(i, j, k) = element.observation(from, j, k);
    }
    // The coverage factor plays no part in the sigma values.
    const MethodSummary robust = analyseElement(design, scratch, recorder, FigureSettings{}).robust;
    keep(geochem, robust.sigmaGeochem);
    keep(sampling, robust.sigmaSampling);
    keep(analysis, robust.sigmaAnalysis);
    keep(total, robust.totalSigma);
    keep(measurement, robust.measurementSigma);
  }

  BootstrapIntervals intervals;
  intervals.resamples = resamples;
  const auto leftOut = [&](const char* figure, size_t kept) {
    // The interval then rests on the kept figures alone, and the note says how many are lacking.
    if (kept == static_cast<size_t>(resamples)) return;
    intervals.notes.push_back(std::string(figure) + " interval: " + std::to_string(resamples - kept) + " of " +
                              std::to_string(resamples) + " resamples left out (empty in those)");
  };
  leftOut("geochem sigma", geochem.size());
  leftOut("sampling sigma", sampling.size());
  leftOut("analysis sigma", analysis.size());
  leftOut("total sigma", total.size());
  leftOut("measurement sigma", measurement.size());
  intervals.sigmaGeochem = percentileInterval(geochem);
  intervals.sigmaSampling = percentileInterval(sampling);
  intervals.sigmaAnalysis = percentileInterval(analysis);
  intervals.totalSigma = percentileInterval(total);
  intervals.measurementSigma = percentileInterval(measurement);
  return intervals;
}

}  // namespace nestanova::summary
