/*
 * Turns one element's figures into a list of sentences, empty when nothing stands out.
 * elementWarnings adds them in a fixed order: the site count, the bootstrap, then the classical
 * and robust sigmas level by level. The numeric tests, sigmasDisagree and distinctResamples, keep
 * no state and build no text.
 */
#include "summary/figures/warnings.h"

#include <algorithm>
#include <cstdio>

namespace nestanova::summary {
namespace {

std::string threeDigits(double value) {
  char text[32];
  // Large values take an exponent: 1234 gives "1.23e+03".
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

/// A warning when the two sigma values of a level disagree.
void compareSigmas(const char* level, std::optional<double> classical, std::optional<double> robust,
                   std::optional<double> classicalShare, std::optional<double> robustShare,
                   std::vector<std::string>& out) {
  // A true result means that both sigmas hold a value, which the dereferences below rely on.
  if (!sigmasDisagree(classical, robust, classicalShare, robustShare)) return;
  out.push_back(std::string("sigma ") + level + ": classical " + threeDigits(*classical) + " and robust " +
                threeDigits(*robust) + " differ by more than a factor of 1.5 (outliers at work)");
}

}  // namespace

bool sigmasDisagree(std::optional<double> classical, std::optional<double> robust, std::optional<float> classicalShare,
                    std::optional<double> robustShare) {
  if (!classical || !robust) return false;
  // The level is passed over only when both shares are known; with one missing, the sigmas are
  // still compared.
  if (classicalShare && robustShare && *classicalShare < NegligibleShare && *robustShare < NegligibleShare) return false;
  const double low = std::min(*classical, *robust), high = std::max(*classical, *robust);
  // Multiplying instead of dividing copes with a low of 0: 0 and 0.2 give true, 0 and 0 give
  // false.
  return high > SigmaRatioLimit * low;
}

double distinctResamples(int32_t sites, double limit) {
  // C(2n − 1, n) = Π_{i=1..n} (n − 1 + i) / i, each partial product whole.
  double count = 1.0;
  // Multiplying before dividing keeps each step whole: 4 sites run 4, 10, 20, 35. The count never
  // falls, so the loop can stop at the limit before it grows huge: with limit 40, 5 sites run 5,
  // 15, 35, 70 and return 40.
  for (int32_t i = 1; i <= sites && count < limit; ++i) count = count * (sites - 1 + i) / i;
  return std::min(count, limit);
}

std::vector<std::string> elementWarnings(int32_t sites, const MethodSummary& classical, const MethodSummary& robust,
                                         const BootstrapIntervals* intervals) {
  std::vector<std::string> out;
  if (sites < FewestSites)
    out.push_back("only " + std::to_string(sites) + (sites == 1 ? " site" : " sites") +
                  ": the duplicate method asks for at least 8");
  if (intervals) {
    const double distinct = distinctResamples(sites, FewestDistinctResamples);
    // The cap equals this threshold, so a lower result is the exact count: 4 sites warn with 35, 5
    // sites do not.
    if (distinct < FewestDistinctResamples) {
      out.push_back("bootstrap over " + std::to_string(sites) + (sites == 1 ? " site" : " sites") + ": only " +
                    threeDigits(distinct) + " distinct resamples, its intervals mean little");
    } else {
      const auto zeroWidth = [&](const char* figure, const auto& interval) {
        // An empty interval gives no warning.
        if (interval && interval->first == interval->second)
          out.push_back(std::string("bootstrap interval of sigma ") + figure + " has zero width");
      };
      zeroWidth("geochem", intervals->sigmaGeochem);
      zeroWidth("sampling", intervals->sigmaSampling);
      zeroWidth("analysis", intervals->sigmaAnalysis);
      zeroWidth("total", intervals->totalSigma);
      zeroWidth("measurement", intervals->measurementSigma);
    }
  }
  compareSigmas("geochem", classical.sigmaGeochem, robust.sigmaGeochem, classical.shareGeochem, robust.shareGeochem,
                out);
  compareSigmas("sampling", classical.sigmaSampling, robust.sigmaSampling, classical.shareSampling,
                robust.shareSampling, out);
  compareSigmas("analysis", classical.sigmaAnalysis, robust.sigmaAnalysis, classical.shareAnalysis,
                robust.shareAnalysis, out);
  return out;
}

}  // namespace nestanova::summary
