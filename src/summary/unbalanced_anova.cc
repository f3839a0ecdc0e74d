/*
 * Nested analysis of variance for designs whose sites and samples may hold different numbers of
 * values. unbalancedAnova turns the values into sums of squares, mean squares and variances in
 * long double; unbalancedSummary rounds these to the stored precision and adds notes for whatever
 * could not be computed. What has no degrees of freedom stays an empty optional all the way
 * through.
 */
#include "summary/unbalanced_anova.h"

#include <algorithm>
#include <cmath>

#include "base/real.h"

namespace nestanova::summary {
namespace {

/// A figure of the output: rounded once to single precision, ties away from
/// zero as every stored value of nestanova.
std::optional<float> stored(std::optional<long double> value) {
  // An absent figure and one too large for single precision both come out empty, so no infinity
  // reaches the output.
  if (!value) return std::nullopt;
  bool overflow = false;
  const float v = roundToStored(*value, overflow);
  if (overflow) return std::nullopt;
  return v;
}

}  // namespace

// Every site needs at least one sample and every sample at least one value, since both counts are
// divisors below.
UnbalancedAnova unbalancedAnova(const NestedValues& sites) {
  UnbalancedAnova r;
  // Means first, then the squared deviations from them: two passes keep the
  // sums of squares free of the cancellation of Σx² − (Σx)²/N.
  long double total = 0;
  int64_t samples = 0;
  std::vector<std::vector<long double>> sampleMeans(sites.size());
  std::vector<long double> siteMeans(sites.size());
  std::vector<int64_t> siteValues(sites.size());
  for (size_t i = 0; i < sites.size(); ++i) {
    long double siteTotal = 0;
    for (const std::vector<float>& sample : sites[i]) {
      long double sampleTotal = 0;
      for (const float x : sample) sampleTotal += x;
      sampleMeans[i].push_back(sampleTotal / static_cast<long double>(sample.size()));
      siteTotal += sampleTotal;
      siteValues[i] += static_cast<int64_t>(sample.size());
      ++samples;
    }
    // The site mean weighs each value alike, not each sample: samples {1, 3} and {5} give 9 / 3 =
    // 3, not (2 + 5) / 2 = 3.5.
    siteMeans[i] = siteTotal / static_cast<long double>(siteValues[i]);
    total += siteTotal;
    r.values += siteValues[i];
  }
  r.mean = total / static_cast<long double>(r.values);

  // Σ_i Σ_j n_ij² / n_i, Σ_ij n_ij², Σ_i n_i².
  long double withinSites = 0, squaredSamples = 0, squaredSites = 0;
  // A site with samples of 2 and 1 values has squares = 5 and ni = 3: it adds 5/3 to withinSites,
  // 5 to squaredSamples and 9 to squaredSites.
  for (size_t i = 0; i < sites.size(); ++i) {
    const long double ni = static_cast<long double>(siteValues[i]);
    long double squares = 0;
    for (size_t j = 0; j < sites[i].size(); ++j) {
      const long double nij = static_cast<long double>(sites[i][j].size());
      squares += nij * nij;
      const long double d = sampleMeans[i][j] - siteMeans[i];
      r.ssSampling += nij * d * d;
      for (const float x : sites[i][j]) {
        const long double e = x - sampleMeans[i][j];
        r.ssAnalysis += e * e;
      }
    }
    withinSites += squares / ni;
    squaredSamples += squares;
    squaredSites += ni * ni;
    const long double d = siteMeans[i] - r.mean;
    r.ssGeochem += ni * d * d;
  }

  const int64_t a = static_cast<int64_t>(sites.size());
  const long double N = static_cast<long double>(r.values);
  // A balanced 8x2x2 design checks the formulas: 8 sites, 16 samples and 32 values give 7, 8 and
  // 16 degrees of freedom, n0 = (32 - 16) / 8 = 2, n0Prime = (16 - 2) / 7 = 2 and n0Second = (32 -
  // 4) / 7 = 4.
  r.dfGeochem = a - 1;
  r.dfSampling = samples - a;
  r.dfAnalysis = r.values - samples;
  if (r.dfGeochem > 0) {
    r.msGeochem = r.ssGeochem / static_cast<long double>(r.dfGeochem);
    r.n0Prime = (withinSites - squaredSamples / N) / static_cast<long double>(r.dfGeochem);
    r.n0Second = (N - squaredSites / N) / static_cast<long double>(r.dfGeochem);
  }
  if (r.dfSampling > 0) {
    r.msSampling = r.ssSampling / static_cast<long double>(r.dfSampling);
    r.n0 = (N - withinSites) / static_cast<long double>(r.dfSampling);
  }
  if (r.dfAnalysis > 0) r.msAnalysis = r.ssAnalysis / static_cast<long double>(r.dfAnalysis);

  if (r.msAnalysis) r.varianceAnalysis = *r.msAnalysis;
  if (r.msAnalysis && r.msSampling) {
    // `excess` may be negative. It is cut to 0 for the sampling variance but enters the geochem
    // variance uncut: with mean squares 20, 3 and 4 in the balanced design above, the sampling
    // variance is 0 and the geochem variance (20 - 4 + 1) / 4 = 4.25.
    const long double excess = *r.msSampling - *r.msAnalysis;
    r.varianceSampling = std::max(excess, 0.0L) / r.n0;
    if (r.msGeochem)
      r.varianceGeochem = std::max(*r.msGeochem - *r.msAnalysis - r.n0Prime / r.n0 * excess, 0.0L) / r.n0Second;
  }
  return r;
}

NestedLayout unbalancedLayout(const UnbalancedAnova& anova) {
  return {static_cast<double>(anova.n0),
          static_cast<double>(anova.n0Prime),
          static_cast<double>(anova.n0Second),
          {static_cast<double>(anova.dfGeochem), static_cast<double>(anova.dfSampling),
           static_cast<double>(anova.dfAnalysis)}};
}

MethodSummary unbalancedSummary(const UnbalancedAnova& anova, const FigureSettings& settings) {
  MethodSummary s;
  s.mean = stored(anova.mean);
  if (anova.dfGeochem <= 0) s.notes.push_back("geochem mean square: no degrees of freedom (one site)");
  if (anova.dfSampling <= 0) s.notes.push_back("sampling mean square: no degrees of freedom (no site has two samples)");
  if (anova.dfAnalysis <= 0)
    s.notes.push_back("analysis mean square: no degrees of freedom (no sample has two values)");
  // The variances were cut at 0 above, so the root never meets a negative number.
  const auto root = [](std::optional<long double> v) -> std::optional<long double> {
    if (!v) return std::nullopt;
    return std::sqrt(*v);
  };
  s.sigmaGeochem = stored(root(anova.varianceGeochem));
  s.sigmaSampling = stored(root(anova.varianceSampling));
  s.sigmaAnalysis = stored(root(anova.varianceAnalysis));
  if (anova.varianceGeochem && anova.varianceSampling && anova.varianceAnalysis) {
    // Total and shares come from the unrounded variances: 6, 3 and 1 give 60, 30 and 10 percent.
    // When all three are 0 the total sigma is still stored, as 0, and only the shares stay empty.
    const long double total = *anova.varianceGeochem + *anova.varianceSampling + *anova.varianceAnalysis;
    s.totalSigma = stored(std::sqrt(total));
    if (total > 0) {
      s.shareGeochem = stored(100 * *anova.varianceGeochem / total);
      s.shareSampling = stored(100 * *anova.varianceSampling / total);
      s.shareAnalysis = stored(100 * *anova.varianceAnalysis / total);
    } else {
      s.notes.push_back("percent shares: division by zero (total variance is 0)");
    }
  }
  s.meanSquares = {stored(anova.msGeochem), stored(anova.msSampling), stored(anova.msAnalysis)};
  // Comes last, so that `s` already holds the mean, the sigmas and the mean squares when it is
  // handed over.
  deriveMeasurementFigures(s, settings, unbalancedLayout(anova));
  return s;
}

}  // namespace nestanova::summary
