// The analysis of one element of a data set, on its own: it reads nothing
// but its element and the design, and writes nothing but its report, so
// that elements can be analysed independently of each other.
//
// In double (the default), whatever cells are missing:
//   the classical analysis for unequal replication (unbalanced_anova.h, in
//   long double), which for a balanced design is the balanced analysis, and
//   the robust nested analysis (robust_nested_anova.h), with the intervals of
//   both, the robust values' down-weighting and, with --bootstrap, the
//   bootstrap of the sites
// With --arithmetic single, nestanova's own arithmetic:
//   balanced (every cell holds a value)
//       -> nestanova's classical and robust analyses, as for a raw-data file;
//          with --bootstrap, the 95 % intervals of the robust sigmas
//   unbalanced (some cell is missing)
//       -> the classical analysis for unequal replication, each figure
//          rounded to single precision; every robust figure empty, with the
//          note "robust analysis: for balanced data only (2 of 32 cells are
//          missing)", as nestanova-summary said before it had double
//   a site without any value
//       -> left out, with the note "site D has no value and is left out"
// The notes of the reading (values below the detection limit) and the list
// of the missing cells go to both methods' notes:
//   "missing cells: B S2A1, C S1A2"        "missing cells: S2A2 of every site"
#pragma once

#include <cstddef>
#include <cstdint>

#include "summary/input/data_set.h"
#include "summary/figures/bootstrap.h"
#include "summary/figures/element_figures.h"
#include "summary/model/element_report.h"

namespace nestanova::summary {

struct AnalysisSettings {
  FigureSettings figures;  ///< coverage, confidence, fitness limit, log scale
  int32_t resamples = 0;  ///< bootstrap resamplings; 0 = none
  uint64_t seed = 1;
  SpareCores* spareCores = nullptr;  ///< cores the bootstrap may take for helper threads; none: this thread alone
                                    ///< (the figures are the same for any number)
  bool singleArithmetic = false;  ///< nestanova's reading was used; analyse in its arithmetic too
};

/// The report of element `index` (0-based) of `data`, with the classical
/// intervals (from the degrees of freedom of whichever analysis ran) and
/// the values the robust analysis down-weighted. Throws StorageShort
/// or std::bad_alloc when its storage cannot be had.
ElementReport analyseDataSetElement(const DataSet& data, size_t index, const AnalysisSettings& settings);

}  // namespace nestanova::summary
