// The three text formats of nestanova-summary, each walking the table of
// figures (model/figure_table.h). CSV and JSON write every number with the
// shortest decimal text that reads back to the same value (std::to_chars):
// single precision for the analyses' figures, double for the derived
// measurement figures. The table, meant for people, rounds that text to
// five significant digits (significant_digits.h). An empty figure is an
// empty CSV field, a JSON null and a "-" in the table; a figure that does
// not apply to a method (a clipped count of the classical one) is an empty
// CSV field, no JSON key and an empty cell of the table.
//   7.4161983f  -> "7.4161983"     18.0f -> "18"     1e30f -> "1e+30"
//   csv:   1,Cu,classical,18,6.78233,...,true,,,,      (no clipped counts for classical)
//   json:  "sigma": {"geochem": 6.78233, ...}
//   table: sigma geochem       6.7823      7.6869
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "summary/common/number_text.h"
#include "summary/model/element_report.h"
#include "summary/model/figure_table.h"

namespace nestanova::summary {

/// A CSV field: as it is, or quoted (its quotes doubled) when it holds a
/// comma, a quote or a line end; text that a spreadsheet would take for a
/// formula gets a leading apostrophe first (spreadsheetCell, safe_text.h).
///   "Cu" -> "Cu"    "a,b" -> "\"a,b\""    "=1+1" -> "'=1+1"    "-3.5" -> "-3.5"
std::string csvField(std::string_view text);
/// One CSV line of `fields`, ended by a line feed, appended to `out`.
void csvLine(std::string& out, const std::vector<std::string>& fields);
/// `text` followed by blanks to `width` characters ("ab", 4 -> "ab  ").
std::string padRight(const std::string& text, size_t width);
/// The texts one after the other, `separator` between them.
std::string joined(const std::vector<std::string>& texts, std::string_view separator = "; ");
std::string joined(const SiteLabelList& labels, std::string_view separator = "; ");

/// A figure for people: five significant digits, yes or no, a count, a
/// word, "low .. high"; "-" when it is empty and "" when it does not apply.
std::string peopleText(const std::optional<FigureValue>& value);

/// Comma-separated values: a header line, then one line per element and
/// method (classical first); lines end with a line feed; a field holding a
/// comma, a quote or a line end is quoted, its quotes doubled. The columns
/// are the element, its name and the method, the figures of the table of
/// figures that exist for the run (an interval as its _low and _high), then
/// the warnings, the labels of the sites analysed ("A; B; C"), the input
/// format and the notes.
std::string renderCsv(const SummaryReport& report);

/// One JSON document, indented by two blanks, ended by a line feed.
std::string renderJson(const SummaryReport& report);

/// An aligned table per element, classical and robust side by side; every
/// control character and byte that is not UTF-8 written as an escape
/// (terminalText, safe_text.h), a line end inside a text as \n.
std::string renderTable(const SummaryReport& report);

}  // namespace nestanova::summary
