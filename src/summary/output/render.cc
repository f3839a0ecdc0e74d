#include "summary/output/render.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "summary/common/data_message.h"
#include "summary/output/significant_digits.h"

namespace nestanova::summary {
namespace {

template <typename T>
std::string orEmpty(const std::optional<T>& value) {
  return value ? shortest(*value) : std::string();
}

std::string orEmpty(const std::optional<bool>& value) {
  return value ? (*value ? "true" : "false") : std::string();
}

std::vector<std::string> allNotes(const ElementReport& element, bool robust) {
  std::vector<std::string> notes = robust ? element.robust.notes : element.classical.notes;
  if (robust && element.intervals)
    notes.insert(notes.end(), element.intervals->notes.begin(), element.intervals->notes.end());
  return notes;
}

const char* levelName(Level level) {
  return level == Level::geochem ? "geochem" : level == Level::sampling ? "sampling" : "analysis";
}

/// The label of the k row and of the interval rows: their confidence.
std::string percentText(double confidence) { return shortest(confidence) + " %"; }

std::string joined(const std::vector<std::string>& texts, std::string_view separator = "; ") {
  std::string text;
  for (size_t i = 0; i < texts.size(); ++i) text += (i ? std::string(separator) : std::string()) + texts[i];
  return text;
}

}  // namespace

std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

void csvLine(std::string& out, const std::vector<std::string>& fields) {
  for (size_t i = 0; i < fields.size(); ++i) out += (i ? "," : "") + csvField(fields[i]);
  out += '\n';
}

namespace {

template <typename T>
void intervalFields(std::vector<std::string>& fields, const Interval<T>& interval) {
  fields.push_back(interval ? shortest(interval->first) : std::string());
  fields.push_back(interval ? shortest(interval->second) : std::string());
}

}  // namespace

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string jsonStrings(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (size_t i = 0; i < texts.size(); ++i) out += (i ? ", " : "") + jsonString(texts[i]);
  return out + "]";
}

std::string padRight(const std::string& text, size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

namespace {

template <typename T>
std::string jsonNumber(const std::optional<T>& value) {
  return value ? shortest(*value) : "null";
}

std::string jsonBool(const std::optional<bool>& value) { return value ? (*value ? "true" : "false") : "null"; }

template <typename T>
std::string jsonInterval(const Interval<T>& interval) {
  return interval ? "[" + shortest(interval->first) + ", " + shortest(interval->second) + "]" : "null";
}

void jsonMethod(std::string& out, const ElementReport& element, bool robust, bool last) {
  const MethodSummary& m = robust ? element.robust : element.classical;
  const std::string in = "        ";
  out += std::string("      \"") + (robust ? "robust" : "classical") + "\": {\n";
  out += in + "\"mean\": " + jsonNumber(m.mean) + ",\n";
  out += in + "\"sigma\": {\"geochem\": " + jsonNumber(m.sigmaGeochem) + ", \"sampling\": " +
         jsonNumber(m.sigmaSampling) + ", \"analysis\": " + jsonNumber(m.sigmaAnalysis) +
         ", \"total\": " + jsonNumber(m.totalSigma) + "},\n";
  out += in + "\"share\": {\"geochem\": " + jsonNumber(m.shareGeochem) + ", \"sampling\": " +
         jsonNumber(m.shareSampling) + ", \"analysis\": " + jsonNumber(m.shareAnalysis) + "},\n";
  out += in + "\"measurement\": {\"sigma\": " + jsonNumber(m.measurementSigma) + ", \"share\": " +
         jsonNumber(m.measurementShare) + ", \"k\": " + jsonNumber(m.coverage) +
         ", \"freedom\": " + jsonNumber(m.freedom) + ", \"U\": " + jsonNumber(m.expandedUncertainty) +
         ", \"U_percent\": " + jsonNumber(m.relativeUncertainty) +
         ", \"fit_for_purpose\": " + jsonBool(m.fitForPurpose) + "},\n";
  const FitnessVerdict& verdict = robust ? element.robustFitness : element.classicalFitness;
  out += in + "\"fitness\": {\"fit\": " + jsonBool(verdict.fit) + ", \"meets_target\": " +
         jsonBool(verdict.meetsTarget) + ", \"improve_first\": " +
         (verdict.improveFirst ? jsonString(levelName(*verdict.improveFirst)) : std::string("null")) +
         ", \"reason\": " + jsonString(verdict.reason) + "},\n";
  if (m.logScale) {
    const LogScaleFigures& f = *m.logScale;
    out += in + "\"log\": {\"F_U\": {\"sampling\": " + jsonNumber(f.factorSampling) + ", \"analysis\": " +
           jsonNumber(f.factorAnalysis) + ", \"measurement\": " + jsonNumber(f.factorMeasurement) +
           "}, \"u_rel_percent\": {\"sampling\": " + jsonNumber(f.relativeSampling) + ", \"analysis\": " +
           jsonNumber(f.relativeAnalysis) + ", \"measurement\": " + jsonNumber(f.relativeMeasurement) + "}},\n";
  }
  if (!robust) {
    const ClassicalIntervals& ci = m.intervals;
    out += in + "\"interval\": {\"geochem\": " + jsonInterval(ci.sigmaGeochem) + ", \"sampling\": " +
           jsonInterval(ci.sigmaSampling) + ", \"analysis\": " + jsonInterval(ci.sigmaAnalysis) +
           ", \"measurement\": " + jsonInterval(ci.measurementSigma) + "},\n";
  }
  if (m.clipped) {
    out += in + "\"clipped\": {\"geochem\": " + std::to_string(m.clipped->geochem) +
           ", \"sampling\": " + std::to_string(m.clipped->sampling) +
           ", \"analysis\": " + std::to_string(m.clipped->analysis) + "},\n";
  }
  if (robust && element.intervals) {
    const BootstrapIntervals& b = *element.intervals;
    out += in + "\"interval\": {\"geochem\": " + jsonInterval(b.sigmaGeochem) + ", \"sampling\": " +
           jsonInterval(b.sigmaSampling) + ", \"analysis\": " + jsonInterval(b.sigmaAnalysis) +
           ", \"total\": " + jsonInterval(b.totalSigma) + ", \"measurement\": " + jsonInterval(b.measurementSigma) +
           "},\n";
  }
  out += in + "\"notes\": " + jsonStrings(allNotes(element, robust)) + "\n";
  out += std::string("      }") + (last ? "\n" : ",\n");
}

// --- table -----------------------------------------------------------------

// The table is read by people: five significant digits (forPeople), of the
// float for the analyses' figures and of the double for the derived ones,
// so that each is the CSV figure rounded.
template <typename T>
std::string cell(const std::optional<T>& value) {
  return value ? forPeople(*value) : "-";
}

std::string cell(const std::optional<bool>& value) { return value ? (*value ? "yes" : "no") : "-"; }

template <typename T>
std::string intervalCell(const Interval<T>& interval) {
  return interval ? forPeople(interval->first) + " .. " + forPeople(interval->second) : "-";
}

std::string padLeft(const std::string& text, size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

}  // namespace

namespace {

/// The header line's columns; the meets_target and log-scale ones only
/// when the report has them.
std::vector<std::string> csvHeader(const SummaryReport& report) {
  std::vector<std::string> header = {"element",         "name",          "method",          "mean",
                                     "sigma_geochem",   "sigma_sampling", "sigma_analysis", "sigma_total",
                                     "share_geochem",   "share_sampling", "share_analysis", "sigma_measurement",
                                     "share_measurement", "coverage",     "coverage_freedom", "U",
                                     "U_percent",       "fit_for_purpose", "improve_first"};
  if (report.targetU) header.push_back("meets_target");
  for (const char* count : {"clipped_geochem", "clipped_sampling", "clipped_analysis"}) header.push_back(count);
  if (report.logScale) {
    for (const char* figure : {"F_U_sampling", "F_U_analysis", "F_U_measurement", "u_rel_sampling", "u_rel_analysis",
                               "u_rel_measurement"})
      header.push_back(figure);
  }
  // The classical intervals at the chosen confidence; the robust ones are
  // the bootstrap's 95 % intervals.
  header.push_back("confidence");
  for (const char* figure : {"sigma_geochem", "sigma_sampling", "sigma_analysis", "sigma_total", "sigma_measurement"}) {
    header.push_back(std::string(figure) + "_low");
    header.push_back(std::string(figure) + "_high");
  }
  header.push_back("warnings");
  header.push_back("sites");
  header.push_back("input");
  header.push_back("notes");
  return header;
}

/// The confidence and the intervals of a method: the bootstrap's for the
/// robust one (empty without resamples), the classical ones (no total) else.
void csvIntervalFields(std::vector<std::string>& fields, const SummaryReport& report, const ElementReport& element,
                       bool robust) {
  if (robust) {
    const bool have = element.intervals.has_value();
    const BootstrapIntervals none;
    const BootstrapIntervals& b = have ? *element.intervals : none;
    fields.push_back(have ? shortest(BootstrapConfidence) : std::string());
    intervalFields(fields, b.sigmaGeochem);
    intervalFields(fields, b.sigmaSampling);
    intervalFields(fields, b.sigmaAnalysis);
    intervalFields(fields, b.totalSigma);
    intervalFields(fields, b.measurementSigma);
  } else {
    const ClassicalIntervals& ci = element.classical.intervals;
    fields.push_back(shortest(report.confidence));
    intervalFields(fields, ci.sigmaGeochem);
    intervalFields(fields, ci.sigmaSampling);
    intervalFields(fields, ci.sigmaAnalysis);
    intervalFields(fields, Interval<double>{});
    intervalFields(fields, ci.measurementSigma);
  }
}

/// The line of one method of `element`, in the columns of csvHeader.
std::vector<std::string> csvFields(const SummaryReport& report, const ElementReport& element, bool robust) {
  const MethodSummary& m = robust ? element.robust : element.classical;
  std::vector<std::string> fields = {std::to_string(element.element),
                                     element.name,
                                     robust ? "robust" : "classical",
                                     orEmpty(m.mean),
                                     orEmpty(m.sigmaGeochem),
                                     orEmpty(m.sigmaSampling),
                                     orEmpty(m.sigmaAnalysis),
                                     orEmpty(m.totalSigma),
                                     orEmpty(m.shareGeochem),
                                     orEmpty(m.shareSampling),
                                     orEmpty(m.shareAnalysis),
                                     orEmpty(m.measurementSigma),
                                     orEmpty(m.measurementShare),
                                     orEmpty(m.coverage),
                                     orEmpty(m.freedom),
                                     orEmpty(m.expandedUncertainty),
                                     orEmpty(m.relativeUncertainty),
                                     orEmpty(m.fitForPurpose)};
  const FitnessVerdict& verdict = robust ? element.robustFitness : element.classicalFitness;
  fields.push_back(verdict.improveFirst ? levelName(*verdict.improveFirst) : "");
  if (report.targetU) fields.push_back(orEmpty(verdict.meetsTarget));
  for (const int64_t* count : {m.clipped ? &m.clipped->geochem : nullptr,
                               m.clipped ? &m.clipped->sampling : nullptr,
                               m.clipped ? &m.clipped->analysis : nullptr})
    fields.push_back(count ? std::to_string(*count) : std::string());
  if (report.logScale) {
    const LogScaleFigures none;
    const LogScaleFigures& f = m.logScale ? *m.logScale : none;
    for (const auto* figure : {&f.factorSampling, &f.factorAnalysis, &f.factorMeasurement, &f.relativeSampling,
                               &f.relativeAnalysis, &f.relativeMeasurement})
      fields.push_back(orEmpty(*figure));
  }
  csvIntervalFields(fields, report, element, robust);
  fields.push_back(joined(element.warnings));
  fields.push_back(joined(element.sites));
  fields.push_back(report.inputFormat);
  fields.push_back(joined(allNotes(element, robust)));
  return fields;
}

}  // namespace

std::string renderCsv(const SummaryReport& report) {
  std::string out;
  csvLine(out, csvHeader(report));
  for (const ElementReport& element : report.elements)
    for (const bool robust : {false, true}) csvLine(out, csvFields(report, element, robust));
  return out;
}

std::string renderJson(const SummaryReport& report) {
  std::string out = "{\n";
  out += "  \"input\": {\"file\": " + jsonString(report.file) + ", \"format\": " + jsonString(report.inputFormat) +
         ", \"warnings\": " + jsonStrings(report.warnings) + "},\n";
  out += "  \"design\": {\"sites\": " + std::to_string(report.design.sites) +
         ", \"samples\": " + std::to_string(report.design.samples) +
         ", \"analyses\": " + std::to_string(report.design.analyses) + "},\n";
  out += "  \"coverage\": " + (report.coverageFromFreedom ? std::string("\"t\"") : shortest(report.coverage)) + ",\n";
  out += "  \"confidence\": " + shortest(report.confidence) + ",\n";
  out += std::string("  \"log\": ") + (report.logScale ? "true" : "false") + ",\n";
  out += "  \"fit_max\": " + shortest(report.fitMax) + ",\n";
  out += "  \"target_U_percent\": " + jsonNumber(report.targetU) + ",\n";
  out += "  \"bootstrap\": " +
         (report.resamples > 0
              ? "{\"resamples\": " + std::to_string(report.resamples) + ", \"seed\": " + std::to_string(report.seed) +
                    ", \"confidence\": " + shortest(BootstrapConfidence) + "}"
              : std::string("null")) +
         ",\n";
  out += "  \"elements\": [";
  for (size_t e = 0; e < report.elements.size(); ++e) {
    const ElementReport& element = report.elements[e];
    out += e ? ",\n    {\n" : "\n    {\n";
    out += "      \"element\": " + std::to_string(element.element) + ",\n";
    out += "      \"name\": " + (element.name.empty() ? std::string("null") : jsonString(element.name)) + ",\n";
    out += "      \"sites\": " + jsonStrings(element.sites) + ",\n";
    out += std::string("      \"balanced\": ") + (element.balanced ? "true" : "false") + ",\n";
    jsonMethod(out, element, false, false);
    jsonMethod(out, element, true, false);
    out += "      \"warnings\": [";
    for (size_t i = 0; i < element.warnings.size(); ++i) out += (i ? ", " : "") + jsonString(element.warnings[i]);
    out += "],\n";
    out += "      \"down_weighted\": [";
    for (size_t i = 0; i < element.downWeighted.size(); ++i) {
      const DownWeightedValue& v = element.downWeighted[i];
      const auto index = [](int32_t n) { return n > 0 ? std::to_string(n) : std::string("null"); };
      out += std::string(i ? ",\n" : "\n") + "        {\"level\": " + jsonString(levelName(v.level)) +
             ", \"site\": " + jsonString(siteLabel(element, v.site)) + ", \"site_number\": " + index(v.site) +
             ", \"sample\": " + index(v.sample) +
             ", \"analysis\": " + index(v.analysis) + ", \"value\": " + shortest(v.value) +
             ", \"residual\": " + (std::isfinite(v.residual) ? shortest(v.residual) : std::string("null")) + "}";
    }
    out += element.downWeighted.empty() ? "]\n" : "\n      ]\n";
    out += "    }";
  }
  out += report.elements.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

namespace {

/// A line of an element's table: a figure and its value by each method.
struct TableRow {
  std::string label, classical, robust;
};

/// The uncertainty rows: k and the degrees of freedom with --coverage t,
/// U, U %, and the factors F_U and u' % with --log.
void uncertaintyRows(std::vector<TableRow>& rows, const SummaryReport& report, const MethodSummary& c,
                     const MethodSummary& r) {
  if (report.coverageFromFreedom) {
    rows.push_back({"k (t, " + percentText(report.confidence) + ")", cell(c.coverage), cell(r.coverage)});
    rows.push_back({"degrees of freedom", cell(c.freedom), cell(r.freedom)});
    rows.push_back({"U", cell(c.expandedUncertainty), cell(r.expandedUncertainty)});
  } else {
    rows.push_back({"U (K = " + shortest(report.coverage) + ")", cell(c.expandedUncertainty),
                    cell(r.expandedUncertainty)});
  }
  rows.push_back({"U %", cell(c.relativeUncertainty), cell(r.relativeUncertainty)});
  if (c.logScale && r.logScale) {
    const LogScaleFigures &cl = *c.logScale, &rl = *r.logScale;
    rows.push_back({"F_U sampling", cell(cl.factorSampling), cell(rl.factorSampling)});
    rows.push_back({"F_U analysis", cell(cl.factorAnalysis), cell(rl.factorAnalysis)});
    rows.push_back({"F_U measurement", cell(cl.factorMeasurement), cell(rl.factorMeasurement)});
    rows.push_back({"u' % sampling", cell(cl.relativeSampling), cell(rl.relativeSampling)});
    rows.push_back({"u' % analysis", cell(cl.relativeAnalysis), cell(rl.relativeAnalysis)});
    rows.push_back({"u' % measurement", cell(cl.relativeMeasurement), cell(rl.relativeMeasurement)});
  }
}

/// The interval rows: the classical intervals at the chosen confidence
/// beside the bootstrap's 95 % ones; the label names both confidences when
/// they differ.
void intervalRows(std::vector<TableRow>& rows, const SummaryReport& report, const ElementReport& element) {
  const bool same = !element.intervals || report.confidence == BootstrapConfidence;
  const std::string label = same ? percentText(report.confidence) + " sigma "
                                 : percentText(report.confidence) + " | " + percentText(BootstrapConfidence) +
                                       " sigma ";
  const BootstrapIntervals none;
  const BootstrapIntervals& b = element.intervals ? *element.intervals : none;
  const auto bootstrapped = [&](std::string text) { return element.intervals ? text : std::string(); };
  const ClassicalIntervals& ci = element.classical.intervals;
  rows.push_back({label + "geochem", intervalCell(ci.sigmaGeochem), bootstrapped(intervalCell(b.sigmaGeochem))});
  rows.push_back({label + "sampling", intervalCell(ci.sigmaSampling), bootstrapped(intervalCell(b.sigmaSampling))});
  rows.push_back({label + "analysis", intervalCell(ci.sigmaAnalysis), bootstrapped(intervalCell(b.sigmaAnalysis))});
  if (element.intervals) rows.push_back({label + "total", "", intervalCell(b.totalSigma)});
  rows.push_back(
      {label + "measurement", intervalCell(ci.measurementSigma), bootstrapped(intervalCell(b.measurementSigma))});
}

/// Every row of `element`'s table, in order.
std::vector<TableRow> tableRows(const SummaryReport& report, const ElementReport& element) {
  const MethodSummary& c = element.classical;
  const MethodSummary& r = element.robust;
  std::vector<TableRow> rows = {
      {"mean", cell(c.mean), cell(r.mean)},
      {"sigma geochem", cell(c.sigmaGeochem), cell(r.sigmaGeochem)},
      {"sigma sampling", cell(c.sigmaSampling), cell(r.sigmaSampling)},
      {"sigma analysis", cell(c.sigmaAnalysis), cell(r.sigmaAnalysis)},
      {"sigma total", cell(c.totalSigma), cell(r.totalSigma)},
      {"% geochem", cell(c.shareGeochem), cell(r.shareGeochem)},
      {"% sampling", cell(c.shareSampling), cell(r.shareSampling)},
      {"% analysis", cell(c.shareAnalysis), cell(r.shareAnalysis)},
      {"sigma measurement", cell(c.measurementSigma), cell(r.measurementSigma)},
      {"% measurement", cell(c.measurementShare), cell(r.measurementShare)},
  };
  uncertaintyRows(rows, report, c, r);
  rows.push_back({"fit for purpose", cell(c.fitForPurpose), cell(r.fitForPurpose)});
  if (r.clipped) {
    rows.push_back({"clipped geochem", "", std::to_string(r.clipped->geochem)});
    rows.push_back({"clipped sampling", "", std::to_string(r.clipped->sampling)});
    rows.push_back({"clipped analysis", "", std::to_string(r.clipped->analysis)});
  }
  intervalRows(rows, report, element);
  return rows;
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
    for (const std::string& note : allNotes(element, robust))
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
