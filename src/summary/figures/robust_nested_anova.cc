#include "summary/figures/robust_nested_anova.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "summary/common/middle_keys.h"

namespace nestanova::summary {
namespace {

/// Passes after which an iteration gives up on a rule that never holds, as
/// in nestanova's analysis.
constexpr int32_t MaxPasses = 10000;

inline double valueOf(double x) { return x; }
inline double valueOf(const Cell& c) { return *c; }

/// The values of one level in groups of any size, seen where they are
/// held: group g holds values[start(g) .. start(g) + size(g)); either every
/// group has `uniform` members, or `starts` gives where each begins (and
/// one beyond the last).
template <class T>
struct Groups {
  std::span<const T> values;
  size_t uniform = 0, groups = 0;  ///< without starts: the members of each group, and the groups
  std::span<const size_t> starts;

  size_t count() const { return starts.empty() ? groups : starts.size() - 1; }
  size_t start(size_t g) const { return starts.empty() ? g * uniform : starts[g]; }
  size_t size(size_t g) const { return starts.empty() ? uniform : starts[g + 1] - starts[g]; }
  /// Σ (n_g − 1), the degrees of freedom of the level.
  int64_t freedom() const {
    int64_t df = 0;
    for (size_t g = 0; g < count(); ++g) df += static_cast<int64_t>(size(g)) - 1;
    return df;
  }
};

/// The winsorising factor of a group of n members: √((n − 1) ÷ n) × 1.5,
/// made once for each size met.
class Factors {
 public:
  double operator()(size_t n) {
    if (n >= known_.size()) {
      if (n > 4096) return factor(n);
      known_.resize(n + 1, 0.0);
    }
    if (known_[n] == 0.0) known_[n] = factor(n);
    return known_[n];
  }

 private:
  static double factor(size_t n) {
    const double size = static_cast<double>(n);
    return std::sqrt((size - 1.0) / size) * RobustHuberK;
  }
  std::vector<double> known_;
};

/// What the final pass of an iteration winsorised against: each group's
/// start location, the scale it began with (a group's bound is that scale
/// times the group's factor) and the final scale.
struct FinalPass {
  std::vector<double> locations;
  double startScale = 0.0, scale = 0.0;
};

/// A print of locations, the same for locations equal as numbers (0 and −0 alike).
uint64_t printOf(const std::vector<double>& locations) {
  uint64_t print = 0;
  for (const double x : locations) print = (print ^ std::bit_cast<uint64_t>(x + 0.0)) * 0x9E3779B97F4A7C15u;
  return print;
}

/// Huber's proposal 2 on `groups` from the start `locations` and `scale`,
/// which leave as the final ones; the final pass is kept in `last`.
///
/// The guard against a cycle stops where the locations and scale are those
/// of two passes before. It keeps a print of each pass's locations rather
/// than the locations: where the scale and the print are those of two
/// passes before, the locations of this pass are kept, and two passes later
/// they are compared; a cycle found so stops two passes later than where it
/// closed, in the very same state, since the passes between repeat it.
/// Near the last pass every pass's locations are kept, so that a cycle
/// closing there is found where it closes.
template <class T>
void huberIterate(const Groups<T>& groups, std::vector<double>& locations, double& scale, StopRule rule,
                  FinalPass& last) {
  const size_t count = groups.count();
  Factors factors;
  const double divisor = RobustHuberBeta * static_cast<double>(groups.freedom());
  std::vector<double> next(count);

  // The two passes before, by the parity of their number (pass 0 is the start).
  struct Before {
    double scale = 0.0;
    uint64_t print = 0;
    int32_t kept = -1;  ///< the pass whose locations `locations` holds, −1 none
    std::vector<double> locations;
  };
  Before before[2];
  before[0].scale = scale;
  before[0].print = printOf(locations);
  for (int32_t pass = 1;; ++pass) {
    const double previous = scale;
    double ss = 0.0;
    for (size_t g = 0; g < count; ++g) {
      const size_t n = groups.size(g);
      const double at = locations[g];
      if (n < 2) {  // a group of one: no residual, its location stays
        next[g] = at;
        continue;
      }
      const double bound = scale * factors(n);
      double sum = 0.0;
      for (size_t m = groups.start(g), end = m + n; m < end; ++m) {
        const double r = valueOf(groups.values[m]) - at;
        double e = bound < r ? bound : r;
        if (-bound > e) e = -bound;
        sum += e;
        ss += e * e;
      }
      next[g] = at + sum / static_cast<double>(n);
    }
    scale = std::sqrt(ss / divisor);
    locations.swap(next);  // `next` holds the locations this pass started from
    last.startScale = previous;
    last.scale = scale;

    bool stop = false;
    if (rule == StopRule::exactRepeat) {
      stop = scale == previous;
    } else {
      stop = scale == 0.0 || std::fabs(scale - previous) / scale < RobustScaleTolerance;
    }
    stop = stop || pass == MaxPasses;
    if (!stop) {
      Before& b = before[pass % 2];  // pass − 2
      const uint64_t print = printOf(locations);
      bool keep = pass >= MaxPasses - 3;
      if (pass >= 2 && scale == b.scale && print == b.print) {
        if (b.kept == pass - 2) stop = locations == b.locations;
        else keep = true;
      }
      if (!stop) {
        b.scale = scale;
        b.print = print;
        b.kept = keep ? pass : -1;
        if (keep) b.locations = locations;
      }
    }
    if (stop) {
      last.locations = std::move(next);
      return;
    }
  }
}

/// The median of `values`, reordered as it is found: the middle value, or
/// the two middle ones summed and halved; 0 for none.
double medianInPlace(std::span<double> values) {
  if (values.empty()) return 0.0;
  const size_t h = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(h), values.end());
  const double upper = values[h];
  if (values.size() % 2 != 0) return upper;
  const double lower = *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(h));
  return (upper + lower) * 0.5;
}

