#include "summary/validate/certificate.h"

#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <utility>
#include <chrono>
#include <ctime>

#include "summary/validate/build_info.h"
#include "summary/output/json_writer.h"
#include "summary/output/markup_writer.h"
#include "summary/common/option_values.h"
#include "summary/common/program.h"
#include "summary/output/render.h"

namespace nestanova::summary {
namespace {

/// One figure (or one data set that could not be run) as every form shows it.
struct Row {
  std::string element, method, figure, published, ours, rounded, compared, reason, result, problem;
};

std::string elementText(const DataSetCheck& set, int32_t element) {
  const auto index = static_cast<size_t>(element - 1);
  const std::string name = index < set.expected.names.size() ? set.expected.names[index] : std::string();
  return std::to_string(element) + (name.empty() ? "" : " (" + name + ")");
}

Row rowOf(const DataSetCheck& set, const FigureCheck& f) {
  Row row;
  row.element = elementText(set, f.expected.element);
  row.method = f.expected.robust ? "robust" : "classical";
  row.figure = std::string(f.expected.figure->id);
  row.published = f.expected.text;
  row.ours = f.oursText;
  row.rounded = f.ours ? f.comparison.ours : std::string();
  const Agreement& a = f.expected.agreement;
  row.compared = a.significant > 0 ? std::to_string(a.significant) + " digits"
                                   : std::to_string(f.expected.published.decimals) +
                                         (f.expected.published.decimals == 1 ? " decimal" : " decimals");
  row.reason = a.reason;
  row.result = f.passed() ? "pass" : "FAIL";
  row.problem = f.problem;
  if (f.ours && !f.comparison.agrees && a.significant > 0)
    row.problem = "the published figure at " + row.compared + " is " + f.comparison.published;
  return row;
}

std::vector<Row> rowsOf(const DataSetCheck& set) {
  std::vector<Row> rows;
  if (!set.error.empty()) {
    Row row;
    row.result = "FAIL";
    row.problem = "cannot be run: " + set.error;
    rows.push_back(row);
  }
  for (const FigureCheck& f : set.figures) rows.push_back(rowOf(set, f));
  return rows;
}

/// "8x2x2, 1 element"; "-" when the data set gave no design.
std::string designAndElements(const DataSetCheck& set) {
  if (set.design.sites == 0) return "-";
  return designText(set.design) +
         (set.error.empty() ? ", " + std::to_string(set.elements) + (set.elements == 1 ? " element" : " elements") : "");
}

/// "data: lettuce-nitrate.csv, design 8x2x2, 1 element, k = 2, arithmetic single"
std::string dataText(const DataSetCheck& set) {
  return (set.dataFile.empty() ? std::string("-") : set.dataFile) + ", design " + designAndElements(set) +
         ", k = " + shortest(set.expected.coverage) + ", arithmetic " +
         (set.expected.singleArithmetic ? "single" : "double");
}

std::string buildText(const CertificateHeader& h) { return h.compiler + ", " + h.buildType + ", " + h.flags; }

/// The title and the facts of the run, a line each, every line starting
/// with `prefix`; `aligned` lines the values up in one column.
std::string runLines(const CertificateHeader& h, const ValidationRun& run, const std::string& prefix, bool aligned) {
  const std::pair<const char*, std::string> facts[] = {{"date", h.date},
                                                       {"version", h.version},
                                                       {"build", buildText(h)},
                                                       {"host", h.host},
                                                       {"data sets", run.directory}};
  std::string out = prefix + "nestanova validation certificate\n";
  for (const auto& [key, value] : facts) {
    const std::string label = std::string(key) + ":";
    out += prefix + (aligned ? label + std::string(11 - label.size(), ' ') : label + " ") + value + "\n";
  }
  return out;
}

/// The last column of the table: how it was compared, with the reason of
/// a stated number of digits, and what went wrong.
std::string comparedColumn(const Row& row) {
  std::string text = row.reason.empty() ? row.compared : "agrees to " + row.compared + ": " + row.reason;
  if (!row.problem.empty()) text += (text.empty() ? "" : "; ") + row.problem;
  return text;
}

}  // namespace

CertificateHeader currentCertificateHeader() {
  CertificateHeader h;
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &utc);
  h.date = date;
  h.version = std::string(ProgramName) + " " + std::string(ProgramVersion);
  h.compiler = build::Compiler;
  h.flags = build::Flags;
  h.buildType = build::BuildType;
  utsname host{};
  if (uname(&host) == 0) {
    h.host = std::string(host.nodename) + " (" + host.sysname + " " + host.release + " " + host.machine + ")";
  } else {
    h.host = "unknown";
  }
  return h;
}

