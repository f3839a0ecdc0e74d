#include <algorithm>
#include <cmath>

#include "summary/common/data_message.h"
#include "summary/output/render.h"
#include "summary/output/safe_text.h"
#include "summary/output/significant_digits.h"
#include "summary/output/statement.h"

namespace nestanova::summary {
namespace {

/// A line of an element's table: a figure and its value by each method.
struct TableRow {
  std::string label, classical, robust;
};

/// Every row of `element`'s table: each figure of its statement.
std::vector<TableRow> tableRows(const SummaryReport& report, const ElementReport& element) {
  std::vector<TableRow> rows;
  for (const FigureRow& row : figureRows(report, element))
    rows.push_back({row.label, peopleText(row.classical), peopleText(row.robust)});
  return rows;
}

std::string padLeft(const std::string& text, size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

/// `rows` under a head of the two methods, in columns as wide as their
/// widest entry, each line without trailing blanks.
std::string tableText(const std::vector<TableRow>& rows) {
  size_t labelWidth = 0, classicalWidth = std::string_view("classical").size(),
         robustWidth = std::string_view("robust").size();
  for (const TableRow& row : rows) {
    labelWidth = std::max(labelWidth, row.label.size());
    classicalWidth = std::max(classicalWidth, row.classical.size());
    robustWidth = std::max(robustWidth, row.robust.size());
  }
  std::string out = padRight("", labelWidth) + "  " + padLeft("classical", classicalWidth) + "  " +
                    padLeft("robust", robustWidth) + "\n";
  for (const TableRow& row : rows) {
    std::string line = padRight(row.label, labelWidth) + "  " + padLeft(row.classical, classicalWidth) + "  " +
                       padLeft(row.robust, robustWidth);
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

/// The down-weighted values of `element` beyond --outliers-beyond, largest
/// residual first, in the data's units (and as ln x on the log scale), and
/// how many more there are.
std::string downWeightedText(const SummaryReport& report, const ElementReport& element) {
  if (element.downWeighted.empty()) return "down-weighted: none\n";
  std::string out;
  const ListedValues shown = listedDownWeighted(report, element);
  for (const size_t i : shown.listed) {
    const DownWeightedValue& v = element.downWeighted[i];
    out += std::string("down-weighted, ") + levelName(v.level) + ": " + printable(downWeightedPlace(element, v)) +
           ": " + (report.logScale ? forPeople(inDataUnits(report, v.value)) + " (ln " + shortest(v.value, report.singleArithmetic) + ")"
                                   : shortest(v.value, report.singleArithmetic)) +
           ", residual " +
           (std::isfinite(v.residual) ? forPeople(v.residual) : std::string("-")) + " robust sigmas\n";
  }
  if (shown.rest > 0)
    out += "down-weighted: " + std::to_string(shown.rest) + (shown.listed.empty() ? "" : " more") + " within " +
           shortest(report.outliersBeyond) + " robust sigmas (JSON lists every one)\n";
  return out;
}

/// The block of one element: its table, notes, sites and, with
/// --outliers, its down-weighted values.
std::string elementBlock(const SummaryReport& report, const ElementReport& element) {
  std::string out =
      "element " + std::to_string(element.element) + (element.name.empty() ? "" : " (" + printable(element.name) + ")") + "\n";
  out += tableText(tableRows(report, element));
  for (const bool robust : {false, true}) {
    for (const std::string& note : methodNotes(element, robust))
      out += std::string("note, ") + (robust ? "robust" : "classical") + ": " + printable(note) + "\n";
  }
  out += "sites: ";
  for (size_t i = 0; i < element.sites.size(); ++i) out += (i ? ", " : "") + printable(element.sites[i]);
  out += "\n";
  if (!element.unit.empty()) out += "unit: " + printable(element.unit) + "\n";
  if (report.outliers) out += downWeightedText(report, element);
  out += "statement: " + printable(statementSentence(report, element)) + "\n";
  return out + "\n";
}

/// The verdict of every element, by the robust figures where they exist,
/// with its warnings.
std::string verdictLines(const SummaryReport& report) {
  std::string out;
  for (const ElementReport& element : report.elements) {
    const ElementVerdict verdict = elementVerdict(report, element);
    out += "element " + std::to_string(element.element) + (element.name.empty() ? "" : " (" + printable(element.name) + ")") +
           ", " + (verdict.robust ? "robust" : "classical") + ": " + printable(verdict.text()) + "\n";
    for (const std::string& warning : element.warnings) out += "  warning: " + printable(warning) + "\n";
  }
  return out;
}

}  // namespace

std::string renderTable(const SummaryReport& report) {
  std::string out;
  for (const ElementReport& element : report.elements) out += elementBlock(report, element);
  out += verdictLines(report);
  out += "input: " + printable(report.file) + " (" + report.inputFormat + ")\n";
  out += std::string("arithmetic: ") + arithmeticName(report) + "\n";
  for (const std::string& warning : report.warnings) out += "warning: " + printable(warning) + "\n";
  // The table is for a terminal: whatever a label, a name or a file name
  // held, no control character and no byte that is not UTF-8 reaches it raw.
  return terminalText(out);
}

}  // namespace nestanova::summary