/// The start scale of a level: `factor` × the median deviation of the
/// members of groups of two or more from their start locations, or, when
/// that is not above 0, √(fallback ÷ divisor). The median is found by
/// selection on the deviations' bits (they are not below 0), in passes that
/// make them again, as sorting them would give it.
template <class T>
double startScale(const Groups<T>& groups, const std::vector<double>& locations, double factor,
                  std::optional<double> fallback, double divisor) {
  const MiddleKeys m = middleKeys([&](const auto& take) {
    for (size_t g = 0; g < groups.count(); ++g) {
      const size_t n = groups.size(g);
      if (n < 2) continue;
      for (size_t i = groups.start(g), end = i + n; i < end; ++i)
        take(std::bit_cast<uint64_t>(std::fabs(valueOf(groups.values[i]) - locations[g])));
    }
  });
  double median = 0.0;
  if (m.count > 0) {
    const double upper = std::bit_cast<double>(m.upper);
    median = m.count % 2 != 0 ? upper : (upper + std::bit_cast<double>(m.lower)) * 0.5;
  }
  double s = median * factor;
  if (!(s > 0.0)) s = fallback ? std::sqrt(*fallback / divisor) : 0.0;
  return s;
}

/// The place of member `m` of group `g` of a level in the NestedValues.
struct Place {
  int32_t site, sample, analysis;
};

