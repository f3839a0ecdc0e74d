// Reading the whole data file of nestanova-summary into a DataSet, by the
// format that --input names or, without it, that the file's name and first
// line show:
//   lab.csv, cu.tsv, cu.tab                        -> csv, tsv, tsv
//   "site,S1A1,S1A2", "Element;Site;...;Value"     -> csv (a table's header; "tsv" when it holds a tab)
//   "10 12 14 16", "10 12 abc 16", nothing         -> raw (the raw reader says what is wrong)
//   any first line, with an option only tables take (--decimal-comma, ...)  -> csv or tsv
// A raw-data file is read by nestanova's own rules (ElementReader) and
// needs --design; a table gives its design by its header, and a --design
// given with it must agree.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "summary/input/data_set.h"
#include "summary/command/options.h"

namespace nestanova::summary {

/// The format of a file whose format was not given: "csv", "tsv" or "raw";
/// `tableOptions`: an option that only tables take was given.
std::string detectInputFormat(std::string_view file, std::string_view bytes, bool tableOptions = false);

/// The data set, or the one message for the standard error stream and the
/// exit status that goes with it.
struct DataOutcome {
  std::optional<DataSet> data;
  std::string error;
  int status = 0;
};

DataOutcome readDataSet(const SummaryOptions& options);

}  // namespace nestanova::summary
