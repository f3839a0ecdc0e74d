/*
 * Joins the kept items and, when more were counted than kept, appends both numbers; with none
 * kept, that count stands alone.
 */
#include "summary/input/first_few.h"

namespace nestanova::summary {

std::string FirstFew::text() const {
  std::string out;
  for (const std::string& item : items_) {
    if (!out.empty()) out += between_;
    out += item;
  }
  if (total_ > items_.size()) {
    if (!out.empty()) out += between_;
    out += "... (the first " + std::to_string(items_.size()) + " of " + std::to_string(total_) + ")";
  }
  return out;
}

}  // namespace nestanova::summary
