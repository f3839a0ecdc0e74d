// The duplicate chart of one element: the sites along the x axis (by their
// labels), at each site its samples side by side, each sample's analyses as
// points of the sample's shape joined by a line, the robust mean as a
// dashed line across, and every value the robust analysis clipped marked
// by an outline around it, drawn under the points so that it never hides
// one:
//   clipped analysis     a ring around the point
//   clipped sample mean  an open diamond at the sample, at the mean's value
//   clipped site mean    an open square at the middle of the site
// The marks listed under the chart carry their number, placed beside the
// mark where it covers no point, no other number and no other mark; a
// number that finds no such place is left to the list (`unplaced`).
//
// Up to 50 sites share one row of the chart; more sites are spread evenly
// over rows of at most 50, one under the other, on the same value axis
// (200 sites: 4 rows of 50). Beyond 60 sites each row draws each sample's
// lines and points as one path, so that the chart stays small; up to 60
// each sample is a group of its own that names its site and sample.
// Site labels are thinned to one per 14 units and written slanting when
// they do not fit their band. On the log scale (values are ln x) the
// value axis is a log axis whose ticks name the values themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "summary/input/data_set.h"
#include "summary/model/method_figures.h"
#include "summary/output/markup_writer.h"

namespace nestanova::summary {

struct DuplicateChartInput {
  std::string title;       ///< "Element 2 (Zn)"
  std::string valueLabel;  ///< the value axis: "Zn (ppm)"
  int32_t samples = 0, analyses = 0;
  Sites sites;  ///< a cell without a value is left out
  std::optional<double> robustMean;
  std::string arithmetic;  ///< "double" or "single", stated in the chart's <desc>
  bool logScale = false;   ///< the values are ln x: a log axis in the values' units
  /// The clipped values; their site is the place in `sites` (1-based),
  /// their sample and analysis 0 where the level has none.
  std::vector<DownWeightedValue> clipped;
  /// The number shown beside each clipped value (parallel to `clipped`);
  /// 0, or a short vector, for none.
  std::vector<size_t> numbers;
};

/// A rectangle of the chart, in SVG units.
struct ChartBox {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool overlaps(const ChartBox& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
};

/// Where everything of a duplicate chart stands.
struct DuplicateChartGeometry {
  struct Point {
    size_t site;  ///< 0-based place in the input's sites
    int32_t sample, analysis;
    double x, y;
    ChartBox box;  ///< the marker's extent
  };
  struct Mark {
    size_t clipped;  ///< its place in the input's clipped values
    double x, y, radius;
    ChartBox box;                   ///< the outline's extent
    std::optional<ChartBox> label;  ///< the number's box; empty: no number, or no room for it
  };
  double width = 0, height = 0;
  size_t rows = 0, sitesPerRow = 0;
  double pointSize = 0;
  std::vector<Point> points;
  std::vector<Mark> marks;
  std::vector<size_t> unplaced;  ///< numbers that found no room on the chart
};

/// The places of every point, mark and number of `input`'s chart.
DuplicateChartGeometry duplicateChartGeometry(const DuplicateChartInput& input);

/// The chart as one <svg> element, 760 units wide.
std::string duplicateChartSvg(const DuplicateChartInput& input);
/// The same <svg> element written into `out` where it stands (the report
/// writes a chart of a million sites in place rather than copy it).
void writeDuplicateChart(MarkupWriter& out, const DuplicateChartInput& input);
/// The same <svg> element written into `out` where it stands (the report
/// writes a chart of a million sites in place rather than copy it).
void writeDuplicateChart(MarkupWriter& out, const DuplicateChartInput& input);

}  // namespace nestanova::summary
