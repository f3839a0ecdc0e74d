// The run of nestanova: the dialogue, the element loop and the report block of
// every element.
#pragma once

#include "anova/workspace.h"
#include "textio/textio.h"

namespace nestanova {

/// The length of the raw-data file name the dialogue reads: the answer is
/// taken as this many characters, blank-padded, and opened without its
/// leading and trailing blanks.
constexpr int32_t DataFileNameLength = 30;

class LinesAhead;

/// Reads one element's values from `dataFile` into `ws`: one read request per
/// site, the values of site i in the order sample 1 analysis 1, sample 1
/// analysis 2, … sample 2 analysis 1, … A value that is not read (a null, a
/// slash, a failure the user went on from) leaves the entry as it was. A
/// site's line of plain numbers is read in one pass (textio/plain_lines.h),
/// with the values `ahead` parsed, when given (driver/lines_ahead.h).
void readObservations(const Design& design, InputSource& dataFile, Workspace& ws, LinesAhead* ahead = nullptr);

/// The exit status of a run of nestanova. A run stopped by a failure exits
/// with the failure's class (1 to 13) instead.
enum ExitStatus : int {
  ExitNormalEnd = 0,
  ExitStorageShort = 8,  ///< "Insufficient data space" on the standard error stream
};

/// How a run is carried out, where that cannot change what it shows: for
/// tests and benchmarks, which call runNestanova in-process or through a
/// program of their own. The shipped program runs with the defaults.
struct RunOptions {
  int32_t threads = 0;       ///< threads for the elements, the dialogue's included; 0: every core
  bool scalarSweep = false;  ///< the Huber passes sweep one group at a time, never four at once
};

/// The whole run of nestanova, from the reservation of storage to the end of
/// the output; returns its exit status.
int runNestanova(const RunOptions& options = {});

}  // namespace nestanova
