// Reading the whole data file of nestanova-summary into a DataSet, by the
// format that --input names or, without it, that the file's name and first
// line show:
//   lab.csv, cu.tsv, cu.tab                        -> csv, tsv, tsv
//   "site,S1A1,S1A2", "Element;Site;...;Value"     -> csv (a table's header; "tsv" when it holds a tab)
//   "10 12 14 16", "10 12 abc 16", nothing         -> raw (the raw reader says what is wrong)
//   any first line, with an option only tables take (--decimal-comma, ...)  -> csv or tsv
//   a workbook's bytes (a zip archive), whatever the name or --input      -> xlsx or ods, its first visible
//                                                                            sheet or --sheet NAME
// The file is read once, whatever it is (a file, a device, a FIFO, a pipe
// such as /dev/stdin), up to --max-input bytes (1 GiB), and the format is
// told by the head of those bytes; a raw-data file is then read from them.
// A raw-data file is read by nestanova's own rules (ElementReader), each
// value correctly rounded to double or, with --arithmetic single,
// nestanova's binary32 of it, and needs --design; a table gives its design by its header, and a --design
// given with it must agree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anova/design.h"
#include "summary/common/exit_status.h"
#include "summary/input/data_set.h"
#include "summary/input/input_limits.h"
#include "summary/input/table_reader.h"

namespace nestanova::summary {

/// How the data file is read: as a table, or by nestanova's raw-data rules.
enum class InputFormat { automatic, csv, tsv, raw };

/// What to read, and how.
struct ReadOptions {
  std::string dataFile;
  Design design;                   ///< sizes ≥ 1; `elements` is 0 when the file is read to its end
  bool designGiven = false;        ///< --design was given (a table's header gives the design otherwise)
  std::vector<std::string> names;  ///< element names, in element order; may be shorter than the elements

  // Tabular input: --input, --decimal-comma, --thousands, --below-limit,
  // --detection-limit, --missing, --element-column, --columns, --id-pattern.
  InputFormat input = InputFormat::automatic;
  bool decimalComma = false;
  Thousands thousands = Thousands::none;
  BelowLimit belowLimit = BelowLimit::error;
  DetectionLimits detectionLimits;
  MissingTokens missing;
  std::string elementColumn;
  LongColumns columns;
  std::optional<IdPattern> idPattern;
  /// --arithmetic single: a table's numbers by nestanova's own conversion
  /// to binary32, analysed by its single-precision analyses; otherwise
  /// correctly rounded to double and analysed in double.
  bool singleArithmetic = false;

  /// Whether an option that only tables take was given.
  bool tableOptionGiven() const {
    return decimalComma || thousands != Thousands::none || belowLimit != BelowLimit::error ||
           !detectionLimits.empty() || !elementColumn.empty() || columns.given || idPattern.has_value();
  }

  // Workbooks and the limits of the input: --sheet, --max-input.
  std::string sheet;  ///< a workbook's sheet; empty: its first visible one
  uint64_t maxInput = DefaultMaxInputBytes;
};

/// The complaint when the design is neither given nor in the file.
inline constexpr std::string_view DesignRequired =
    "--design is required for a raw-data file; a table (--input csv or tsv) gives it by its header";

/// The format of a file whose format was not given: "csv", "tsv" or "raw";
/// `tableOptions`: an option that only tables take was given.
std::string detectInputFormat(std::string_view file, std::string_view bytes, bool tableOptions = false);

/// The data set, or the one message for the standard error stream and the
/// exit status that goes with it.
struct DataOutcome {
  std::optional<DataSet> data;
  std::string error;
  ExitStatus status = ExitStatus::done;
};

DataOutcome readDataSet(const ReadOptions& options);

}  // namespace nestanova::summary