/// Appends the members of `groups` that the final pass winsorised, counting
/// them in `clipped`; `place` names member m of group g.
template <class T, typename PlaceOf>
void downWeighted(RobustLevel level, const Groups<T>& groups, const FinalPass& last, PlaceOf place, int64_t& clipped,
                  std::vector<RobustDownWeighted>& out) {
  Factors factors;
  // Counted first, so that the list of a large level takes its room once.
  size_t count = 0;
  for (size_t g = 0; g < groups.count(); ++g) {
    const size_t n = groups.size(g);
    if (n < 2) continue;
    const double bound = last.startScale * factors(n);
    for (size_t m = groups.start(g), end = m + n; m < end; ++m) {
      const double r = valueOf(groups.values[m]) - last.locations[g];
      count += r > bound || r < -bound;
    }
  }
  out.reserve(out.size() + count);
  for (size_t g = 0; g < groups.count(); ++g) {
    const size_t n = groups.size(g);
    if (n < 2) continue;
    const double bound = last.startScale * factors(n);
    for (size_t m = groups.start(g), end = m + n; m < end; ++m) {
      const double value = valueOf(groups.values[m]);
      const double r = value - last.locations[g];
      if (!(r > bound || r < -bound)) continue;
      ++clipped;
      const double residual =
          last.scale > 0.0 ? r / last.scale : std::copysign(std::numeric_limits<double>::infinity(), r);
      const Place p = place(g, m - groups.start(g));
      out.push_back({level, p.site, p.sample, p.analysis, value, residual});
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

/// A harmonic mean made as values come, as harmonicMean makes it of the
/// whole list: the common value when all are equal, else Σw ÷ Σ(w ÷ x).
class HarmonicMean {
 public:
  void add(double x, double weight) {
    if (count_ == 0) first_ = x;
    same_ = same_ && x == first_;
    total_ += weight;
    reciprocal_ += weight / x;
    ++count_;
  }
  double mean() const { return count_ == 0 ? 0.0 : same_ ? first_ : total_ / reciprocal_; }
  size_t count() const { return count_; }

 private:
  double first_ = 0.0, total_ = 0.0, reciprocal_ = 0.0;
  bool same_ = true;
  size_t count_ = 0;
};

Replication replicationOf(const NestedValues& sites) {
  HarmonicMean sampling, samples, perSite;
  for (const NestedValues::Site site : sites) {
    const double b = static_cast<double>(site.size());
    HarmonicMean counts;
    for (const std::span<const Cell> sample : site) counts.add(static_cast<double>(sample.size()), 1.0);
    if (site.size() >= 2)
      for (const std::span<const Cell> sample : site) sampling.add(static_cast<double>(sample.size()), (b - 1.0) / b);
    samples.add(b, 1.0);
    perSite.add(b * counts.mean(), 1.0);
  }
  if (sampling.count() == 0) {  // no sampling freedom: n_S serves the fallback only
    for (const NestedValues::Site site : sites)
      for (const std::span<const Cell> sample : site) sampling.add(static_cast<double>(sample.size()), 1.0);
  }
  return {sampling.mean(), samples.mean(), perSite.mean()};
}

}  // namespace

double medianOf(std::vector<double> values) { return medianInPlace(values); }

double harmonicMean(const std::vector<double>& x, const std::vector<double>& weights) {
  HarmonicMean mean;
  for (size_t i = 0; i < x.size(); ++i) mean.add(x[i], weights[i]);
  return mean.mean();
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
  const Groups<Cell> analyses{sites.all(), sites.valuesPerSample(), sites.sampleCount(), sites.sampleStarts()};
  std::vector<double> sampleMeans(analyses.count());
  for (size_t g = 0; g < analyses.count(); ++g) {
    double sum = 0.0;
    for (size_t m = analyses.start(g), end = m + analyses.size(g); m < end; ++m) sum += *analyses.values[m];
    sampleMeans[g] = sum / static_cast<double>(analyses.size(g));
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
          const size_t site = sites.siteOf(g);
          return Place{static_cast<int32_t>(site), static_cast<int32_t>(g - sites[site].firstSample()),
                       static_cast<int32_t>(m)};
        },
        r.clipped.analysis, analysisOut);
  }

  // 2. Sampling level: the robust sample means of each site about their median.
  const Groups<double> samples{sampleMeans, sites.samplesPerSite(), sites.size(), sites.siteStarts()};
  std::vector<double> siteMeans(samples.count()), middle;
  for (size_t i = 0; i < samples.count(); ++i) {
    const auto first = sampleMeans.begin() + static_cast<std::ptrdiff_t>(samples.start(i));
    middle.assign(first, first + static_cast<std::ptrdiff_t>(samples.size(i)));
    siteMeans[i] = medianInPlace(middle);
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
  std::vector<double>().swap(sampleMeans);

  // 3. Geochem level: the robust site means as one group about their median.
  const Groups<double> geochem{siteMeans, siteMeans.size(), 1, {}};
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
  // Geochem first, then sampling, then analysis, each list let go once it is in.
  r.downWeighted.reserve(r.downWeighted.size() + samplingOut.size() + analysisOut.size());
  r.downWeighted.insert(r.downWeighted.end(), samplingOut.begin(), samplingOut.end());
  std::vector<RobustDownWeighted>().swap(samplingOut);
  r.downWeighted.insert(r.downWeighted.end(), analysisOut.begin(), analysisOut.end());

  // 4. The components from the robust mean squares, as the classical ones.
  r.variances = componentsOfMeanSquares(r.meanSquares, r.layout);
  return r;
}

}  // namespace nestanova::summary
