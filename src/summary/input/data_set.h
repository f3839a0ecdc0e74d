// The data of one run of nestanova-summary, as read from the data file,
// before any analysis: every element with its sites, every site with its
// cells, and what the reading had to say about them.
//
// The cells of a site are held sample-major, `samples × analyses` of them:
// cell (j, k), sample j and analysis k from 0, is cells[j × analyses + k].
// A cell without a value (an empty field, a missing-value token such as
// "NA", a value below the detection limit that was dropped, a cell the file
// does not have) is std::nullopt. A value is held in double: a table's value
// correctly rounded from its text, or, in nestanova's arithmetic and for the
// raw format, nestanova's own binary32 value (exact in double).
//   design 3 samples × 2 analyses, wide header S1A1,S1A2,S2A1,S2A2,S3A1,S3A2
//   row "A,10,11,12,,14,15"  ->  label "A", cells {10, 11, 12, -, 14, 15}
//   the cost-saving layout S1A1,S1A2,S2A1 (2 × 2)
//   row "B,10,11,12"         ->  label "B", cells {10, 11, 12, -}
//
// An element is balanced when every cell of every site holds a value; only
// a balanced element goes through nestanova's own analyses (classical and
// robust); an unbalanced one gets the classical analysis for unequal
// replication, and its robust figures stay empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nestanova::summary {

/// One cell's value; nullopt = missing.
using Cell = std::optional<double>;

/// One site of one element.
struct SiteData {
  std::string label;  ///< as the file gives it; for the raw format the site's number, "1", "2", ...
  std::vector<Cell> cells;  ///< samples × analyses, sample-major
};

/// One element: its name and its sites in file order.
struct ElementData {
  std::string name;  ///< as the file or --names gives it; empty when neither does
  std::vector<SiteData> sites;
  /// What the reading did to this element's values, for the output's notes,
  /// e.g. "below the detection limit: 2 values taken as half the limit".
  std::vector<std::string> notes;
  std::string unit;  ///< as a table's units row or unit column gives it; empty when it gives none
};

/// Everything read from one data file.
struct DataSet {
  std::string file;         ///< the name it was opened by
  std::string inputFormat;  ///< "csv", "tsv" or "raw"
  int32_t samples = 0;      ///< samples per site, ≥ 1
  int32_t analyses = 0;     ///< analyses per sample, ≥ 1
  std::vector<ElementData> elements;
  /// Warnings about the file as a whole that did not stop the reading,
  /// each naming FILE:LINE:COLUMN.
  std::vector<std::string> warnings;

  /// The index of cell (j, k) in a site's cells.
  size_t cellIndex(int32_t sample, int32_t analysis) const {
    return static_cast<size_t>(sample) * static_cast<size_t>(analyses) + static_cast<size_t>(analysis);
  }
  size_t cellsPerSite() const { return static_cast<size_t>(samples) * static_cast<size_t>(analyses); }
};

/// The name of cell (j, k), from 0, as the wide layout's header has it:
///   (0, 0) -> "S1A1"    (1, 0) -> "S2A1"
inline std::string cellName(int32_t sample, int32_t analysis) {
  return "S" + std::to_string(sample + 1) + "A" + std::to_string(analysis + 1);
}

/// Whether every cell of every site of `element` holds a value.
inline bool isBalanced(const ElementData& element) {
  for (const SiteData& site : element.sites)
    for (const Cell& cell : site.cells)
      if (!cell) return false;
  return true;
}

}  // namespace nestanova::summary
