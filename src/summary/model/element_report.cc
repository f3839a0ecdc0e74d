/*
 * Gives the outputs a site's label and a method's notes from a finished element report.
 */
#include "summary/model/element_report.h"

namespace nestanova::summary {

std::string siteLabel(const ElementReport& element, int32_t site) {
  const auto at = static_cast<size_t>(site - 1);
  // The site >= 1 test covers site 0, whose index wraps to a huge number; site 3 of two labels
  // gives "3".
  return site >= 1 && at < element.sites.size() ? std::string(element.sites[at]) : std::to_string(site);
}

std::vector<std::string> methodNotes(const ElementReport& element, bool robust) {
  std::vector<std::string> notes = robust ? element.robust.notes : element.classical.notes;
  if (robust && element.intervals)
    notes.insert(notes.end(), element.intervals->notes.begin(), element.intervals->notes.end());
  return notes;
}

}  // namespace nestanova::summary