std::string summaryLine(const ValidationRun& run) {
  const ValidationTally t = tally(run);
  if (t.dataSets == 0) return "no data sets: FAIL";
  std::string line = std::to_string(t.dataSets) + (t.dataSets == 1 ? " data set" : " data sets");
  if (t.unusable > 0) line += " (" + std::to_string(t.unusable) + " could not be run)";
  line += ", " + std::to_string(t.figures) + (t.figures == 1 ? " figure: " : " figures: ");
  line += std::to_string(t.passed) + " passed";
  if (t.narrowed > 0) line += " (" + std::to_string(t.narrowed) + " at a stated number of digits)";
  line += ", " + std::to_string(t.failed) + " failed: " + (t.allPassed() ? "PASS" : "FAIL");
  return line;
}

std::string certificateTable(const CertificateHeader& header, const ValidationRun& run) {
  std::string out = runLines(header, run, "", true);
  const Row titles{"element", "method", "figure", "published", "ours", "rounded", "", "", "result", ""};
  for (const DataSetCheck& set : run.dataSets) {
    out += "\n" + set.name + (set.expected.title.empty() ? "" : ": " + set.expected.title) + "\n";
    for (const std::string& source : set.expected.sources) out += "  source: " + source + "\n";
    out += "  data:   " + dataText(set) + "\n";
    for (const std::string& warning : set.warnings) out += "  warning: " + warning + "\n";
    std::vector<Row> rows = rowsOf(set);
    rows.insert(rows.begin(), titles);
    const auto cellsOf = [](const Row& row) {
      return std::array<const std::string*, 7>{&row.element, &row.method,  &row.figure, &row.published,
                                               &row.ours,    &row.rounded, &row.result};
    };
    std::array<size_t, 7> width{};
    for (const Row& row : rows) {
      const auto cells = cellsOf(row);
      for (size_t i = 0; i < cells.size(); ++i) width[i] = std::max(width[i], cells[i]->size());
    }
    for (const Row& row : rows) {
      const auto cells = cellsOf(row);
      std::string line = " ";
      for (size_t i = 0; i < cells.size(); ++i) line += " " + padRight(*cells[i], width[i]);
      line += "  " + (&row == &rows.front() ? std::string("compared at") : comparedColumn(row));
      line.erase(line.find_last_not_of(' ') + 1);
      out += line + "\n";
    }
  }
  out += "\n" + summaryLine(run) + "\n";
  return out;
}

std::string certificateCsv(const CertificateHeader& header, const ValidationRun& run) {
  std::string out = runLines(header, run, "# ", false);
  for (const DataSetCheck& set : run.dataSets) {
    out += "# " + set.name + ": " + set.expected.title + "; data: " + dataText(set) + "\n";
    for (const std::string& source : set.expected.sources) out += "# " + set.name + " source: " + source + "\n";
    for (const std::string& warning : set.warnings) out += "# " + set.name + " warning: " + warning + "\n";
  }
  csvLine(out, {"data_set", "element", "method", "figure", "published", "ours", "ours_rounded", "compared_at",
                "reason", "result", "problem"});
  for (const DataSetCheck& set : run.dataSets) {
    for (const Row& row : rowsOf(set)) {
      csvLine(out, {set.name, row.element, row.method, row.figure, row.published, row.ours, row.rounded,
                    row.compared, row.reason, row.result == "pass" ? "pass" : "fail", row.problem});
    }
  }
  out += "# summary: " + summaryLine(run) + "\n";
  return out;
}

