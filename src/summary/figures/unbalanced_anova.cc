#include "summary/figures/unbalanced_anova.h"

#include <algorithm>
#include <cmath>

#include "base/real.h"
#include "summary/figures/nested_summary.h"

namespace nestanova::summary {
namespace {

/// A figure of the output: rounded once to single precision, ties away from
/// zero as every stored value of nestanova.
std::optional<float> stored(std::optional<long double> value) {
  if (!value) return std::nullopt;
  bool overflow = false;
  const float v = roundToStored(*value, overflow);
  if (overflow) return std::nullopt;
  return v;
}

/// The means of every sample and site, and the counts behind them.
struct NestedMeans {
  std::vector<std::vector<long double>> samples;  ///< per site, per sample
  std::vector<long double> sites;
  std::vector<int64_t> siteValues;  ///< values per site
  int64_t sampleCount = 0;
};

/// The first pass: the sample, site and grand means (the grand mean and the
/// number of values go into `r`).
NestedMeans nestedMeans(const NestedValues& sites, UnbalancedAnova& r) {
  long double total = 0;
  NestedMeans m{std::vector<std::vector<long double>>(sites.size()), std::vector<long double>(sites.size()),
                std::vector<int64_t>(sites.size()), 0};
  for (size_t i = 0; i < sites.size(); ++i) {
    long double siteTotal = 0;
    for (const std::vector<double>& sample : sites[i]) {
      long double sampleTotal = 0;
      for (const double x : sample) sampleTotal += x;
      m.samples[i].push_back(sampleTotal / static_cast<long double>(sample.size()));
      siteTotal += sampleTotal;
      m.siteValues[i] += static_cast<int64_t>(sample.size());
      ++m.sampleCount;
    }
    m.sites[i] = siteTotal / static_cast<long double>(m.siteValues[i]);
    total += siteTotal;
    r.values += m.siteValues[i];
  }
  r.mean = total / static_cast<long double>(r.values);
  return m;
}

/// Sums of the counts the coefficients of the expected mean squares need.
struct CountSums {
  long double withinSites = 0;     ///< Σ_i Σ_j n_ij² / n_i
  long double squaredSamples = 0;  ///< Σ_ij n_ij²
  long double squaredSites = 0;    ///< Σ_i n_i²
};

/// The second pass: the sums of squared deviations from the means, into `r`.
CountSums sumsOfSquares(const NestedValues& sites, const NestedMeans& m, UnbalancedAnova& r) {
  CountSums c;
  for (size_t i = 0; i < sites.size(); ++i) {
    const long double ni = static_cast<long double>(m.siteValues[i]);
    long double squares = 0;
    for (size_t j = 0; j < sites[i].size(); ++j) {
      const long double nij = static_cast<long double>(sites[i][j].size());
      squares += nij * nij;
      const long double d = m.samples[i][j] - m.sites[i];
      r.ssSampling += nij * d * d;
      for (const double x : sites[i][j]) {
        const long double e = x - m.samples[i][j];
        r.ssAnalysis += e * e;
      }
    }
    c.withinSites += squares / ni;
    c.squaredSamples += squares;
    c.squaredSites += ni * ni;
    const long double d = m.sites[i] - r.mean;
    r.ssGeochem += ni * d * d;
  }
  return c;
}

/// The degrees of freedom, mean squares and coefficients n0, n0' and n0''
/// of `a` sites and `samples` samples, into `r`.
void meanSquares(int64_t a, int64_t samples, const CountSums& c, UnbalancedAnova& r) {
  const long double N = static_cast<long double>(r.values);
  r.dfGeochem = a - 1;
  r.dfSampling = samples - a;
  r.dfAnalysis = r.values - samples;
  if (r.dfGeochem > 0) {
    r.msGeochem = r.ssGeochem / static_cast<long double>(r.dfGeochem);
    r.n0Prime = (c.withinSites - c.squaredSamples / N) / static_cast<long double>(r.dfGeochem);
    r.n0Second = (N - c.squaredSites / N) / static_cast<long double>(r.dfGeochem);
  }
  if (r.dfSampling > 0) {
    r.msSampling = r.ssSampling / static_cast<long double>(r.dfSampling);
    r.n0 = (N - c.withinSites) / static_cast<long double>(r.dfSampling);
  }
  if (r.dfAnalysis > 0) r.msAnalysis = r.ssAnalysis / static_cast<long double>(r.dfAnalysis);
}

/// The variance components from the mean squares of `r`, a negative one
/// taken as 0.
void varianceComponents(UnbalancedAnova& r) {
  if (r.msAnalysis) r.varianceAnalysis = *r.msAnalysis;
  if (r.msAnalysis && r.msSampling) {
    const long double excess = *r.msSampling - *r.msAnalysis;
    r.varianceSampling = std::max(excess, 0.0L) / r.n0;
    if (r.msGeochem)
      r.varianceGeochem = std::max(*r.msGeochem - *r.msAnalysis - r.n0Prime / r.n0 * excess, 0.0L) / r.n0Second;
  }
}

}  // namespace

UnbalancedAnova unbalancedAnova(const NestedValues& sites) {
  UnbalancedAnova r;
  // Means first, then the squared deviations from them: two passes keep the
  // sums of squares free of the cancellation of Σx² − (Σx)²/N.
  const NestedMeans means = nestedMeans(sites, r);
  const CountSums counts = sumsOfSquares(sites, means, r);
  meanSquares(static_cast<int64_t>(sites.size()), means.sampleCount, counts, r);
  varianceComponents(r);
  return r;
}

MeanSquareFigures unbalancedMeanSquares(const UnbalancedAnova& anova) {
  const auto wide = [](std::optional<long double> v) -> std::optional<double> {
    if (!v) return std::nullopt;
    return static_cast<double>(*v);
  };
  return {wide(anova.msGeochem), wide(anova.msSampling), wide(anova.msAnalysis)};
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
  s.notes = levelsWithoutFreedom(unbalancedLayout(anova).freedom);
  const auto root = [](std::optional<long double> v) -> std::optional<long double> {
    if (!v) return std::nullopt;
    return std::sqrt(*v);
  };
  s.sigmaGeochem = stored(root(anova.varianceGeochem));
  s.sigmaSampling = stored(root(anova.varianceSampling));
  s.sigmaAnalysis = stored(root(anova.varianceAnalysis));
  if (anova.varianceGeochem && anova.varianceSampling && anova.varianceAnalysis) {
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
  deriveMeasurementFigures(s, settings, unbalancedLayout(anova));
  return s;
}

}  // namespace nestanova::summary
