// The robust sigma values of one element with their bootstrap intervals as
// error bars, the classical sigma beside each for comparison:
//   geochem   sampling   analysis   measurement   total
//      ◆         ◆ ○        ◆            ◆          ◆ ○      (◆ robust, ○ classical)
//      ┴         ┴          ┴            ┴          ┴        (bar: the 95 % interval)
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
  int resamples = 0;
  std::vector<SigmaWithInterval> sigmas;
};

/// The chart as one <svg> element, 760 units wide.
std::string sigmaIntervalSvg(const SigmaIntervalInput& input);

}  // namespace nestanova::summary
