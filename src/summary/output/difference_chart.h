// The duplicate-difference chart of one element: for each site, the
// difference |m1 − m2| of the means of its first two samples against the
// site's mean of them, with two control lines at the run's coverage k:
//   analysis     k × √(2 σa² ÷ a)          what the analyses alone explain
//   measurement  k × √(2 (σs² + σa² ÷ a))  what sampling and analysis explain
// (a analyses per sample, the sigmas of the method the statement is made
// of). A site above the measurement line is marked by a filled diamond and
// its label. On the log scale the values are ln x, so a difference is a
// relative one (0.1 ≈ 10 %) and the mean is drawn on a log axis in the
// values' units.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nestanova::summary {

struct DifferenceChartInput {
  std::string title;            ///< "Element 2 (Zn): differences of the duplicate samples"
  std::string meanLabel;        ///< the x axis: "mean of Zn (ppm)"
  std::string differenceLabel;  ///< the y axis: "|difference| (ppm)"
  bool logScale = false;
  struct Site {
    std::string label;
    double mean, difference;
  };
  std::vector<Site> sites;  ///< in any order; by their mean, the chart is smallest
  std::optional<double> analysisLimit, measurementLimit;
  std::string limitsNote;  ///< "robust sigmas, k = 2"
};

/// The chart as one <svg> element, 760 units wide; with no site a note
/// that the element has none to draw.
std::string differenceChartSvg(const DifferenceChartInput& input);

}  // namespace nestanova::summary
