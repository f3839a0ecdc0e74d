/*
 * Turns a finished report into CSV, JSON or an aligned text table, each built up in one string and
 * returned whole. The three renderers only read the report, so they can run in any order. Numbers
 * pass through small helpers that choose the text for an empty figure: nothing in CSV, null in
 * JSON, a dash in the table. CSV and JSON write the shortest exact text, while the table rounds
 * for reading. Notes come from one shared helper, so all three formats give the same ones for a
 * method.
 */
#include "summary/render.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "summary/data_message.h"
#include "summary/significant_digits.h"

namespace nestanova::summary {
namespace {

template <typename T>
std::string shortestText(T value) {
  // The longest shortest-form double takes 24 characters, as in -2.2250738585072014e-308, so the
  // conversion cannot run out of room.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating zero, so the end of the text has to come from result.ptr.
  return std::string(buffer, result.ptr);
}

template <typename T>
std::string orEmpty(const std::optional<T>& value) {
  return value ? shortest(*value) : std::string();
}

// Overload resolution prefers this plain function to the template above for a flag. The template
// would not do, because a bool converts equally well to float and to double and the call to
// shortest would be ambiguous.
std::string orEmpty(const std::optional<bool>& value) {
  return value ? (*value ? "true" : "false") : std::string();
}

// The notes on the bootstrap intervals follow the robust notes and never appear with the classical
// ones, since intervals are shown for the robust method alone. The list is a copy, so appending
// leaves the report unchanged.
std::vector<std::string> allNotes(const ElementReport& element, bool robust) {
  std::vector<std::string> notes = robust ? element.robust.notes : element.classical.notes;
  if (robust && element.intervals)
    notes.insert(notes.end(), element.intervals->notes.begin(), element.intervals->notes.end());
  return notes;
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator = "; ") {
  std::string text;
  for (size_t i = 0; i < texts.size(); ++i) text += (i ? std::string(separator) : std::string()) + texts[i];
  return text;
}

}  // namespace

// A field without a comma, quote, carriage return or line feed is returned bare. Otherwise it is
// wrapped and each inner quote is written twice: Cu "total", ppm becomes "Cu ""total"", ppm".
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

// Adds two fields even when the interval is empty. Adding fewer would shift the later columns of
// that row out from under their headings.
template <typename T>
void intervalFields(std::vector<std::string>& fields, const Interval<T>& interval) {
  fields.push_back(interval ? shortest(interval->first) : std::string());
  fields.push_back(interval ? shortest(interval->second) : std::string());
}

}  // namespace

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, the bytes of non-ASCII text are negative and would count as control
    // characters below. As unsigned values they are 0x80 or more and are copied unchanged.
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

std::string jsonStrings(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (size_t i = 0; i < texts.size(); ++i) out += (i ? ", " : "") + jsonString(texts[i]);
  return out + "]";
}

// Appends one method's object as a member of an element's object. A figure without a value stays
// as a null, but the "clipped" and "interval" members are left out altogether when there is
// nothing to report, so a reader of the JSON must allow for their absence. `last` decides whether
// a comma follows the closing brace, which JSON forbids after the final member.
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
         jsonNumber(m.measurementShare) + ", \"U\": " + jsonNumber(m.expandedUncertainty) +
         ", \"U_percent\": " + jsonNumber(m.relativeUncertainty) +
         ", \"fit_for_purpose\": " + jsonBool(m.fitForPurpose) + "},\n";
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

// Both ends are rounded like the other table figures; an empty interval is a single dash, not one
// for each end.
template <typename T>
std::string intervalCell(const Interval<T>& interval) {
  return interval ? forPeople(interval->first) + " .. " + forPeople(interval->second) : "-";
}

