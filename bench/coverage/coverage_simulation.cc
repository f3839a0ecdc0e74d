/*
 * Estimates by simulation how often sigma intervals hold the sigmas the data were drawn with. For
 * each design, simulate lets its threads take data set numbers from a shared counter; each data
 * set is drawn, analysed by all requested methods and stored under its number. Only when the
 * threads have finished are the outcomes counted into rows, which coverageTable turns into
 * percentages. Because a data set depends on its numbers and the seed, not on the thread that
 * draws it, scheduling does not alter the result.
 */
#include "coverage_simulation.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <random>
#include <thread>

#include "classical_figures.h"
#include "summary/figures/bootstrap.h"
#include "summary/figures/robust_intervals.h"
#include "summary/figures/robust_nested_anova.h"

namespace nestanova::coverage {
namespace {

/// Standard normals by Box–Muller, from 53-bit uniforms in (0, 1).
class Normals {
 public:
  explicit Normals(std::mt19937_64& generator) : generator_(generator) {}
  double next() {
    // Box–Muller yields two normals from two uniforms; the second waits here for the next call, so
    // the uniforms are used up in pairs.
    if (spare_) {
      const double z = *spare_;
      spare_.reset();
      return z;
    }
    const double u = uniform(), v = uniform();
    const double radius = std::sqrt(-2.0 * std::log(u)), angle = 2.0 * std::numbers::pi * v;
    spare_ = radius * std::sin(angle);
    return radius * std::cos(angle);
  }

 private:
  // The shift keeps the upper 53 bits, as many as a double holds exactly. The added half keeps a
  // draw of 0 away from zero, at 0.5 × 2^-53 = 2^-54, so that the logarithm in next() stays
  // finite.
  double uniform() { return (static_cast<double>(generator_() >> 11) + 0.5) * 0x1p-53; }
  std::mt19937_64& generator_;
  std::optional<double> spare_;
};

/// Counts a data set, and whether its interval holds `truth`: a data set
/// that gave no interval counts as one that missed.
void tally(const summary::Interval<double>& interval, double truth, int64_t& held, int64_t& made) {
  ++made;
  if (interval) held += interval->first <= truth && truth <= interval->second;
}

/// The intervals of one data set by each method, in the order of the rows.
struct Outcome {
  summary::SigmaIntervals classical, robust, bootstrap;
};

/// The bootstrap's percentile intervals of the robust sigmas, from
/// nestanova-summary's own bootstrap of the element.
summary::SigmaIntervals percentileBootstrap(const summary::NestedLists& sites, const Settings& settings,
                                            int32_t designNumber, int32_t replicate) {
  // The design number is added to the seed: with seed 2026, the fourth design (number 3)
  // bootstraps with 2029.
  const summary::BootstrapIntervals b = summary::bootstrapDouble(
      sites, settings.resamples, settings.seed + static_cast<uint64_t>(designNumber), replicate, nullptr, settings.confidence);
  const auto wide = [](const auto& i) -> summary::Interval<double> {
    if (!i) return std::nullopt;
    return std::pair<double, double>{i->first, i->second};
  };
  return {wide(b.sigmaGeochem), wide(b.sigmaSampling), wide(b.sigmaAnalysis), wide(b.measurementSigma)};
}

// Applies the methods to the same data set, so their rows differ by method and not by the luck of
// the draw. The classical mean squares are also an input of the robust analysis and must come
// first.
Outcome analyse(const Design& design, const Sigmas& sigmas, const Settings& settings, int32_t designNumber,
                int32_t replicate) {
  const summary::NestedLists sites = drawDataSet(design, sigmas, settings.seed, designNumber, replicate);
  const ClassicalFigures classical = classicalFigures(sites);
  const summary::RobustNestedAnova robust = summary::robustNestedAnova(sites, classical.meanSquares);
  Outcome o;
  o.classical = summary::sigmaIntervals(classical.meanSquares, classical.layout, settings.confidence);
  o.robust = summary::robustIntervals(robust, settings.confidence);
  if (settings.resamples > 0) o.bootstrap = percentileBootstrap(sites, settings, designNumber, replicate);
  return o;
}

void count(const summary::SigmaIntervals& intervals, const Sigmas& s, Row& row) {
  tally(intervals.sigmaGeochem, s.geochem, row.held[Geochem], row.made[Geochem]);
  tally(intervals.sigmaSampling, s.sampling, row.held[Sampling], row.made[Sampling]);
  tally(intervals.sigmaAnalysis, s.analysis, row.held[Analysis], row.made[Analysis]);
  // Sampling and analysis errors are drawn independently, so their variances add: sigmas 1 and 1
  // give a true measurement sigma of √2, about 1.414.
  tally(intervals.measurementSigma, std::hypot(s.sampling, s.analysis), row.held[Measurement],
        row.made[Measurement]);
}

}  // namespace

summary::NestedLists drawDataSet(const Design& design, const Sigmas& sigmas, uint64_t seed, int32_t designNumber,
                                  int32_t replicate) {
  // std::seed_seq keeps only 32 bits of each entry, so the 64-bit seed is passed as two halves.
  std::seed_seq sequence{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32),
                         static_cast<uint32_t>(designNumber), static_cast<uint32_t>(replicate)};
  std::mt19937_64 generator(sequence);
  Normals z(generator);
  summary::NestedLists sites(static_cast<size_t>(design.sites));
  for (auto& site : sites) {
    // The order of the draws is part of the result: a site's own deviation, then a sample's, then
    // those of its analyses. A {2, 1} site takes 1 + 2 + 3 = 6 normals.
    const double g = 50.0 + sigmas.geochem * z.next();
    for (const int32_t analyses : design.analyses) {
      const double s = g + sigmas.sampling * z.next();
      auto& sample = site.emplace_back();
      for (int32_t k = 0; k < analyses; ++k) sample.push_back(s + sigmas.analysis * z.next());
    }
  }
  return sites;
}

