// Sites written out whole in a test: each with its label and cells, made
// into an element's Sites.
//   sitesOf({{"A", {1, 2, 3, _}}, {"B", {4, 5, 6, 7}}})
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "summary/input/data_set.h"

namespace nestanova::summary {

struct SiteEntry {
  std::string label;
  std::vector<Cell> cells;
};

/// The sites of `entries`, each of `cellsPerSite` cells (0: as many as the
/// longest entry has); a shorter entry's last cells are missing.
inline Sites sitesOf(const std::vector<SiteEntry>& entries, size_t cellsPerSite = 0) {
  if (cellsPerSite == 0)
    for (const SiteEntry& e : entries) cellsPerSite = std::max(cellsPerSite, e.cells.size());
  Sites sites(cellsPerSite);
  for (const SiteEntry& e : entries) {
    const auto cells = sites.cells(sites.add(e.label));
    std::copy_n(e.cells.begin(), std::min(e.cells.size(), cells.size()), cells.begin());
  }
  return sites;
}

}  // namespace nestanova::summary
