#include "summary/figures/robust_nested_anova.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nestanova::summary {
namespace {

/// Passes after which an iteration gives up on a rule that never holds, as
/// in nestanova's analysis.
constexpr int32_t MaxPasses = 10000;

/// The values of one level in groups of any size: group g holds
/// values[starts[g] .. starts[g + 1]).
struct Groups {
  std::vector<double> values;
  std::vector<size_t> starts{0};

  size_t count() const { return starts.size() - 1; }
  size_t size(size_t g) const { return starts[g + 1] - starts[g]; }
  void close() { starts.push_back(values.size()); }
  /// Σ (n_g − 1), the degrees of freedom of the level.
  int64_t freedom() const {
    int64_t df = 0;
    for (size_t g = 0; g < count(); ++g) df += static_cast<int64_t>(size(g)) - 1;
    return df;
  }
};

/// What the final pass of an iteration winsorised against: each group's
/// bound and start location, and the final scale.
struct FinalPass {
  std::vector<double> bounds, locations;
  double scale = 0.0;
};

/// Huber's proposal 2 on `groups` from the start `locations` and `scale`,
/// which leave as the final ones; the final pass is kept in `last`.
void huberIterate(const Groups& groups, std::vector<double>& locations, double& scale, StopRule rule,
                  FinalPass& last) {
  const size_t count = groups.count();
  std::vector<double> factor(count);
  for (size_t g = 0; g < count; ++g) {
    const double n = static_cast<double>(groups.size(g));
    factor[g] = std::sqrt((n - 1.0) / n) * RobustHuberK;
  }
  const double divisor = RobustHuberBeta * static_cast<double>(groups.freedom());

  // The states of the two passes before, for the guard against a cycle.
  std::vector<double> history[2] = {locations, {}};
  double historyScale[2] = {scale, 0.0};
  for (int32_t pass = 1;; ++pass) {
    const double previous = scale;
    last.locations = locations;
    last.bounds.assign(count, 0.0);
    double ss = 0.0;
    for (size_t g = 0; g < count; ++g) {
      const size_t n = groups.size(g);
      if (n < 2) continue;  // a group of one: no residual, its location stays
      const double bound = scale * factor[g];
      last.bounds[g] = bound;
      const double at = locations[g];
      double sum = 0.0;
      for (size_t m = groups.starts[g]; m < groups.starts[g + 1]; ++m) {
        const double r = groups.values[m] - at;
        double e = bound < r ? bound : r;
        if (-bound > e) e = -bound;
        sum += e;
        ss += e * e;
      }
      locations[g] = at + sum / static_cast<double>(n);
    }
    scale = std::sqrt(ss / divisor);
    last.scale = scale;

    if (rule == StopRule::exactRepeat) {
      if (scale == previous) return;
    } else if (scale == 0.0 || std::fabs(scale - previous) / scale < RobustScaleTolerance) {
      return;
    }
    if (pass == MaxPasses) return;
    const int slot = pass % 2;  // the state of pass − 2
    if (pass >= 2 && scale == historyScale[slot] && locations == history[slot]) return;
    historyScale[slot] = scale;
    history[slot] = locations;
  }
}

/// The start scale of a level: `factor` × the median deviation of the
/// members of groups of two or more from their start locations, or, when
/// that is not above 0, √(fallback ÷ divisor).
double startScale(const Groups& groups, const std::vector<double>& locations, double factor,
                  std::optional<double> fallback, double divisor) {
  std::vector<double> deviations;
  for (size_t g = 0; g < groups.count(); ++g) {
    if (groups.size(g) < 2) continue;
    for (size_t m = groups.starts[g]; m < groups.starts[g + 1]; ++m)
      deviations.push_back(std::fabs(groups.values[m] - locations[g]));
  }
  double s = medianOf(std::move(deviations)) * factor;
  if (!(s > 0.0)) s = fallback ? std::sqrt(*fallback / divisor) : 0.0;
  return s;
}

/// The place of member `m` of group `g` of a level in the NestedValues.
struct Place {
  int32_t site, sample, analysis;
};

/// Appends the members of `groups` that the final pass winsorised, counting
/// them in `clipped`; `place` names member m of group g.
template <typename PlaceOf>
void downWeighted(RobustLevel level, const Groups& groups, const FinalPass& last, PlaceOf place, int64_t& clipped,
                  std::vector<RobustDownWeighted>& out) {
  for (size_t g = 0; g < groups.count(); ++g) {
    if (groups.size(g) < 2) continue;
    const double bound = last.bounds[g];
    for (size_t m = groups.starts[g]; m < groups.starts[g + 1]; ++m) {
      const double r = groups.values[m] - last.locations[g];
      if (!(r > bound || r < -bound)) continue;
      ++clipped;
      const double residual =
          last.scale > 0.0 ? r / last.scale : std::copysign(std::numeric_limits<double>::infinity(), r);
      const Place p = place(g, m - groups.starts[g]);
      out.push_back({level, p.site, p.sample, p.analysis, groups.values[m], residual});
    }
  }
}

/// The harmonic means that turn the level scales into mean squares (see
/// the header): n_S, g and m_G.
struct Replication {
  double analysesPerSample;  ///< n_S
  double samplesPerSite;     ///< g
  double valuesPerSite;      ///< m_G
};

Replication replicationOf(const NestedValues& sites) {
  std::vector<double> sampling, samplingWeights, samples, perSite, ones;
  for (const auto& site : sites) {
    const double b = static_cast<double>(site.size());
    std::vector<double> counts, unit(site.size(), 1.0);
    for (const auto& sample : site) counts.push_back(static_cast<double>(sample.size()));
    if (site.size() >= 2) {
      sampling.insert(sampling.end(), counts.begin(), counts.end());
      samplingWeights.insert(samplingWeights.end(), site.size(), (b - 1.0) / b);
    }
    samples.push_back(b);
    perSite.push_back(b * harmonicMean(counts, unit));
    ones.push_back(1.0);
  }
  if (sampling.empty()) {  // no sampling freedom: n_S serves the fallback only
    for (const auto& site : sites)
      for (const auto& sample : site) sampling.push_back(static_cast<double>(sample.size()));
    samplingWeights.assign(sampling.size(), 1.0);
  }
  return {harmonicMean(sampling, samplingWeights), harmonicMean(samples, ones), harmonicMean(perSite, ones)};
}

}  // namespace

