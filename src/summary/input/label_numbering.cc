/*
 * Numbers labels by their position in their parent's list and words the result for the output.
 * number fills the lists as rows arrive; mapping only reads them, so it describes what has been
 * numbered up to the call.
 */
#include "summary/input/label_numbering.h"

#include <algorithm>
#include <map>

#include "summary/common/data_message.h"
#include "summary/input/first_few.h"
#include "summary/common/whole_number.h"

namespace nestanova::summary {
namespace {

std::string listOf(const std::vector<std::string>& labels) {
  std::string out;
  for (size_t i = 0; i < labels.size(); ++i)
    out += (i ? ", " : "") + printable(labels[i]) + " = " + std::to_string(i + 1);
  return out;
}

}  // namespace

int32_t LabelNumbering::number(const std::string& parent, std::string_view shownParent, std::string_view label) {
  // The index stored for a new parent is the place the next line fills, so parentIndex_ and
  // parents_ must grow together.
  auto [found, made] = parentIndex_.try_emplace(parent, parents_.size());
  if (made) parents_.push_back(Parent{std::string(shownParent), {}});
  // Taken after the push_back, which may move the parents and would leave an earlier reference
  // dangling.
  std::vector<std::string>& labels = parents_[found->second].labels;
  // A parent has few labels (its replicates), so a search is quicker than a map.
  const auto at = std::find(labels.begin(), labels.end(), label);
  if (at != labels.end()) return static_cast<int32_t>(at - labels.begin()) + 1;
  labels.emplace_back(label);
  const auto n = static_cast<int32_t>(labels.size());
  largest_ = std::max(largest_, n);
  return n;
}

// Merges the parents' lists into one while they agree. A {D1, D2} and B {D1, D2, D3} still share
// "D1 = 1, D2 = 2, D3 = 3", since a parent may lack the later labels.
std::string LabelNumbering::mapping() const {
  // One numbering for all parents, when no label has two numbers.
  std::map<std::string_view, size_t> common;
  std::vector<std::string> commonOrder;
  bool alike = true;
  for (const Parent& p : parents_) {
    for (size_t i = 0; i < p.labels.size() && alike; ++i) {
      const auto [at, made] = common.try_emplace(p.labels[i], i);
      alike = at->second == i;
      if (made) {
        if (commonOrder.size() <= i) commonOrder.resize(i + 1);
        // A new label must also find its position free: with A {D1} and B {D2}, both would be
        // number 1, so the parents are listed separately.
        alike = alike && commonOrder[i].empty();
        commonOrder[i] = p.labels[i];
      }
    }
  }
  if (alike) return listOf(commonOrder);
  FirstFew each(5, "; ");
  for (const Parent& p : parents_) each.add([&] { return "at " + printable(p.shown) + ": " + listOf(p.labels); });
  return each.text();
}

// True for an empty list as well.
bool allCountingNumbers(const std::vector<std::string_view>& labels) {
  return std::all_of(labels.begin(), labels.end(),
                     [](std::string_view l) { return countingNumber<int32_t>(l).has_value(); });
}

}  // namespace nestanova::summary
