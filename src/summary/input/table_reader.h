// Reading a table of values, as a lab's LIMS or spreadsheet exports it,
// into a DataSet. The cells come as a sheet: split from a CSV or TSV text
// (csv_sheet.h) or read from a workbook.
//
// Two layouts, told apart by the header:
//   wide: one row per site; a label column, then one column per cell,
//         named S<sample>A<analysis>, optionally prefixed by the element:
//           target,S1A1,S1A2,S2A1,S2A2           one element, 2 × 2
//           site,Cu.S1A1,Cu.S1A2,Zn.S1A1,Zn.S1A2 two elements, 1 × 2
//           site,S1A1,S1A2,S2A1                  2 × 2, S2A2 missing everywhere
//         or, with a column of elements (named element, analyte, ... or by
//         --element-column), one row per element and site.
//   long: one row per value, or one row per sample and analysis with a
//         value column per element; the columns are found by the names
//         that labs use (header_names.h) or as --columns maps them, and an
//         ID column may give the site, sample and analysis (--id-pattern):
//           element,site,sample,analysis,value      Analyte,Location,Dup,Rep,Result
//           Cu,A,1,1,3898                           Cu,A,D1,A,3898
//           site,sample,analysis,Cu,Zn              Sample ID,Cu   (--id-pattern {site}-D{sample}-A{analysis})
//           A,1,1,3898,101                          S01-D1-A2,3898
// Labels of samples and analyses that are not all whole numbers are
// numbered in the order first seen per site (label_numbering.h); the notes
// state the mapping. The samples and analyses per site are the largest
// numbers the header (wide) or the rows (long) give; a cell that no column
// or row gives is missing.
//
// A row right under the header that holds no number in any value column,
// only texts such as "mg/kg", is a units row: each element gets the unit of
// its columns. A unit column does the same row by row. One element has one
// unit; two are an error.
//
// A cell is a number by the grammar of table_number.h, a missing-value
// token or empty (missing_tokens.h), or below the detection limit: "<0.5",
// or "ND", "n.d.", "BDL" with the limit of --detection-limit. A value below
// the limit is an error unless the settings say what to do with it; the
// element's notes say what was done. Every mistake of the data rows is
// reported, up to 20 and then their count, each naming FILE:LINE:COLUMN (or
// FILE:SHEET!B3), the element, the site and the cell:
//   lab.csv:4:9: element Cu, site C, S1A2: '3,14' is not a number; it reads as 3.14 with --decimal-comma: ...
//   lab.csv:5:3: element 1, site D, S2A1: '<0.5' is below the detection limit; give --below-limit half, limit or drop
// A mistake of the header stops the reading at once; its message shows the
// header read and names --columns, --element-column and --id-pattern.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "summary/input/data_set.h"
#include "summary/input/detection_limits.h"
#include "summary/input/id_pattern.h"
#include "summary/input/missing_tokens.h"
#include "summary/input/sheet.h"
#include "summary/input/source_bytes.h"
#include "summary/input/table_cell.h"
#include "summary/input/table_number.h"

namespace nestanova::summary {

/// The columns of a long table by role, as --columns names them; an empty
/// name leaves the role to the header names table.
struct LongColumns {
  std::string element, site, sample, analysis, value, unit, id;
  bool given = false;  ///< set by --columns: the layout is long
};

struct TableSettings {
  std::string file;    ///< for the messages
  bool tabs = false;   ///< tab-separated; otherwise ',' or ';' (or what a "sep=" line names)
  std::string format;  ///< "xlsx" or "ods" for a workbook's sheet; empty: "csv" or "tsv" by `tabs`
  bool decimalComma = false;
  Thousands thousands = Thousands::none;
  bool single = false;  ///< nestanova's arithmetic: its own conversion to binary32
  BelowLimit belowLimit = BelowLimit::error;
  DetectionLimits detectionLimits;
  MissingTokens missing;
  std::string elementColumn;  ///< the column that names each row's element
  LongColumns columns;
  std::optional<IdPattern> idPattern;
};

/// What reading a table gave: the data set, or the messages (one per line)
/// that say what is wrong.
struct TableOutcome {
  std::optional<DataSet> data;
  std::string error;
};

/// Whether `line`, the first line of a file, is the header of a table: one
/// of its fields (split at commas, semicolons and tabs) names a cell, or
/// the fields name a site (or an ID) and another role of a long table; or
/// it is a spreadsheet's "sep=X" line.
///   "target,S1A1,S1A2"  "site;Cu.S1A1"  "Element\tSite\tValue"  "Location,Dup,Rep,Result"  "sep=;"  -> yes
///   "10 12 14 16"  "10 12 abc 16"  "site,name"                                                   -> no
bool isTableHeader(std::string_view line);

/// Reads the whole CSV or TSV table in `bytes`: in one pass over its text
/// when it is a plain wide table (readPlainWideTable), else by its sheet.
TableOutcome readTable(std::string_view bytes, const TableSettings& settings);

/// Reads a CSV or TSV table by splitting it whole into a sheet first: every
/// table, every layout, every message with its place.
TableOutcome readTableBySheet(std::string_view bytes, const TableSettings& settings);

/// Reads a plain wide table in one pass over its text, the same data set
/// as readTableBySheet gives: no quotes, no column of elements or units, a
/// decimal point, and no row with a mistake. The cells go straight into the
/// data set, the sites found by one index of their labels, and no message
/// text is made. Nothing when the table is not such a one.
std::optional<TableOutcome> readPlainWideTable(std::string_view bytes, const TableSettings& settings);

/// The same one pass over a file's text read block by block, `first` the
/// first block that `lines` gave, so that the file is never whole in
/// memory: the data set readPlainWideTable gives of the file's bytes, or
/// nothing when it gives nothing or when `lines` gives up (the file then is
/// to be read whole).
std::optional<TableOutcome> readPlainWideLines(SourceLines& lines, std::string_view first,
                                               const TableSettings& settings);

/// Reads the table of `sheet`, its first row the header.
TableOutcome readTable(const Sheet& sheet, const TableSettings& settings);

}  // namespace nestanova::summary