std::vector<Row> simulate(const std::vector<Design>& designs, const Sigmas& sigmas, const Settings& settings) {
  std::vector<Row> rows;
  for (size_t d = 0; d < designs.size(); ++d) {
    const auto number = static_cast<int32_t>(d);
    // One slot per data set, sized beforehand: the threads write to different elements and need no
    // lock.
    std::vector<Outcome> outcomes(static_cast<size_t>(settings.replicates));
    std::atomic<int32_t> next{0};
    const auto work = [&] {
      // fetch_add hands out each number once. Every thread stops at its first number past the end,
      // so 4000 data sets on 4 threads leave the counter at 4004.
      for (int32_t r; (r = next.fetch_add(1)) < settings.replicates;)
        outcomes[static_cast<size_t>(r)] = analyse(designs[d], sigmas, settings, number, r);
    };
    {
      // The calling thread works too, hence one helper fewer than threads. The end of this block
      // joins the helpers; the outcomes must not be read before that.
      std::vector<std::jthread> helpers;
      for (int32_t t = 1; t < settings.threads; ++t) helpers.emplace_back(work);
      work();
    }
    Row classical{designs[d].name, "classical"}, robust{designs[d].name, "robust"},
        bootstrap{designs[d].name, "robust, percentile bootstrap"};
    for (const Outcome& o : outcomes) {
      count(o.classical, sigmas, classical);
      count(o.robust, sigmas, robust);
      if (settings.resamples > 0) count(o.bootstrap, sigmas, bootstrap);
    }
    rows.push_back(classical);
    rows.push_back(robust);
    if (settings.resamples > 0) rows.push_back(bootstrap);
  }
  return rows;
}

std::string coverageTable(const std::vector<Row>& rows) {
  std::string out = "| design | method | geochem | sampling | analysis | measurement |\n|---|---|---|---|---|---|\n";
  for (const Row& row : rows) {
    out += "| " + row.design + " | " + row.method + " |";
    // Cells follow the order of Figure, which has to match the column headings above.
    for (int f = 0; f < FigureCount; ++f) {
      char cell[32];
      // A row without data sets gets a dash instead of 0 / 0; otherwise 3804 held of 4000 prints
      // as 95.1.
      if (row.made[f] == 0) {
        std::snprintf(cell, sizeof cell, " – |");
      } else {
        std::snprintf(cell, sizeof cell, " %.1f |",
                      100.0 * static_cast<double>(row.held[f]) / static_cast<double>(row.made[f]));
      }
      out += cell;
    }
    out += "\n";
  }
  return out;
}

}  // namespace nestanova::coverage