double medianOf(std::vector<double> values) {
  if (values.empty()) return 0.0;
  const size_t h = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(h), values.end());
  const double upper = values[h];
  if (values.size() % 2 != 0) return upper;
  const double lower = *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(h));
  return (upper + lower) * 0.5;
}

double harmonicMean(const std::vector<double>& x, const std::vector<double>& weights) {
  if (x.empty()) return 0.0;
  if (std::all_of(x.begin(), x.end(), [&](double v) { return v == x.front(); })) return x.front();
  double total = 0.0, reciprocal = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    total += weights[i];
    reciprocal += weights[i] / x[i];
  }
  return total / reciprocal;
}

RobustNestedAnova robustNestedAnova(const NestedValues& sites, const NestedMeanSquares& classical) {
  RobustNestedAnova r;
  const Replication rep = replicationOf(sites);
  const double analysesAtGeochem = rep.valuesPerSite / rep.samplesPerSite;  // a_G
  r.layout.n0 = rep.analysesPerSample;
  r.layout.n0Prime = analysesAtGeochem;
  r.layout.n0Second = analysesAtGeochem * rep.samplesPerSite;

  std::vector<RobustDownWeighted> analysisOut, samplingOut;

  // 1. Analysis level: the observations of each sample about its mean.
  Groups analyses;
  std::vector<Place> samplePlaces;
  std::vector<double> sampleMeans;
  for (size_t i = 0; i < sites.size(); ++i) {
    for (size_t j = 0; j < sites[i].size(); ++j) {
      double sum = 0.0;
      for (const double x : sites[i][j]) {
        analyses.values.push_back(x);
        sum += x;
      }
      analyses.close();
      sampleMeans.push_back(sum / static_cast<double>(sites[i][j].size()));
      samplePlaces.push_back({static_cast<int32_t>(i), static_cast<int32_t>(j), -1});
    }
  }
  r.layout.freedom.analysis = static_cast<double>(analyses.freedom());
  if (analyses.freedom() > 0) {
    double s = startScale(analyses, sampleMeans, 1.0, classical.analysis, 1.0);
    FinalPass last;
    huberIterate(analyses, sampleMeans, s, StopRule::exactRepeat, last);
    r.meanSquares.analysis = s * s;
    downWeighted(
        RobustLevel::analysis, analyses, last,
        [&](size_t g, size_t m) {
          return Place{samplePlaces[g].site, samplePlaces[g].sample, static_cast<int32_t>(m)};
        },
        r.clipped.analysis, analysisOut);
  }

  // 2. Sampling level: the robust sample means of each site about their median.
  Groups samples;
  std::vector<double> siteMeans;
  for (size_t i = 0, at = 0; i < sites.size(); ++i) {
    const size_t first = at;
    for (size_t j = 0; j < sites[i].size(); ++j) samples.values.push_back(sampleMeans[at++]);
    samples.close();
    siteMeans.push_back(medianOf({samples.values.begin() + static_cast<std::ptrdiff_t>(first),
                                  samples.values.end()}));
  }
  r.layout.freedom.sampling = static_cast<double>(samples.freedom());
  if (samples.freedom() > 0) {
    double s = startScale(samples, siteMeans, RobustMadFactor, classical.sampling, rep.analysesPerSample);
    FinalPass last;
    huberIterate(samples, siteMeans, s, StopRule::exactRepeat, last);
    r.meanSquares.sampling = rep.analysesPerSample * s * s;
    downWeighted(
        RobustLevel::sampling, samples, last,
        [](size_t g, size_t m) { return Place{static_cast<int32_t>(g), static_cast<int32_t>(m), -1}; },
        r.clipped.sampling, samplingOut);
  }

  // 3. Geochem level: the robust site means as one group about their median.
  Groups geochem;
  geochem.values = siteMeans;
  geochem.close();
  std::vector<double> mean{medianOf(siteMeans)};
  r.layout.freedom.geochem = static_cast<double>(geochem.freedom());
  if (geochem.freedom() > 0) {
    double s = startScale(geochem, mean, RobustMadFactor, classical.geochem, r.layout.n0Second);
    FinalPass last;
    huberIterate(geochem, mean, s, StopRule::relativeChange, last);
    r.meanSquares.geochem = s * s * analysesAtGeochem * rep.samplesPerSite;
    downWeighted(
        RobustLevel::geochem, geochem, last,
        [](size_t, size_t m) { return Place{static_cast<int32_t>(m), -1, -1}; }, r.clipped.geochem, r.downWeighted);
  }
  r.mean = mean.front();
  // Geochem first, then sampling, then analysis.
  r.downWeighted.insert(r.downWeighted.end(), samplingOut.begin(), samplingOut.end());
  r.downWeighted.insert(r.downWeighted.end(), analysisOut.begin(), analysisOut.end());

  // 4. The components from the robust mean squares, as the classical ones.
  r.variances = componentsOfMeanSquares(r.meanSquares, r.layout);
  return r;
}

}  // namespace nestanova::summary
