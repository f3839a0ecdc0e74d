// The coverage simulation of the sigma intervals of nestanova-summary: many
// data sets of a known nested model, each analysed as nestanova-summary
// analyses an element, and the share of intervals that hold the true sigma.
//
// A data set of a design is drawn from the normal nested model
//   x_ijk = 50 + g_i + s_ij + e_ijk,  g ~ N(0, σg²), s ~ N(0, σs²), e ~ N(0, σa²)
// one standard normal at a time (Box–Muller on 53-bit uniforms of a
// std::mt19937_64 of its own, seeded from the seed, the design's number and
// the data set's number through std::seed_seq), site by site, sample by
// sample. So the table is the same for any number of threads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "summary/figures/nested_values.h"

namespace nestanova::coverage {

/// A design: the analyses of each sample of a site, the same at every site.
///   8 × 2 × 2:   sites 8, {2, 2}      cost-saving at 8 sites: sites 8, {2, 1}
struct Design {
  std::string name;
  int32_t sites;
  std::vector<int32_t> analyses;
};

/// The true sigmas of the model.
struct Sigmas {
  double geochem, sampling, analysis;
};

struct Settings {
  int32_t replicates = 4000;
  uint64_t seed = 2026;
  int32_t threads = 1;
  double confidence = 95.0;
  /// Resamples of the percentile bootstrap column; 0 leaves it out.
  int32_t resamples = 0;
};

/// The figures an interval is drawn for.
enum Figure { Geochem, Sampling, Analysis, Measurement, FigureCount };

/// How often one method's intervals held the true sigma in one design.
struct Row {
  std::string design, method;
  int64_t held[FigureCount] = {};
  int64_t made[FigureCount] = {};  ///< data sets; one that gave no interval counts as a miss
};

/// One data set of `design` drawn by the generator of data set `replicate`.
summary::NestedLists drawDataSet(const Design& design, const Sigmas& sigmas, uint64_t seed, int32_t designNumber,
                                  int32_t replicate);

/// The rows of every design: classical, robust and, with resamples, the
/// robust percentile bootstrap.
std::vector<Row> simulate(const std::vector<Design>& designs, const Sigmas& sigmas, const Settings& settings);

/// The rows as a Markdown table of percentages to one decimal.
std::string coverageTable(const std::vector<Row>& rows);

}  // namespace nestanova::coverage
