// Whether two data sets are the same to the last bit: the file and format,
// the design, every element's name, unit, notes and sites, every label and
// cell (a value's bits, or its absence), and the warnings.
#pragma once

#include <bit>
#include <cstdint>
#include <span>

#include "summary/input/data_set.h"

namespace nestanova::summary {

inline bool sameCells(std::span<const Cell> a, std::span<const Cell> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].has_value() != b[i].has_value()) return false;
    if (a[i] && std::bit_cast<uint64_t>(*a[i]) != std::bit_cast<uint64_t>(*b[i])) return false;
  }
  return true;
}

inline bool sameDataSet(const DataSet& a, const DataSet& b) {
  if (a.file != b.file || a.inputFormat != b.inputFormat || a.samples != b.samples || a.analyses != b.analyses ||
      a.warnings != b.warnings || a.elements.size() != b.elements.size())
    return false;
  for (size_t e = 0; e < a.elements.size(); ++e) {
    const ElementData &x = a.elements[e], &y = b.elements[e];
    if (x.name != y.name || x.unit != y.unit || x.notes != y.notes || x.sites.size() != y.sites.size()) return false;
    for (size_t s = 0; s < x.sites.size(); ++s)
      if (x.sites[s].label != y.sites[s].label || !sameCells(x.sites[s].cells, y.sites[s].cells)) return false;
  }
  return true;
}

}  // namespace nestanova::summary
