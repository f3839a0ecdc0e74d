// The detection limits of --detection-limit, for the cells that say a
// value is below the limit without stating it ("ND", "n.d.", "BDL"):
// one limit for every element, or one per element by name (matched without
// regard to case):
//   "0.5"          -> 0.5 for every element
//   "Cu=0.5,Zn=1"  -> Cu 0.5, Zn 1, none for the others
//   "Cu=0"  "Cu=x"  "Cu=1,Cu=2"  "=1"  -> error
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nestanova::summary {

struct DetectionLimits {
  std::optional<double> every;                            ///< for every element
  std::vector<std::pair<std::string, double>> byElement;  ///< by name, in the order given

  /// The limit of the element `name`, if one was given.
  std::optional<double> of(std::string_view name) const;
  bool empty() const { return !every && byElement.empty(); }

  /// The option's value, or nothing with `error` set. Every limit is a
  /// number above 0 with a point as its decimal.
  static std::optional<DetectionLimits> parse(std::string_view text, std::string& error);
};

}  // namespace nestanova::summary
