// The expected figures of one validation data set, NAME.expected beside its
// data file NAME.csv or NAME.dat. A text of lines; blank lines and lines
// starting with '#' are skipped:
//   title: Nitrate in glasshouse lettuce, mg/kg     once, required
//   source: Eurachem/CITAC Guide ..., Example A1   at least once
//   design: 8x2x2          SITESxSAMPLESxANALYSES, required for a .dat file
//   names: Cu,Zn,Pb        element names, in file order (optional)
//   coverage: 2            k of every U' figure (default 2)
//   arithmetic: single     the arithmetic the published figures came from:
//                          single (a single-precision program such as
//                          nestanova, checked with --arithmetic single) or
//                          double (the default)
//   element: 2             the element of the figures below it (default 1)
//   classical sigma_sampling 518.16089
//   robust sigma_geochem 565.39868 agrees to 6 digits: REASON
// A figure line is a method (classical or robust), the id of a number of
// the table of figures (model/figure_table.h: mean, sigma_geochem, ...,
// U_percent, and the published ones ss_geochem, rsd_sampling,
// U_percent_sampling, ...) and the figure as published: its digits are the ones compared. It may
// end in "agrees to N digits: REASON", for a known difference that its
// REASON explains: the figure is then compared at N significant digits,
// fewer than it was published with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anova/design.h"
#include "summary/model/figure_table.h"
#include "summary/validate/published_digits.h"

namespace nestanova::summary {

/// One published figure.
struct ExpectedFigure {
  int line = 0;         ///< its line in the expected figures
  int32_t element = 1;  ///< 1-based
  bool robust = false;
  const Figure* figure = nullptr;  ///< of the table of figures
  std::string text;     ///< as published
  Decimal published;
  Agreement agreement;  ///< significant 0: at the published decimals
};

/// Everything the expected figures of a data set say.
struct ExpectedFigures {
  std::string title;
  std::vector<std::string> sources;
  std::optional<Design> design;  ///< sites, samples, analyses; elements 0
  std::vector<std::string> names;
  double coverage = 2.0;
  bool singleArithmetic = false;  ///< arithmetic: single
  std::vector<ExpectedFigure> figures;
};

/// The expected figures or, for a text that breaks the rules above, the
/// one complaint "LINE: WHAT":
///   "robust ss_geochem 12"        -> "3: ss_geochem is published for the classical method only"
///   "classical fit_for_purpose 1" -> "3: fit_for_purpose is no number that could be published"
///   "classical mean 4.5 agrees to 2 digits: x"  -> "3: agrees to 2 digits: 4.5 shows only 2"
struct ParsedExpectedFigures {
  std::optional<ExpectedFigures> figures;
  std::string error;
};
ParsedExpectedFigures parseExpectedFigures(std::string_view text);

}  // namespace nestanova::summary