// Sizes are unsigned, so the width is compared before subtracting; a text wider than the column
// would otherwise ask for an enormous number of blanks. Such a text is returned whole, never cut.
std::string padRight(const std::string& text, size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

std::string padLeft(const std::string& text, size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

}  // namespace

// The two overloads keep each figure's own precision. A float widened to double first would show
// digits it never had: 0.1f would read 0.10000000149011612 instead of 0.1.
std::string shortest(float value) { return shortestText(value); }
std::string shortest(double value) { return shortestText(value); }

// Header and rows are built separately and must agree in number and order of fields: 20 fixed
// columns, ten more for interval ends when there was a bootstrap, then three closing ones, so 23
// or 33 in all. A new column has to be added at the same place in both. The report's warnings and
// file name are not part of this format.
std::string renderCsv(const SummaryReport& report) {
  std::string out;
  std::vector<std::string> header = {"element",         "name",          "method",          "mean",
                                     "sigma_geochem",   "sigma_sampling", "sigma_analysis", "sigma_total",
                                     "share_geochem",   "share_sampling", "share_analysis", "sigma_measurement",
                                     "share_measurement", "coverage",     "U",               "U_percent",
                                     "fit_for_purpose", "clipped_geochem", "clipped_sampling", "clipped_analysis"};
  // The run's setting decides about these columns, not whether a given element has intervals, so
  // that every row has the same shape. The rows below test the same condition.
  if (report.resamples > 0) {
    for (const char* figure : {"sigma_geochem", "sigma_sampling", "sigma_analysis", "sigma_total", "sigma_measurement"}) {
      header.push_back(std::string(figure) + "_low");
      header.push_back(std::string(figure) + "_high");
    }
  }
  header.push_back("sites");
  header.push_back("input");
  header.push_back("notes");
  csvLine(out, header);

  for (const ElementReport& element : report.elements) {
    for (const bool robust : {false, true}) {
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
                                         shortest(report.coverage),
                                         orEmpty(m.expandedUncertainty),
                                         orEmpty(m.relativeUncertainty),
                                         orEmpty(m.fitForPurpose)};
      // A null pointer marks a missing count, which becomes an empty field. This keeps "not
      // counted" apart from a count of 0, which is written as 0.
      for (const int64_t* count : {m.clipped ? &m.clipped->geochem : nullptr,
                                   m.clipped ? &m.clipped->sampling : nullptr,
                                   m.clipped ? &m.clipped->analysis : nullptr})
        fields.push_back(count ? std::to_string(*count) : std::string());
      if (report.resamples > 0) {
        const bool have = robust && element.intervals;
        // Classical rows, and robust rows of elements without intervals, read from this object, so
        // the same five calls still add their ten fields. It is declared before the reference that
        // may bind to it, and no intervals are copied.
        const BootstrapIntervals none;
        const BootstrapIntervals& b = have ? *element.intervals : none;
        intervalFields(fields, b.sigmaGeochem);
        intervalFields(fields, b.sigmaSampling);
        intervalFields(fields, b.sigmaAnalysis);
        intervalFields(fields, b.totalSigma);
        intervalFields(fields, b.measurementSigma);
      }
      // All site labels share one field: 1, 2 and 3 become 1; 2; 3, which needs no quoting because
      // the separator holds no comma.
      fields.push_back(joined(element.sites));
      fields.push_back(report.inputFormat);
      fields.push_back(joined(allNotes(element, robust)));
      csvLine(out, fields);
    }
  }
  return out;
}

