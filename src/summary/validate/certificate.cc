/*
 * Writes the outcome of a validation run as a certificate in four forms: aligned text, CSV, JSON
 * and HTML. Every form takes its figures from rowOf and its totals from tally, so the same run
 * reads alike in each. Text, CSV rows and HTML are grouped by the sections in Kinds, whereas JSON
 * keeps the data sets in the order of the run. The facts of program, host and time are gathered
 * once in a CertificateHeader and passed in, and each writer returns its whole text as a string.
 */
#include "summary/validate/certificate.h"

#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include "summary/common/number_text.h"
#include "summary/common/option_values.h"
#include "summary/common/program.h"
#include "summary/output/json_writer.h"
#include "summary/output/markup_writer.h"
#include "summary/output/render.h"
#include "summary/validate/build_info.h"
#include "summary/validate/file_digest.h"

namespace nestanova::summary {
namespace {

/// The sections of a certificate: the data sets of each kind, then those
/// whose expected figures could not be read.
constexpr std::array<std::optional<SetKind>, 4> Kinds = {SetKind::published, SetKind::reference, SetKind::regression,
                                                         std::nullopt};

// The kind of a set counts only if its expected figures were read. Otherwise the set belongs to
// the section without a kind, whatever expected.kind holds, so no set is listed twice.
bool inSection(const DataSetCheck& set, std::optional<SetKind> kind) {
  return kind ? set.expectedRead && set.expected.kind == *kind : !set.expectedRead;
}

/// "published", ...; "unread" for a data set without readable expected figures.
const char* kindWord(std::optional<SetKind> kind) { return kind ? setKindName(*kind) : "unread"; }

/// The heading of the data sets of one kind, and what such a set proves.
std::pair<const char*, const char*> kindHeading(std::optional<SetKind> section) {
  if (!section) return {"Unread data sets", "their expected figures could not be read"};
  // A new SetKind needs a case here and an entry in Kinds; without the entry its data sets would
  // be missing from the grouped forms.
  switch (*section) {
    case SetKind::published: return {"Published data sets", "figures from a cited outside source"};
    case SetKind::reference:
      return {"Reference data sets", "figures worked out independently of nestanova, as each says how"};
    case SetKind::regression:
      return {"Regression data sets", "nestanova's own earlier figures: a check against change, not a validation"};
  }
  return {"", ""};
}

/// One figure (or one data set that could not be run) as every form shows it.
struct FigureRow {
  // All cells are text, and an empty one means there is nothing to show. The order matters:
  // certificateTable fills its row of titles by position.
  std::string element, method, figure, published, ours, rounded, compared, reason, result, problem;
};

// Elements count from 1: element 2 of the names Cu, Pb gives "2 (Pb)". A number beyond the names,
// or an empty name, gives the number alone.
std::string elementText(const DataSetCheck& set, int32_t element) {
  const auto index = static_cast<size_t>(element - 1);
  const std::string name = index < set.expected.names.size() ? set.expected.names[index] : std::string();
  return std::to_string(element) + (name.empty() ? "" : " (" + name + ")");
}

// Turns one check into text. The robust flag picks the method word, and `rounded` stays empty when
// nestanova has no value for the figure.
FigureRow rowOf(const DataSetCheck& set, const FigureCheck& f) {
  FigureRow row;
  row.element = elementText(set, f.expected.element);
  row.method = f.expected.robust ? "robust" : "classical";
  row.figure = f.expected.name;
  row.published = f.expected.text;
  row.ours = f.oursText;
  row.rounded = f.ours ? f.comparison.ours : std::string();
  const Agreement& a = f.expected.agreement;
  // A stated number of significant digits takes precedence over the decimals of the published
  // figure: significant = 3 gives "3 digits", while significant = 0 with two published decimals
  // gives "2 decimals".
  row.compared = a.significant > 0 ? std::to_string(a.significant) + " digits"
                                   : std::to_string(f.expected.published.decimals) +
                                         (f.expected.published.decimals == 1 ? " decimal" : " decimals");
  row.reason = a.reason;
  row.result = statusText(f);
  row.problem = f.problem;
  // The published column keeps the figure as it was given, so when a comparison at stated digits
  // fails, the message has to show the shortened figure that was really compared. It replaces any
  // earlier problem text.
  if (f.ours && !f.comparison.agrees && a.significant > 0)
    row.problem = "the published figure at " + row.compared + " is " + f.comparison.published;
  return row;
}

/// The status of a row in CSV and JSON: "pass", "pass at 6 digits", "fail".
std::string resultWord(const FigureRow& row) { return row.result == "FAIL" ? "fail" : row.result; }

// A set that could not be run gets a FAIL row of its own ahead of any figures, so that the failure
// shows in the table even when there is nothing to compare. A set with neither an error nor
// figures gives no rows.
std::vector<FigureRow> rowsOf(const DataSetCheck& set) {
  std::vector<FigureRow> rows;
  if (!set.error.empty()) {
    FigureRow row;
    row.result = "FAIL";
    row.problem = "cannot be run: " + set.error;
    rows.push_back(row);
  }
  for (const FigureCheck& f : set.figures) rows.push_back(rowOf(set, f));
  return rows;
}

/// "8x2x2, 1 element"; "-" when the data set gave no design.
std::string designAndElements(const DataSetCheck& set) {
  // Zero sites stands for "no design". The number of elements is left out for a set with an error,
  // where only the design is stated.
  if (set.design.sites == 0) return "-";
  return designText(set.design) +
         (set.error.empty() ? ", " + std::to_string(set.elements) + (set.elements == 1 ? " element" : " elements") : "");
}

/// "lettuce-nitrate.csv, design 8x2x2, 1 element"
std::string dataText(const DataSetCheck& set) {
  return (set.dataFile.empty() ? std::string("-") : set.dataFile) + ", design " + designAndElements(set);
}

/// "lettuce-nitrate.csv 4f1c..." ("-" for a file that was not read).
std::string fileAndDigest(const std::string& file, const std::string& digest) {
  // Three cases: no file name gives "-", a name without a digest gives the name and "(not read)",
  // and otherwise the digest follows the name.
  if (file.empty()) return "-";
  return file + " " + (digest.empty() ? std::string("(not read)") : digest);
}

std::string buildText(const CertificateHeader& h) { return h.compiler + ", " + h.buildType + ", " + h.flags; }

// Without a name, 24 underscores leave room to write one in by hand.
std::string nameOrBlank(const std::string& name) { return name.empty() ? std::string(24, '_') : name; }

/// The facts of the run, as (label, value).
std::vector<std::pair<std::string, std::string>> runFacts(const CertificateHeader& h, const ValidationRun& run) {
  // The order here is the order in which the text, CSV and HTML forms print the facts. Absent
  // names become "-" here, while the signature lines print a blank to fill in.
  return {{"date", h.date},
          {"version", h.version},
          {"revision", h.revision},
          {"build", buildText(h)},
          {"host", h.host},
          {"program", h.program},
          {"sha256", h.programSha256},
          {"data sets", run.directory},
          {"operator", h.operatorName.empty() ? std::string("-") : h.operatorName},
          {"reviewer", h.reviewer.empty() ? std::string("-") : h.reviewer}};
}

/// The title and the facts of the run, a line each, every line starting
/// with `prefix`; `aligned` lines the values up in one column.
std::string runLines(const CertificateHeader& h, const ValidationRun& run, const std::string& prefix, bool aligned) {
  std::string out = prefix + "nestanova validation certificate\n";
  for (const auto& [key, value] : runFacts(h, run)) {
    // Aligned values start 11 characters after the prefix, and "data sets:" with its 10 characters
    // leaves one space. A label longer than 11 with its colon would make the unsigned subtraction
    // wrap round, so a new fact needs a short name or a wider column.
    const std::string label = key + ":";
    out += prefix + (aligned ? label + std::string(11 - label.size(), ' ') : label + " ") + value + "\n";
  }
  return out;
}

/// The facts of one data set, as (label, value).
std::vector<std::pair<std::string, std::string>> setFacts(const DataSetCheck& set) {
  // A list of pairs and not a map, because labels repeat and their order counts: there may be
  // several sources, and of the two "sha256" facts the first is for the data file and the second
  // for the expected figures.
  std::vector<std::pair<std::string, std::string>> facts;
  facts.emplace_back("kind", set.expectedRead ? setKindName(set.expected.kind) : "-");
  for (const std::string& source : set.expected.sources) facts.emplace_back("source", source);
  for (const std::string& how : set.expected.how) facts.emplace_back("how", how);
  facts.emplace_back("data", dataText(set));
  facts.emplace_back("settings", settingsText(set.expected.settings));
  facts.emplace_back("sha256", fileAndDigest(set.dataFile, set.dataSha256));
  facts.emplace_back("sha256", fileAndDigest(set.expectedFile, set.expectedSha256));
  // certificateHtml picks out the label "warning" by its text to colour the value, so the two must
  // change together.
  for (const std::string& warning : set.warnings) facts.emplace_back("warning", warning);
  return facts;
}

/// The last column of the table: how it was compared, with the reason of
/// a stated number of digits, and what went wrong.
std::string comparedColumn(const FigureRow& row) {
  // A plain row gives "2 decimals"; one with a reason gives "agrees to 3 digits: " and the reason;
  // a problem follows after "; ". The row of a set that could not be run has no comparison, so its
  // problem stands alone.
  std::string text = row.reason.empty() ? row.compared : "agrees to " + row.compared + ": " + row.reason;
  if (!row.problem.empty()) text += (text.empty() ? "" : "; ") + row.problem;
  return text;
}

// Only a count of exactly 1 takes the singular: "1 figure", but "0 figures".
std::string countText(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

/// "27 figures: 26 passed, 1 passed at a stated number of digits, 0 failed"
std::string figureCounts(const ValidationTally& t) {
  std::string line = countText(t.figures, "figure", "figures") + ": " + std::to_string(t.passed) + " passed";
  // This part is left out when no figure needed it, but the failures are stated even at 0: "27
  // figures: 27 passed, 0 failed".
  if (t.narrowed > 0) line += ", " + std::to_string(t.narrowed) + " passed at a stated number of digits";
  return line + ", " + std::to_string(t.failed) + " failed";
}

/// The signature lines of the operator and the reviewer.
std::string signatureLines(const CertificateHeader& h) {
  std::string out;
  // The pairs hold pointers to the names in the header, which saves copying the strings and is
  // valid for as long as `h` is.
  for (const auto& [role, name] : {std::pair{"operator", &h.operatorName}, std::pair{"reviewer", &h.reviewer}}) {
    const std::string label = std::string(role) + ":";
    out += label + std::string(11 - label.size(), ' ') + nameOrBlank(*name) + "\n";
    out += "signature: " + std::string(32, '_') + "   date: " + std::string(16, '_') + "\n";
  }
  return out;
}

// On Linux this link leads to the binary of the running process, however it was started. The
// error_code form does not throw when the link can't be read; currentCertificateHeader recognises
// that case by the word "unknown".
std::string programFile() {
  std::error_code ec;
  const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("unknown") : binary.string();
}

}  // namespace

// Fills in all that the program can find out about itself and its host. The operator and the
// reviewer are not set here, and empty names are printed as "-", null or a blank line, depending
// on the form.
CertificateHeader currentCertificateHeader() {
  CertificateHeader h;
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  // gmtime_r writes to a local struct and not to the buffer shared by gmtime. The Z in the format
  // is a fixed letter and is true only because the time is in UTC. The text takes 20 characters
  // and its end mark, so 32 is enough.
  std::tm utc{};
  gmtime_r(&now, &utc);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &utc);
  h.date = date;
  h.version = std::string(ProgramName) + " " + std::string(ProgramVersion);
  h.compiler = build::Compiler;
  h.flags = build::Flags;
  h.buildType = build::BuildType;
  h.revision = build::SourceRevision;
  utsname host{};
  // uname returns 0 on success; otherwise `host` must not be used and the certificate says
  // "unknown".
  if (uname(&host) == 0) {
    h.host = std::string(host.nodename) + " (" + host.sysname + " " + host.release + " " + host.machine + ")";
  } else {
    h.host = "unknown";
  }
  h.program = programFile();
  // With no path there is nothing to hash. A path whose file gives no digest also ends as
  // "unknown", so a problem here does not stop the certificate.
  h.programSha256 = h.program == "unknown" ? "unknown" : fileSha256(h.program).value_or("unknown");
  return h;
}

std::string summaryLine(const ValidationRun& run) {
  const ValidationTally t = tally(run);
  // A run without data sets has no failed figure either, so it is ruled out here before it could
  // count as passed.
  if (t.dataSets == 0) return "no data sets: FAIL";
  std::string kinds;
  for (const auto kind : Kinds) {
    const int sets = tally(run, kind).dataSets;
    // Only sets with a kind are listed in the brackets, while the total before them covers the
    // whole run: two published sets and an unread one give "3 data sets (2 published)".
    if (kind && sets > 0) kinds += (kinds.empty() ? "" : ", ") + std::to_string(sets) + " " + setKindName(*kind);
  }
  std::string line = countText(t.dataSets, "data set", "data sets") + (kinds.empty() ? "" : " (" + kinds + ")");
  if (t.unusable > 0) line += " (" + std::to_string(t.unusable) + " could not be run)";
  return line + ", " + figureCounts(t) + ": " + (t.allPassed() ? "PASS" : "FAIL");
}

// One line of counts for a section, without a verdict. An empty section gives an empty string,
// which the callers test for and leave out.
std::string kindLine(const ValidationRun& run, std::optional<SetKind> kind) {
  const ValidationTally t = tally(run, kind);
  if (t.dataSets == 0) return {};
  std::string line = std::string(kindWord(kind)) + ": " + countText(t.dataSets, "data set", "data sets");
  if (t.unusable > 0) line += " (" + std::to_string(t.unusable) + " could not be run)";
  return line + ", " + figureCounts(t);
}

std::string certificateTable(const CertificateHeader& header, const ValidationRun& run) {
  std::string out = runLines(header, run, "", true);
  // The three cells for comparison, reason and problem stay blank, because the table merges them
  // into one last column whose title is written separately below.
  const FigureRow titles{"element", "method", "figure", "published", "ours", "rounded", "", "", "result", ""};
  for (const auto kind : Kinds) {
    if (tally(run, kind).dataSets == 0) continue;
    const auto [heading, meaning] = kindHeading(kind);
    out += "\n" + std::string(heading) + ": " + meaning + "\n";
    for (const DataSetCheck& set : run.dataSets) {
      if (!inSection(set, kind)) continue;
      out += "\n" + set.name + (set.expected.title.empty() ? "" : ": " + set.expected.title) + "\n";
      for (const auto& [key, value] : setFacts(set)) {
        const std::string label = key + ":";
        // Values start in one column: "data:" gets 5 spaces and "settings:" gets 1. The limit of 9
        // keeps at least one space after a longer label and stops the subtraction from going below
        // zero.
        out += "  " + label + std::string(10 - std::min<size_t>(label.size(), 9), ' ') + value + "\n";
      }
      std::vector<FigureRow> rows = rowsOf(set);
      // The titles go in as an ordinary first row, so the column widths take them into account
      // too.
      rows.insert(rows.begin(), titles);
      // Gives pointers to the seven padded cells, so one order serves both measuring and printing.
      // They point into `rows`, which must not change while they are in use.
      const auto cellsOf = [](const FigureRow& row) {
        return std::array<const std::string*, 7>{&row.element, &row.method,  &row.figure, &row.published,
                                                 &row.ours,    &row.rounded, &row.result};
      };
      std::array<size_t, 7> width{};
      for (const FigureRow& row : rows) {
        const auto cells = cellsOf(row);
        for (size_t i = 0; i < cells.size(); ++i) width[i] = std::max(width[i], cells[i]->size());
      }
      for (const FigureRow& row : rows) {
        const auto cells = cellsOf(row);
        std::string line = " ";
        for (size_t i = 0; i < cells.size(); ++i) line += " " + padRight(*cells[i], width[i]);
        // The title row is told apart by its address, so the loop must go over references; a copy
        // of the row would never match.
        line += "  " + (&row == &rows.front() ? std::string("compared at") : comparedColumn(row));
        // Cuts the padding that is left at the end of the line when the last column is empty.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
      }
    }
  }
  out += "\n";
  for (const auto kind : Kinds)
    if (const std::string line = kindLine(run, kind); !line.empty()) out += line + "\n";
  out += summaryLine(run) + "\n\n" + signatureLines(header);
  return out;
}

// Everything that is not a row of figures stands on lines starting with "# ": the facts before the
// column names, the counts after the last row. A reader of the CSV has to skip those lines.
std::string certificateCsv(const CertificateHeader& header, const ValidationRun& run) {
  std::string out = runLines(header, run, "# ", false);
  for (const DataSetCheck& set : run.dataSets) {
    out += "# " + set.name + ": " + set.expected.title + "\n";
    for (const auto& [key, value] : setFacts(set)) out += "# " + set.name + " " + key + ": " + value + "\n";
  }
  csvLine(out, {"data_set", "kind", "element", "method", "figure", "published", "ours", "ours_rounded", "compared_at",
                "reason", "result", "problem"});
  // The rows are grouped by kind, unlike the facts above, which follow the order of the run.
  // Within a kind the sets keep that order.
  for (const auto kind : Kinds) {
    for (const DataSetCheck& set : run.dataSets) {
      if (!inSection(set, kind)) continue;
      for (const FigureRow& row : rowsOf(set)) {
        // The twelve values must stay in the order of the column names above. Reason and problem
        // have columns of their own here, and "FAIL" is written in lower case.
        csvLine(out, {set.name, kindWord(kind), row.element, row.method, row.figure, row.published, row.ours,
                      row.rounded, row.compared, row.reason, resultWord(row), row.problem});
      }
    }
  }
  for (const auto kind : Kinds)
    if (const std::string line = kindLine(run, kind); !line.empty()) out += "# " + line + "\n";
  out += "# summary: " + summaryLine(run) + "\n";
  return out;
}

std::string certificateJson(const CertificateHeader& header, const ValidationRun& run) {
  JsonWriter json;
  const auto text = [&](std::string_view key, const std::string& value) {
    json.key(key);
    json.string(value);
  };
  // Writes null for an empty text, so that a reader can tell a missing value from a given one.
  const auto textOrNull = [&](std::string_view key, const std::string& value) {
    json.key(key);
    value.empty() ? json.null() : json.string(value);
  };
  const auto count = [&](std::string_view key, int64_t value) {
    json.key(key);
    json.number(std::to_string(value));
  };
  // Opens an object and leaves it open, so the caller can add members and must call endObject
  // itself. The summary relies on this: it writes the totals, nests an object for each kind and
  // only then closes.
  const auto counts = [&](const ValidationTally& t) {
    json.beginObject(JsonWriter::inline_);
    count("data_sets", t.dataSets);
    count("unusable", t.unusable);
    count("figures", t.figures);
    count("passed", t.passed);
    count("passed_at_stated_digits", t.narrowed);
    count("failed", t.failed);
  };
  json.beginObject(JsonWriter::lines);
  text("date", header.date);
  text("version", header.version);
  text("revision", header.revision);
  json.key("build");
  json.beginObject(JsonWriter::inline_);
  text("compiler", header.compiler);
  text("type", header.buildType);
  text("flags", header.flags);
  json.endObject();
  text("host", header.host);
  json.key("program");
  json.beginObject(JsonWriter::inline_);
  text("file", header.program);
  text("sha256", header.programSha256);
  json.endObject();
  textOrNull("operator", header.operatorName);
  textOrNull("reviewer", header.reviewer);
  text("directory", run.directory);
  json.key("data_sets");
  json.beginArray(JsonWriter::lines);
  for (const DataSetCheck& set : run.dataSets) {
    const ReadingSettings& settings = set.expected.settings;
    json.beginObject(JsonWriter::lines);
    text("name", set.name);
    textOrNull("kind", set.expectedRead ? setKindName(set.expected.kind) : "");
    textOrNull("title", set.expected.title);
    json.key("sources");
    json.strings(set.expected.sources);
    json.key("how");
    json.strings(set.expected.how);
    json.key("files");
    json.beginObject(JsonWriter::inline_);
    textOrNull("data", set.dataFile);
    textOrNull("data_sha256", set.dataSha256);
    text("expected", set.expectedFile);
    textOrNull("expected_sha256", set.expectedSha256);
    json.endObject();
    json.key("design");
    // Null and not a design of zeros, which could be taken for a real one.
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
    json.key("settings");
    json.beginObject(JsonWriter::inline_);
    text("text", settingsText(settings));
    json.key("coverage");
    // The coverage has two JSON types: the string "t" when the factor comes from the degrees of
    // freedom, otherwise a number.
    settings.coverageFromFreedom ? json.string("t") : json.number(shortest(settings.coverage));
    json.key("confidence");
    json.number(shortest(settings.confidence));
    json.key("log");
    json.boolean(settings.logScale);
    json.key("decimal_comma");
    json.boolean(settings.decimalComma);
    textOrNull("thousands", settings.thousandsText);
    textOrNull("missing", settings.missingText);
    text("below_limit", settings.belowLimit == BelowLimit::error  ? "error"
                        : settings.belowLimit == BelowLimit::half ? "half"
                        : settings.belowLimit == BelowLimit::limit ? "limit"
                                                                   : "drop");
    textOrNull("detection_limit", settings.detectionLimitText);
    count("bootstrap", settings.resamples);
    count("seed", static_cast<int64_t>(settings.seed));
    text("arithmetic", settings.singleArithmetic ? "single" : "double");
    json.endObject();
    textOrNull("error", set.error);
    json.key("warnings");
    json.strings(set.warnings);
    json.key("figures");
    json.beginArray(JsonWriter::lines);
    // Goes through the figures and not through rowsOf, so the FAIL row of a set that could not be
    // run does not appear here; its message is under "error".
    for (const FigureCheck& f : set.figures) {
      const FigureRow row = rowOf(set, f);
      json.beginObject(JsonWriter::inline_);
      count("element", f.expected.element);
      text("method", row.method);
      text("figure", row.figure);
      text("published", row.published);
      json.key("ours");
      // row.ours is text but is written as a bare number, so it may be used only when a value
      // exists.
      f.ours ? json.number(row.ours) : json.null();
      textOrNull("ours_rounded", row.rounded);
      text("compared_at", row.compared);
      textOrNull("reason", row.reason);
      text("result", resultWord(row));
      textOrNull("problem", row.problem);
      json.endObject();
    }
    json.endArray();
    json.endObject();
  }
  json.endArray();
  json.key("summary");
  const ValidationTally t = tally(run);
  counts(t);
  // All four sections are written even when their counts are 0, so the keys of the summary are the
  // same for every run. The text forms leave empty sections out.
  for (const auto kind : Kinds) {
    json.key(kindWord(kind));
    counts(tally(run, kind));
    json.endObject();
  }
  text("result", t.allPassed() ? "pass" : "fail");
  text("text", summaryLine(run));
  // The first endObject closes the summary that counts(t) opened, the second the whole document.
  json.endObject();
  json.endObject();
  return json.finish();
}

// The styles are part of the page, so the certificate needs no second file. Each open() needs its
// close(), whereas leaf() writes a complete element.
std::string certificateHtml(const CertificateHeader& header, const ValidationRun& run) {
  constexpr std::string_view Style =
      "@page { size: A4; margin: 18mm 15mm; }\n"
      "body { font-family: sans-serif; margin: 2em; color: #111; }\n"
      "@media print { body { margin: 0; font-size: 8pt; } h2, h3 { break-after: avoid; } tr { break-inside: avoid; } }\n"
      "table { border-collapse: collapse; margin: 0.5em 0 1.5em; width: 100%; font-size: 0.85em; }\n"
      "td:last-child { min-width: 16em; }\n"
      "th, td { border: 1px solid #999; padding: 0.2em 0.6em; text-align: left; }\n"
      "td.n { text-align: right; font-family: monospace; }\n"
      "th { background: #eee; }\n"
      ".pass { color: #060; } .narrowed { color: #640; } .fail { color: #a00; font-weight: bold; }\n"
      "dl.run, dl.set { display: grid; grid-template-columns: max-content auto; gap: 0.2em 1em; }\n"
      "dl dt { font-weight: bold; } dl dd { margin: 0; overflow-wrap: anywhere; }\n"
      ".signature { margin-top: 2.5em; break-inside: avoid; }\n"
      ".signature p { margin: 1.8em 0 0; }\n";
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
  for (const auto& [term, value] : runFacts(header, run)) {
    html.leaf("dt", {}, term);
    html.leaf("dd", {}, value.empty() ? std::string("-") : value);
  }
  html.close();
  for (const auto kind : Kinds) {
    if (tally(run, kind).dataSets == 0) continue;
    const auto [heading, meaning] = kindHeading(kind);
    html.leaf("h2", {}, std::string(heading) + ": " + meaning);
    for (const DataSetCheck& set : run.dataSets) {
      if (!inSection(set, kind)) continue;
      html.leaf("h3", {}, set.name + (set.expected.title.empty() ? "" : ": " + set.expected.title));
      html.open("dl", {{"class", "set"}});
      for (const auto& [term, value] : setFacts(set)) {
        html.leaf("dt", {}, term);
        if (term == "warning") html.leaf("dd", {{"class", "fail"}}, value);
        else html.leaf("dd", {}, value);
      }
      html.close();
      html.open("table");
      html.open("tr");
      // These eight titles must match the eight cells written for each row below, in number and in
      // order.
      for (const char* head : {"element", "method", "figure", "published", "ours", "ours at the published digits",
                               "result", "compared at"})
        html.leaf("th", {}, head);
      html.close();
      for (const FigureRow& row : rowsOf(set)) {
        // Tests row.result itself, where a failure is "FAIL" in capitals. Whatever is neither that
        // nor "pass", such as "pass at 6 digits", gets the style for a narrowed comparison.
        const char* style = row.result == "pass" ? "pass" : row.result == "FAIL" ? "fail" : "narrowed";
        html.open("tr");
        html.leaf("td", {}, row.element);
        html.leaf("td", {}, row.method);
        html.leaf("td", {}, row.figure);
        html.leaf("td", {{"class", "n"}}, row.published);
        html.leaf("td", {{"class", "n"}}, row.ours);
        html.leaf("td", {{"class", "n"}}, row.rounded);
        html.leaf("td", {{"class", style}}, row.result);
        html.leaf("td", {}, comparedColumn(row));
        html.close();
      }
      html.close();
    }
  }
  for (const auto kind : Kinds)
    if (const std::string line = kindLine(run, kind); !line.empty()) html.leaf("p", {}, line);
  html.leaf("p", {{"class", tally(run).allPassed() ? "pass" : "fail"}}, summaryLine(run));
  html.open("div", {{"class", "signature"}});
  for (const auto& [role, name] : {std::pair{"Operator", &header.operatorName}, std::pair{"Reviewer", &header.reviewer}})
    html.leaf("p", {}, std::string(role) + ": " + nameOrBlank(*name) + "    Signature: " + std::string(32, '_') +
                           "    Date: " + std::string(16, '_'));
  // Closes the signature block; body and html are still open when finish() is called.
  html.close();
  return html.finish();
}

}  // namespace nestanova::summary
