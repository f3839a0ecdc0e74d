// The sites of a table by label, for one pass over its rows: an open-
// addressed table of their numbers (0, 1, 2, ... in the order added) and the
// labels' hashes, at most three quarters full. The labels themselves stay
// where the data set holds them, so that the index costs 8 bytes a slot
// (11 to 21 bytes a label), whatever the labels' length.
//   add "A" -> 0 (new), add "B" -> 1 (new), add "A" -> 0 (there before)
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace nestanova::summary {

class LabelIndex {
 public:
  /// Room for `expected` labels before the table grows.
  explicit LabelIndex(size_t expected) {
    size_t slots = 16;
    while (3 * slots < 4 * expected) slots *= 2;
    slots_.assign(slots, Slot{});
  }

  /// The number of `label`, and whether it is new (then it gets `count()`).
  /// `labelOf(n)` gives the label of number n.
  template <class LabelOf>
  std::pair<uint32_t, bool> add(std::string_view label, const LabelOf& labelOf) {
    if (4 * (size_t{count_} + 1) > 3 * slots_.size()) grow();
    const auto hash = static_cast<uint32_t>(std::hash<std::string_view>{}(label));
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.number == Empty) {
        s = Slot{hash, count_};
        return {count_++, true};
      }
      if (s.hash == hash && labelOf(s.number) == label) return {s.number, false};
    }
  }

  uint32_t count() const { return count_; }

 private:
  static constexpr uint32_t Empty = UINT32_MAX;
  struct Slot {
    uint32_t hash = 0, number = Empty;
  };

  void grow() {
    std::vector<Slot> old(slots_.size() * 2, Slot{});
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.number == Empty) continue;
      size_t i = s.hash & mask;
      while (slots_[i].number != Empty) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  uint32_t count_ = 0;
};

}  // namespace nestanova::summary
