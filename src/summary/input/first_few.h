// A list in a note that stays short however many items it has: the first
// few items, then how many there are in all, so that a header naming four
// million missing cells gives one line, not megabytes.
//   3 items, 10 shown   -> "B S2A1, C S1A2, D S1A1"
//   25 items, 10 shown  -> "B S2A1, C S1A2, ..., ... (the first 10 of 25)"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nestanova::summary {

class FirstFew {
 public:
  explicit FirstFew(size_t shown = 10, std::string_view between = ", ") : shown_(shown), between_(between) {}

  /// Counts one more item; `text()` makes its text, called only while the
  /// first few are being kept.
  template <typename MakeText>
  void add(MakeText&& text) {
    if (items_.size() < shown_) items_.push_back(std::forward<MakeText>(text)());
    ++total_;
  }
  /// Counts `n` more items that are not shown.
  void countMore(size_t n) { total_ += n; }

  size_t total() const { return total_; }
  bool empty() const { return total_ == 0; }
  /// The items kept, `between` them, and the count when some are left out.
  std::string text() const;

 private:
  size_t shown_;
  std::string between_;
  size_t total_ = 0;
  std::vector<std::string> items_;
};

}  // namespace nestanova::summary
