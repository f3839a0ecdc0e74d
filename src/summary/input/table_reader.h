// Reading a table of values, as a lab's LIMS or spreadsheet exports it,
// into a DataSet: comma-, semicolon- or tab-separated fields with RFC 4180
// quoting, a header row, line ends CR LF, LF or CR, an optional UTF-8
// byte-order mark, blank lines anywhere.
//
// Two layouts, told apart by the header:
//   wide: one row per site; a label column, then one column per cell,
//         named S<sample>A<analysis>, optionally prefixed by the element:
//           target,S1A1,S1A2,S2A1,S2A2           one element, 2 × 2
//           site,Cu.S1A1,Cu.S1A2,Zn.S1A1,Zn.S1A2 two elements, 1 × 2
//           site,S1A1,S1A2,S2A1                  2 × 2, S2A2 missing everywhere
//         or, with an element column, one row per element and site.
//   long: one row per value, columns element (optional), site, sample,
//         analysis and value, matched case-insensitively, or as mapped:
//           element,site,sample,analysis,value
//           Cu,A,1,1,3898
// The samples and analyses per site are the largest indices that the header
// (wide) or the rows (long) name; a cell that no column or row gives is
// missing.
//
// A cell is a number, read exactly as nestanova reads one ("0.1" gives the
// same single-precision value), empty (missing), or below the detection
// limit: "<0.5", "ND", "n.d.", "BDL". A value below the limit is an error
// unless the settings say what to do with it; the element's notes say what
// was done. Every error names FILE:LINE:COLUMN, the element and the site:
//   lab.csv:4:9: element Cu, site C, S1A2: '3,14' is not a number; for decimal commas give --decimal-comma
//   lab.csv:5:3: element 1, site D, S2A1: '<0.5' is below the detection limit; give --below-limit half, limit or drop
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "summary/input/data_set.h"

namespace nestanova::summary {

/// What becomes of a value below the detection limit.
enum class BelowLimit { error, half, limit, drop };

/// The columns of the long layout, by role; an empty name is the role's own
/// name ("element", "site", "sample", "analysis", "value").
struct LongColumns {
  std::string element, site, sample, analysis, value;
  bool given = false;  ///< set by --columns: the layout is long
};

struct TableSettings {
  std::string file;  ///< for the messages
  bool tabs = false;  ///< tab-separated; otherwise ',' or ';', whichever the header row has more of
  bool decimalComma = false;
  BelowLimit belowLimit = BelowLimit::error;
  std::string elementColumn;  ///< wide layout: the column that names each row's element
  LongColumns columns;
};

/// What reading a table gave: the data set, or the one message that says
/// what is wrong.
struct TableOutcome {
  std::optional<DataSet> data;
  std::string error;
};

/// Whether `line`, the first line of a file, is the header of a table: one
/// of its fields (split at commas, semicolons and tabs) names a cell, or the
/// fields name a site and a value.
///   "target,S1A1,S1A2"  "site;Cu.S1A1"  "Element\tSite\tValue"  -> yes
///   "10 12 14 16"  "10 12 abc 16"  "site,name"                   -> no
bool isTableHeader(std::string_view line);

/// Reads the whole table in `bytes`.
TableOutcome readTable(std::string_view bytes, const TableSettings& settings);

}  // namespace nestanova::summary
