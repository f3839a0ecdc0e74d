// The duplicate chart of one element: the sites along the x axis (by their
// labels), at each site its samples side by side, each sample's analyses as
// points of the sample's shape joined by a line, the robust mean as a
// dashed line across, and every value the robust analysis clipped marked
// and numbered:
//   clipped analysis     a ring around the point
//   clipped sample mean  an open diamond at the sample, at the mean's value
//   clipped site mean    an open square at the middle of the site
// 12 sites × 2 samples × 2 analyses: 12 shaded and unshaded site bands,
// 24 vertical sample lines, 48 points; site labels are thinned to one per
// 14 units and written slanting when they do not fit their band.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "summary/input/data_set.h"
#include "summary/model/method_figures.h"

namespace nestanova::summary {

struct DuplicateChartInput {
  std::string title;       ///< "Element 2 (Zn)"
  std::string valueLabel;  ///< the value axis: "Zn (ppm)"
  int32_t samples = 0, analyses = 0;
  std::vector<SiteData> sites;  ///< a cell without a value is left out
  std::optional<float> robustMean;
  /// The clipped values, numbered 1, 2, ... in this order; their site is
  /// the place in `sites` (1-based), their sample and analysis 0 where the
  /// level has none.
  std::vector<DownWeightedValue> clipped;
};

/// The chart as one <svg> element, 760 units wide.
std::string duplicateChartSvg(const DuplicateChartInput& input);

}  // namespace nestanova::summary
