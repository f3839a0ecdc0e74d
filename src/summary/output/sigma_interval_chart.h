// The robust sigma values of one element with their intervals as error
// bars (from the robust mean squares, or with --arithmetic single the
// bootstrap's), the classical sigma beside each for comparison:
//   geochem   sampling   analysis   measurement   total
//      ◆         ◆ ○        ◆            ◆          ◆ ○      (◆ robust, ○ classical)
//      ┴         ┴          ┴            ┴          ┴        (bar: the interval)
// A figure that is empty is left out; an empty interval leaves its bar out.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nestanova::summary {

struct SigmaWithInterval {
  std::string label;  ///< "sampling"
  std::optional<double> robust, classical;
  std::optional<std::pair<double, double>> interval;  ///< of the robust sigma
};

struct SigmaIntervalInput {
  std::string title;
  std::string valueLabel;  ///< "sigma (ppm)"
  std::string intervalLegend;  ///< "95 % interval, 200 resamples"
  std::vector<SigmaWithInterval> sigmas;
};

/// The chart as one <svg> element, 760 units wide.
std::string sigmaIntervalSvg(const SigmaIntervalInput& input);

}  // namespace nestanova::summary