std::string certificateJson(const CertificateHeader& header, const ValidationRun& run) {
  const ValidationTally t = tally(run);
  JsonWriter json;
  const auto text = [&](std::string_view key, const std::string& value) {
    json.key(key);
    json.string(value);
  };
  const auto textOrNull = [&](std::string_view key, const std::string& value) {
    json.key(key);
    value.empty() ? json.null() : json.string(value);
  };
  const auto count = [&](std::string_view key, int64_t value) {
    json.key(key);
    json.number(std::to_string(value));
  };
  json.beginObject(JsonWriter::lines);
  text("date", header.date);
  text("version", header.version);
  json.key("build");
  json.beginObject(JsonWriter::inline_);
  text("compiler", header.compiler);
  text("type", header.buildType);
  text("flags", header.flags);
  json.endObject();
  text("host", header.host);
  text("directory", run.directory);
  json.key("data_sets");
  json.beginArray(JsonWriter::lines);
  for (const DataSetCheck& set : run.dataSets) {
    json.beginObject(JsonWriter::lines);
    text("name", set.name);
    textOrNull("title", set.expected.title);
    json.key("sources");
    json.strings(set.expected.sources);
    textOrNull("data_file", set.dataFile);
    json.key("design");
    if (set.design.sites == 0) {
      json.null();
    } else {
      json.beginObject(JsonWriter::inline_);
      count("sites", set.design.sites);
      count("samples", set.design.samples);
      count("analyses", set.design.analyses);
      count("elements", set.elements);
      json.endObject();
    }
    json.key("coverage");
    json.number(shortest(set.expected.coverage));
    json.key("arithmetic");
    json.string(set.expected.singleArithmetic ? "single" : "double");
    textOrNull("error", set.error);
    json.key("warnings");
    json.strings(set.warnings);
    json.key("figures");
    json.beginArray(JsonWriter::lines);
    for (const FigureCheck& f : set.figures) {
      const Row row = rowOf(set, f);
      json.beginObject(JsonWriter::inline_);
      count("element", f.expected.element);
      text("method", row.method);
      text("figure", row.figure);
      text("published", row.published);
      json.key("ours");
      f.ours ? json.number(row.ours) : json.null();
      textOrNull("ours_rounded", row.rounded);
      text("compared_at", row.compared);
      textOrNull("reason", row.reason);
      text("result", f.passed() ? "pass" : "fail");
      textOrNull("problem", row.problem);
      json.endObject();
    }
    json.endArray();
    json.endObject();
  }
  json.endArray();
  json.key("summary");
  json.beginObject(JsonWriter::inline_);
  count("data_sets", t.dataSets);
  count("unusable", t.unusable);
  count("figures", t.figures);
  count("passed", t.passed);
  count("narrowed", t.narrowed);
  count("failed", t.failed);
  text("result", t.allPassed() ? "pass" : "fail");
  text("text", summaryLine(run));
  json.endObject();
  json.endObject();
  return json.finish();
}

std::string certificateHtml(const CertificateHeader& header, const ValidationRun& run) {
  constexpr std::string_view Style =
      "body { font-family: sans-serif; margin: 2em; color: #111; }\n"
      "table { border-collapse: collapse; margin: 0.5em 0 1.5em; }\n"
      "th, td { border: 1px solid #999; padding: 0.2em 0.6em; text-align: left; }\n"
      "td.n { text-align: right; font-family: monospace; }\n"
      "th { background: #eee; }\n"
      ".pass { color: #060; } .fail { color: #a00; font-weight: bold; }\n"
      "dl.run { display: grid; grid-template-columns: max-content auto; gap: 0.2em 1em; }\n"
      "dl.run dt { font-weight: bold; } dl.run dd { margin: 0; }\n";
  MarkupWriter html;
  html.markup("<!DOCTYPE html>\n");
  html.open("html", {{"lang", "en"}});
  html.open("head");
  html.empty("meta", {{"charset", "utf-8"}});
  html.leaf("title", {}, "nestanova validation certificate");
  html.leaf("style", {}, Style);
  html.close();
  html.open("body");
  html.leaf("h1", {}, "nestanova validation certificate");
  html.open("dl", {{"class", "run"}});
  const std::pair<const char*, std::string> facts[] = {{"Date", header.date},
                                                       {"Version", header.version},
                                                       {"Compiler", header.compiler},
                                                       {"Build type", header.buildType},
                                                       {"Flags", header.flags},
                                                       {"Host", header.host},
                                                       {"Data sets", run.directory}};
  for (const auto& [term, value] : facts) {
    html.leaf("dt", {}, term);
    html.leaf("dd", {}, value);
  }
  html.close();
  for (const DataSetCheck& set : run.dataSets) {
    html.leaf("h2", {}, set.name + (set.expected.title.empty() ? "" : ": " + set.expected.title));
    for (const std::string& source : set.expected.sources) html.leaf("p", {}, "Source: " + source);
    html.leaf("p", {}, "Data: " + dataText(set));
    for (const std::string& warning : set.warnings) html.leaf("p", {{"class", "fail"}}, "Warning: " + warning);
    html.open("table");
    html.open("tr");
    for (const char* head : {"element", "method", "figure", "published", "ours", "ours at the published digits",
                             "result", "compared at"})
      html.leaf("th", {}, head);
    html.close();
    for (const Row& row : rowsOf(set)) {
      const bool ok = row.result == "pass";
      html.open("tr");
      html.leaf("td", {}, row.element);
      html.leaf("td", {}, row.method);
      html.leaf("td", {}, row.figure);
      html.leaf("td", {{"class", "n"}}, row.published);
      html.leaf("td", {{"class", "n"}}, row.ours);
      html.leaf("td", {{"class", "n"}}, row.rounded);
      html.leaf("td", {{"class", ok ? "pass" : "fail"}}, row.result);
      html.leaf("td", {}, comparedColumn(row));
      html.close();
    }
    html.close();
  }
  html.leaf("p", {{"class", tally(run).allPassed() ? "pass" : "fail"}}, summaryLine(run));
  return html.finish();
}

}  // namespace nestanova::summary
