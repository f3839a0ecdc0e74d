// Sample and analysis labels that are not whole numbers ("D1"/"D2", "A"/"B",
// "Orig"/"Dup") numbered from 1 in the order they are first seen: the
// samples under each site, the analyses under each sample of a site. The
// numbers only tell the replicates of one level apart, which is all the
// nested analysis needs of them.
//   site A: D1, D2, D1, D2    ->  D1 = 1, D2 = 2
//   site B: Dup, Orig         ->  Dup = 1, Orig = 2    (B's own order)
// The mapping is stated once when every parent numbers its labels alike:
//   "D1 = 1, D2 = 2"
// and parent by parent otherwise:
//   "at A: Orig = 1, Dup = 2; at B: Dup = 1, Orig = 2"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nestanova::summary {

class LabelNumbering {
 public:
  /// The number, from 1, of `label` under `parent` (any text that tells
  /// parents apart), given on first sight; `shownParent` is how the
  /// mapping names the parent ("A", "A sample 2").
  int32_t number(const std::string& parent, std::string_view shownParent, std::string_view label);

  /// The most labels that one parent has.
  int32_t largest() const { return largest_; }
  /// Whether any label was numbered.
  bool empty() const { return parents_.empty(); }

  /// The mapping as the output states it (see above); the parents listed
  /// one by one are the first few, then a count.
  std::string mapping() const;

 private:
  struct Parent {
    std::string shown;
    std::vector<std::string> labels;  ///< in the order first seen: label i has number i + 1
  };
  std::unordered_map<std::string, size_t> parentIndex_;
  std::vector<Parent> parents_;
  int32_t largest_ = 0;
};

/// Whether every label of a column is a whole number from 1 on, so that the
/// labels are the numbers themselves: {"1", "2"} -> true, {"1", "D2"} -> false.
bool allCountingNumbers(const std::vector<std::string_view>& labels);

}  // namespace nestanova::summary
