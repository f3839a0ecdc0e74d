// The variance share bars of one element: one horizontal bar per method,
// from 0 to 100 % of the total variance, split into geochem, sampling and
// analysis. The three parts differ in lightness and in texture (geochem
// dark, sampling hatched, analysis light), so they survive printing in
// grey; each part wide enough for it carries its percentage:
//   robust     |■■■■■■■■■■■■ 83.636 %■■■■|/// 12.727 %///|  |
//   classical  |■■■■■■■■■■■■ 83.636 %■■■■|/// 12.727 %///|  |
//              0     20     40     60     80     100  % of the total variance
// A bar whose shares are empty (a failed analysis) is left blank with a
// line "no shares (see the notes)".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nestanova::summary {

struct ShareBar {
  std::string label;  ///< "robust"
  std::optional<double> geochem, sampling, analysis;  ///< percent
};

struct VarianceShareInput {
  std::string title;
  std::string id;  ///< unique in the document: names the hatching pattern
  std::vector<ShareBar> bars;
  bool single = false;  ///< the shares are nestanova's single-precision values, written as such
};

/// The bars as one <svg> element, 760 units wide.
std::string varianceShareSvg(const VarianceShareInput& input);

}  // namespace nestanova::summary
