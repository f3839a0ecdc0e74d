#include <algorithm>

#include "summary/common/data_message.h"
#include "summary/output/render.h"
#include "summary/output/significant_digits.h"

namespace nestanova::summary {
namespace {

/// A line of an element's table: a figure and its value by each method.
struct TableRow {
  std::string label, classical, robust;
};

/// Every row of `element`'s table: each figure of the table of figures
/// with a label under the run's settings that applies to either method.
std::vector<TableRow> tableRows(const SummaryReport& report, const ElementReport& element) {
  std::vector<TableRow> rows;
  const FigureSource classical{report, element, false}, robust{report, element, true};
  for (const Figure& figure : figureTable()) {
    std::string label = figureLabel(figure, report, element);
    if (label.empty()) continue;
    const auto c = figureValue(figure, classical), r = figureValue(figure, robust);
    if (!c && !r) continue;
    rows.push_back({std::move(label), peopleText(c), peopleText(r)});
  }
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

/// The down-weighted values of `element` with their place and residual.
std::string downWeightedText(const ElementReport& element) {
  std::string out;
  if (element.downWeighted.empty()) out += "down-weighted: none\n";
  for (const DownWeightedValue& v : element.downWeighted) {
    std::string place = "site " + printable(siteLabel(element, v.site));
    if (v.sample > 0) place += ", sample " + std::to_string(v.sample);
    if (v.analysis > 0) place += ", analysis " + std::to_string(v.analysis);
    out += std::string("down-weighted, ") + levelName(v.level) + ": " + place + ": " + shortest(v.value) +
           ", residual " + forPeople(v.residual) + " robust sigmas\n";
  }
  return out;
}

/// The block of one element: its table, notes, sites and, with
/// --outliers, its down-weighted values.
std::string elementBlock(const SummaryReport& report, const ElementReport& element) {
  std::string out =
      "element " + std::to_string(element.element) + (element.name.empty() ? "" : " (" + element.name + ")") + "\n";
  out += tableText(tableRows(report, element));
  for (const bool robust : {false, true}) {
    for (const std::string& note : methodNotes(element, robust))
      out += std::string("note, ") + (robust ? "robust" : "classical") + ": " + note + "\n";
  }
  std::vector<std::string> sites;
  for (const std::string& site : element.sites) sites.push_back(printable(site));
  out += "sites: " + joined(sites, ", ") + "\n";
  if (report.outliers) out += downWeightedText(element);
  return out + "\n";
}

/// The verdict of every element, by the robust figures where they exist,
/// with its warnings.
std::string verdictLines(const SummaryReport& report) {
  std::string out;
  for (const ElementReport& element : report.elements) {
    const bool robust = element.robustFitness.fit.has_value() || !element.classicalFitness.fit.has_value();
    const FitnessVerdict& verdict = robust ? element.robustFitness : element.classicalFitness;
    out += "element " + std::to_string(element.element) + (element.name.empty() ? "" : " (" + printable(element.name) + ")") +
           ", " + (robust ? "robust" : "classical") + ": " + verdict.reason + "\n";
    for (const std::string& warning : element.warnings) out += "  warning: " + warning + "\n";
  }
  return out;
}

}  // namespace

std::string renderTable(const SummaryReport& report) {
  std::string out;
  for (const ElementReport& element : report.elements) out += elementBlock(report, element);
  out += verdictLines(report);
  out += "input: " + report.file + " (" + report.inputFormat + ")\n";
  for (const std::string& warning : report.warnings) out += "warning: " + warning + "\n";
  return out;
}

}  // namespace nestanova::summary
