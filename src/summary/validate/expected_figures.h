// The expected figures of one validation data set, NAME.expected beside its
// data file NAME.csv or NAME.dat. A text of lines; blank lines and lines
// starting with '#' are skipped:
//   title: Nitrate in glasshouse lettuce, mg/kg     once, required
//   kind: published        published or reference, required (see below)
//   source: Eurachem/CITAC Guide ..., Example A1   at least once
//   how: exact rationals ...  how the figures were worked out; at least once
//                          for a reference set
//   data: twosites.dat     the data file, in the same folder (default NAME.csv
//                          or NAME.dat), so that two sets may share one
//   design: 8x2x2          SITESxSAMPLESxANALYSES, required for a .dat file
//   names: Cu,Zn,Pb        element names, in file order (optional)
// How the data set is read and analysed, as the options of a run say it
// (each at most once, the default in brackets):
//   decimal-comma: yes     numbers are written 3,14 (no)
//   thousands: .           numbers group their thousands: , . space or none (none)
//   missing: NA,-          the texts of a missing cell (the reader's own list)
//   below-limit: half      half, limit or drop a "<0.5" (an error)
//   detection-limit: 0.5   the limit of an ND cell, or Cu=0.5,Zn=1 (none)
//   log: yes               analyse ln x, with F_U and u' (no)
//   coverage: 2 | t        K of U, or t: k from the Student t distribution (2)
//   confidence: 95         percent, of t and of the intervals (95)
//   bootstrap: 200         resamples of the robust intervals (none)
//   seed: 7                the resampling's seed (1)
//   arithmetic: single     the arithmetic the figures came from: single
//                          (nestanova's binary32 analyses, as a
//                          single-precision program prints them) or double
//                          (the default)
// and the figures:
//   element: 2             the element of the figures below it (default 1)
//   classical sigma_sampling 518.16089
//   classical sigma_analysis_low 21.7          an end of an interval: its CSV column
//   robust sigma_geochem 565.39868 agrees to 6 digits: REASON
//
// A published set takes its figures from the outside source it cites; a
// reference set's figures were worked out independently of nestanova (by
// hand, in exact rationals, or by another program) and its how: lines say
// how. A regression set (kind: regression) holds figures that nestanova
// itself printed: it guards against change but validates nothing, and the
// certificate keeps it apart from the other two.
//
// A figure line is a method (classical or robust), the id of a number of
// the table of figures (model/figure_table.h: mean, sigma_geochem, ...,
// U, coverage, coverage_freedom, F_U_measurement, u_rel_sampling, and the
// published ones ss_geochem, rsd_sampling, U_percent_sampling, ...), or
// the CSV column of an interval's end (sigma_geochem_low, ..._high), and
// the figure as published: its digits are the ones compared. It may end in
// "agrees to N digits: REASON", for a known difference that its REASON
// explains: the figure is then compared at N significant digits, fewer
// than it was published with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anova/design.h"
#include "summary/input/detection_limits.h"
#include "summary/input/missing_tokens.h"
#include "summary/input/table_number.h"
#include "summary/input/table_reader.h"
#include "summary/model/figure_table.h"
#include "summary/validate/published_digits.h"

namespace nestanova::summary {

/// Where a data set's figures come from.
enum class SetKind {
  published,   ///< a cited outside source
  reference,   ///< worked out independently of nestanova, as its how: lines say
  regression,  ///< nestanova's own earlier output: a check against change only
};

/// "published", "reference", "regression".
const char* setKindName(SetKind kind);

/// Which end of an interval a figure is.
enum class IntervalEnd { none, low, high };

/// One published figure.
struct ExpectedFigure {
  int line = 0;         ///< its line in the expected figures
  int32_t element = 1;  ///< 1-based
  bool robust = false;
  const Figure* figure = nullptr;  ///< of the table of figures
  IntervalEnd end = IntervalEnd::none;  ///< for an interval of the table: its end
  std::string name;     ///< as the expected figures name it
  std::string text;     ///< as published
  Decimal published;
  Agreement agreement;  ///< significant 0: at the published decimals
};

/// How the data set is read and analysed: the options of its run.
struct ReadingSettings {
  bool decimalComma = false;
  Thousands thousands = Thousands::none;
  std::optional<MissingTokens> missing;  ///< empty: the reader's own tokens
  BelowLimit belowLimit = BelowLimit::error;
  DetectionLimits detectionLimits;
  std::string thousandsText, missingText, detectionLimitText;  ///< as the expected file gives them
  bool logScale = false;
  double coverage = 2.0;
  bool coverageFromFreedom = false;  ///< coverage: t
  double confidence = 95.0;
  int32_t resamples = 0;
  uint64_t seed = 1;
  bool singleArithmetic = false;  ///< arithmetic: single
};

/// The settings as the certificate states them, those at their default
/// left out but the coverage and the arithmetic:
///   "k = 2, arithmetic single"
///   "decimal comma, below limit: half, log scale, k = t, confidence 95 %, bootstrap 200 (seed 7), arithmetic double"
///   "thousands ',', missing 'lost', below limit: half, detection limit Cu=0.5, k = 2, arithmetic single"
std::string settingsText(const ReadingSettings& settings);

/// Everything the expected figures of a data set say.
struct ExpectedFigures {
  std::string title;
  SetKind kind = SetKind::published;
  std::vector<std::string> sources;
  std::vector<std::string> how;  ///< how the figures were worked out
  std::string dataFile;          ///< data: a file name beside the expected file; empty: NAME.csv or NAME.dat
  std::optional<Design> design;  ///< sites, samples, analyses; elements 0
  std::vector<std::string> names;
  ReadingSettings settings;
  std::vector<ExpectedFigure> figures;
};

/// The expected figures or, for a text that breaks the rules above, the
/// one complaint "LINE: WHAT":
///   "robust ss_geochem 12"        -> "3: ss_geochem is published for the classical method only"
///   "classical fit_for_purpose 1" -> "3: fit_for_purpose is no number that could be published"
///   "classical mean 4.5 agrees to 2 digits: x"  -> "3: agrees to 2 digits: 4.5 shows only 2"
///   "classical F_U_sampling 1.2" without log: yes -> "3: F_U_sampling exists only with log: yes"
///   no kind: line                 -> "no kind: line (published or reference)"
struct ParsedExpectedFigures {
  std::optional<ExpectedFigures> figures;
  std::string error;
};
ParsedExpectedFigures parseExpectedFigures(std::string_view text);

}  // namespace nestanova::summary
