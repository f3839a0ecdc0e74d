// One run of the summary over a data file (a table or a raw-data file):
// every element read, analysed and (with --bootstrap) resampled, as
// `nestanova-summary` does it for its command line and
// `nestanova-summary validate` for each data set.
#pragma once

#include <ostream>

#include "summary/common/exit_status.h"
#include "summary/model/element_report.h"
#include "summary/run/summary_options.h"

namespace nestanova::summary {

/// Fills `report` from the data file of `options`. Returns ExitStatus::done when
/// every element has been read and analysed (the reader's warnings then
/// stand in `report` and on `err`); otherwise the status of the failure,
/// after the one message that says why on `err`:
///   a missing file  -> "nestanova-summary: none.dat: No such file or directory\n", ExitStatus::dataFile
///   a bad value     -> "data.dat:12:7: element 2, site 3: 'abc' is not a number\n", ExitStatus::dataFile
ExitStatus summariseDataFile(const SummaryOptions& options, SummaryReport& report, std::ostream& err);

/// The number (from 1) of the element whose chart --element asks for, among
/// the elements named `names` in file order: its number, or the first of
/// that name (without regard to case); 0 when no element has the name.
int32_t chartElementNumber(const SummaryOptions& options, const std::vector<std::string>& names);

}  // namespace nestanova::summary