std::string renderJson(const SummaryReport& report) {
  std::string out = "{\n";
  out += "  \"input\": {\"file\": " + jsonString(report.file) + ", \"format\": " + jsonString(report.inputFormat) +
         ", \"warnings\": " + jsonStrings(report.warnings) + "},\n";
  out += "  \"design\": {\"sites\": " + std::to_string(report.design.sites) +
         ", \"samples\": " + std::to_string(report.design.samples) +
         ", \"analyses\": " + std::to_string(report.design.analyses) + "},\n";
  out += "  \"coverage\": " + shortest(report.coverage) + ",\n";
  // Without resamplings the whole member is null and the seed is not written, since it played no
  // part in the figures.
  out += "  \"bootstrap\": " +
         (report.resamples > 0
              ? "{\"resamples\": " + std::to_string(report.resamples) + ", \"seed\": " + std::to_string(report.seed) + "}"
              : std::string("null")) +
         ",\n";
  out += "  \"elements\": [";
  for (size_t e = 0; e < report.elements.size(); ++e) {
    const ElementReport& element = report.elements[e];
    // The comma goes before every element but the first, so none is left dangling after the last.
    out += e ? ",\n    {\n" : "\n    {\n";
    out += "      \"element\": " + std::to_string(element.element) + ",\n";
    out += "      \"name\": " + (element.name.empty() ? std::string("null") : jsonString(element.name)) + ",\n";
    out += "      \"sites\": " + jsonStrings(element.sites) + ",\n";
    out += std::string("      \"balanced\": ") + (element.balanced ? "true" : "false") + ",\n";
    // The flags must match the order of these two calls: the classical object takes a comma, the
    // robust one ends the element.
    jsonMethod(out, element, false, false);
    jsonMethod(out, element, true, true);
    out += "    }";
  }
  // With no elements the bracket closes on the line that opened it, giving an empty array;
  // otherwise it goes on a line of its own.
  out += report.elements.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

// Each element's cells are all formatted first, then measured, then written, because a column's
// width is known only once its longest cell is. Widths are found afresh for each element, so
// columns need not line up from one element to the next.
std::string renderTable(const SummaryReport& report) {
  std::string out;
  for (const ElementReport& element : report.elements) {
    const MethodSummary& c = element.classical;
    const MethodSummary& r = element.robust;
    struct Row {
      std::string label, classical, robust;
    };
    std::vector<Row> rows = {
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
        {"U (K = " + shortest(report.coverage) + ")", cell(c.expandedUncertainty), cell(r.expandedUncertainty)},
        {"U %", cell(c.relativeUncertainty), cell(r.relativeUncertainty)},
        {"fit for purpose", cell(c.fitForPurpose), cell(r.fitForPurpose)},
    };
    // The classical cell is left blank here and in the interval rows, not given a dash: a dash
    // stands for a figure without a value, a blank for one that is not reported for that method.
    if (r.clipped) {
      rows.push_back({"clipped geochem", "", std::to_string(r.clipped->geochem)});
      rows.push_back({"clipped sampling", "", std::to_string(r.clipped->sampling)});
      rows.push_back({"clipped analysis", "", std::to_string(r.clipped->analysis)});
    }
    if (element.intervals) {
      const BootstrapIntervals& b = *element.intervals;
      rows.push_back({"95 % sigma geochem", "", intervalCell(b.sigmaGeochem)});
      rows.push_back({"95 % sigma sampling", "", intervalCell(b.sigmaSampling)});
      rows.push_back({"95 % sigma analysis", "", intervalCell(b.sigmaAnalysis)});
      rows.push_back({"95 % sigma total", "", intervalCell(b.totalSigma)});
      rows.push_back({"95 % sigma measurement", "", intervalCell(b.measurementSigma)});
    }
    // The value columns start at the widths of their headings, 9 and 6, so short figures cannot
    // make them narrower than the heading. The label column has no heading and starts at 0; with
    // intervals it grows to at least 22, the length of "95 % sigma measurement".
    size_t labelWidth = 0, classicalWidth = std::string_view("classical").size(),
           robustWidth = std::string_view("robust").size();
    for (const Row& row : rows) {
      labelWidth = std::max(labelWidth, row.label.size());
      classicalWidth = std::max(classicalWidth, row.classical.size());
      robustWidth = std::max(robustWidth, row.robust.size());
    }

    out += "element " + std::to_string(element.element) + (element.name.empty() ? "" : " (" + element.name + ")") +
           "\n";
    out += padRight("", labelWidth) + "  " + padLeft("classical", classicalWidth) + "  " +
           padLeft("robust", robustWidth) + "\n";
    for (const Row& row : rows) {
      std::string line = padRight(row.label, labelWidth) + "  " + padLeft(row.classical, classicalWidth) + "  " +
                         padLeft(row.robust, robustWidth);
      // Removes trailing blanks. If a line held nothing but blanks, the search would return npos,
      // and adding 1 wraps to 0, so the whole line would be cleared rather than the call failing.
      line.erase(line.find_last_not_of(' ') + 1);
      out += line + "\n";
    }
    for (const bool robust : {false, true}) {
      for (const std::string& note : allNotes(element, robust))
        out += std::string("note, ") + (robust ? "robust" : "classical") + ": " + note + "\n";
    }
    // The table has no quoting or escaping of its own, so the labels go through printable first;
    // CSV and JSON take them as they are and escape them in their own way.
    std::vector<std::string> sites;
    for (const std::string& site : element.sites) sites.push_back(printable(site));
    out += "sites: " + joined(sites, ", ") + "\n";
    out += "\n";
  }
  // The input and its warnings concern the whole run, so they come once, after the last element,
  // and appear even when there are no elements.
  out += "input: " + report.file + " (" + report.inputFormat + ")\n";
  for (const std::string& warning : report.warnings) out += "warning: " + warning + "\n";
  return out;
}

}  // namespace nestanova::summary
