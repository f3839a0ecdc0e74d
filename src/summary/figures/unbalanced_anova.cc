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

/// Site i's sample totals and counts, in `totals` and `counts`, and its total.
long double siteTotals(const NestedValues::Site& site, std::vector<long double>& totals, std::vector<int64_t>& counts) {
  totals.clear();
  counts.clear();
  long double siteTotal = 0;
  for (const std::span<const Cell> sample : site) {
    long double sampleTotal = 0;
    for (const Cell& x : sample) sampleTotal += *x;
    totals.push_back(sampleTotal);
    counts.push_back(static_cast<int64_t>(sample.size()));
    siteTotal += sampleTotal;
  }
  return siteTotal;
}

/// The first pass: the grand mean and the number of values, into `r`; the
/// number of samples.
int64_t grandMean(const NestedValues& sites, UnbalancedAnova& r) {
  long double total = 0;
  int64_t samples = 0;
  for (const NestedValues::Site site : sites) {
    long double siteTotal = 0;
    for (const std::span<const Cell> sample : site) {
      long double sampleTotal = 0;
      for (const Cell& x : sample) sampleTotal += *x;
      siteTotal += sampleTotal;
      r.values += static_cast<int64_t>(sample.size());
      ++samples;
    }
    total += siteTotal;
  }
  r.mean = total / static_cast<long double>(r.values);
  return samples;
}

/// Sums of the counts the coefficients of the expected mean squares need.
struct CountSums {
  long double withinSites = 0;     ///< Σ_i Σ_j n_ij² / n_i
  long double squaredSamples = 0;  ///< Σ_ij n_ij²
  long double squaredSites = 0;    ///< Σ_i n_i²
};

/// The second pass: the sums of squared deviations from the sample, site
/// and grand means (each sample's and site's made again as the first pass
/// made it), into `r`.
CountSums sumsOfSquares(const NestedValues& sites, UnbalancedAnova& r) {
  CountSums c;
  std::vector<long double> totals;
  std::vector<int64_t> counts;
  for (const NestedValues::Site site : sites) {
    const long double siteTotal = siteTotals(site, totals, counts);
    int64_t values = 0;
    for (const int64_t n : counts) values += n;
    const long double ni = static_cast<long double>(values);
    const long double siteMean = siteTotal / ni;
    long double squares = 0;
    for (size_t j = 0; j < site.size(); ++j) {
      const long double nij = static_cast<long double>(counts[j]);
      const long double sampleMean = totals[j] / nij;
      squares += nij * nij;
      const long double d = sampleMean - siteMean;
      r.ssSampling += nij * d * d;
      for (const Cell& x : site[j]) {
        const long double e = *x - sampleMean;
        r.ssAnalysis += e * e;
      }
    }
    c.withinSites += squares / ni;
    c.squaredSamples += squares;
    c.squaredSites += ni * ni;
    const long double d = siteMean - r.mean;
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
  const int64_t samples = grandMean(sites, r);
  const CountSums counts = sumsOfSquares(sites, r);
  meanSquares(static_cast<int64_t>(sites.size()), samples, counts, r);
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
