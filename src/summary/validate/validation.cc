/*
 * Checks data sets against their published figures and counts the outcome. For each expected file
 * in a folder, in sorted order, the text is read and parsed, its data file is found, its settings
 * are turned into the options of a normal summary run, and each expected figure is looked up in
 * the report and compared. A step that fails leaves its reason in the data set's error and ends
 * that data set only, so the others still run. The tallies are computed afterwards from the stored
 * results and run nothing again.
 */
#include "summary/validate/validation.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <system_error>

#include "summary/common/exit_status.h"
#include "summary/common/program.h"
#include "summary/common/number_text.h"
#include "summary/input/source_bytes.h"
#include "summary/model/element_report.h"
#include "summary/run/summary_run.h"
#include "summary/validate/file_digest.h"

namespace nestanova::summary {
namespace fs = std::filesystem;
namespace {

/// The expected file read whole, within its limits; nothing, with the
/// message in `error`, when it cannot be.
std::optional<std::string> readExpectedFile(const fs::path& path, std::string& error) {
  // Only the byte limit is changed for expected files; the other limits keep their defaults.
  InputLimits limits;
  limits.maxBytes = MaxExpectedBytes;
  SourceBytes source = readSourceBytes(path.string(), limits);
  if (source.fault == SourceBytes::Fault::none && !source.workbook) return std::move(source.bytes);
  const std::string name = path.filename().string();
  // A workbook is named first, whatever fault came with it. A fault with a position reads
  // "NAME.expected:LINE:COLUMN: reason"; a line of 0 means that there is no position to show.
  if (source.workbook)
    error = name + ": a workbook, not the text of published figures";
  else if (source.line > 0)
    error = name + ":" + std::to_string(source.line) + ":" + std::to_string(source.column) + ": " + source.reason;
  else
    error = name + ": cannot be read: " + source.reason;
  return std::nullopt;
}

/// A message without its program name and without its line end.
std::string plainMessage(std::string message) {
  // The message is later shown as the error of a data set, where the program's name and line end
  // do not belong: "nestanova-summary: no data\n" becomes "no data". The name is removed only at
  // the very start.
  const std::string prefix = std::string(ProgramName) + ": ";
  if (message.starts_with(prefix)) message.erase(0, prefix.size());
  while (!message.empty() && message.back() == '\n') message.pop_back();
  return message;
}

/// The data file beside NAME.expected: NAME.csv or NAME.dat.
std::optional<fs::path> dataFileOf(const fs::path& expectedFile, std::string& error) {
  // Both extensions are tried even after a hit, so that two candidates are reported as an error
  // instead of one being chosen silently.
  std::vector<fs::path> found;
  for (const char* extension : {".csv", ".dat"}) {
    fs::path candidate = expectedFile;
    candidate.replace_extension(extension);
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) found.push_back(candidate);
  }
  const std::string stem = expectedFile.stem().string();
  if (found.empty()) error = "no data file " + stem + ".csv or " + stem + ".dat";
  if (found.size() > 1) error = "two data files, " + stem + ".csv and " + stem + ".dat";
  if (found.size() != 1) return std::nullopt;
  return found.front();
}

/// The data file that an expected file names by data: FILE.
std::optional<fs::path> namedDataFile(const fs::path& expectedFile, const std::string& name, std::string& error) {
  // The name is taken relative to the folder of the expected file, not to the current folder.
  const fs::path file = expectedFile.parent_path() / name;
  std::error_code ec;
  if (fs::is_regular_file(file, ec)) return file;
  error = expectedFile.filename().string() + ": no data file " + name;
  return std::nullopt;
}

// Holds either a value with its text, or a problem and no value; check() relies on `value` being
// empty to skip the comparison.
struct Ours {
  std::optional<double> value;
  std::string text;
  std::string problem;
};

/// Our figure for a published one, as the table of figures reads it: a
/// stored single-precision value or a double derived from them, or why
/// there is none.
Ours oursOf(const ExpectedFigure& f, const SummaryReport& report, const ElementReport& element) {
  std::optional<FigureValue> value = figureValue(*f.figure, {report, element, f.robust});
  // An interval's end: the low or the high of the pair, of either precision.
  if (value && f.end != IntervalEnd::none) {
    // An end can only be taken from a pair. Asked of a single number it clears the value, and the
    // figure is then reported as missing. A pair without a stated end is no single number either:
    // it matches none of the three types below and ends the same way.
    const bool low = f.end == IntervalEnd::low;
    if (const auto* single = std::get_if<std::pair<float, float>>(&*value))
      value = FigureValue(low ? single->first : single->second);
    else if (const auto* wide = std::get_if<std::pair<double, double>>(&*value))
      value = FigureValue(low ? wide->first : wide->second);
    else
      value.reset();
  }
  if (value && std::holds_alternative<float>(*value)) {
    // Widening to double keeps the value exactly, but the text is made from the float:
    // 518.160888671875 is shown as "518.1609", the precision it is stored with.
    const float figure = std::get<float>(*value);
    return {static_cast<double>(figure), shortest(figure), {}};
  }
  if (value && std::holds_alternative<double>(*value)) {
    const double figure = std::get<double>(*value);
    return {figure, shortest(figure), {}};
  }
  if (value && std::holds_alternative<int64_t>(*value)) {
    const int64_t figure = std::get<int64_t>(*value);
    // A double holds whole numbers exactly up to 2^53; the text comes from the integer itself.
    return {static_cast<double>(figure), std::to_string(figure), {}};
  }
  const MethodSummary& m = f.robust ? element.robust : element.classical;
  // The notes of the method asked for, robust or classical, explain the gap: two notes A and B
  // give "no figure: A; B", and without notes it stays "no figure".
  std::string problem = "no figure";
  for (size_t i = 0; i < m.notes.size(); ++i) problem += (i ? "; " : ": ") + m.notes[i];
  return {std::nullopt, {}, problem};
}

FigureCheck check(const ExpectedFigure& f, const SummaryReport& report) {
  FigureCheck c;
  c.expected = f;
  // Elements are matched by their own number, not by their position in the report.
  const auto element = std::find_if(report.elements.begin(), report.elements.end(),
                                    [&](const ElementReport& e) { return e.element == f.element; });
  if (element == report.elements.end()) {
    c.problem = "no figure: the data file holds " + std::to_string(report.elements.size()) + " element" +
                (report.elements.size() == 1 ? "" : "s") + ", not element " + std::to_string(f.element);
    return c;
  }
  const Ours ours = oursOf(f, report, *element);
  c.ours = ours.value;
  c.oursText = ours.text;
  c.problem = ours.problem;
  // Without a value the comparison keeps its default, which does not agree, so the figure counts
  // as failed.
  if (c.ours) c.comparison = compareAtPublishedDigits(*c.ours, f.published, f.agreement);
  return c;
}

}  // namespace

// Fills the result step by step and returns early on failure, so a data set with an error still
// shows the names and digests found before it. Its `figures` stay empty unless the run went
// through.
DataSetCheck validateDataSet(const fs::path& expectedFile) {
  DataSetCheck set;
  set.name = expectedFile.stem().string();
  set.expectedFile = expectedFile.filename().string();
  const std::optional<std::string> text = readExpectedFile(expectedFile, set.error);
  if (!text) return set;
  // Taken from the very text that is parsed below, not from a second reading of the file.
  set.expectedSha256 = sha256Hex(*text);
  ParsedExpectedFigures parsed = parseExpectedFigures(*text);
  if (!parsed.figures) {
    set.error = expectedFile.filename().string() + ":" + parsed.error;
    return set;
  }
  // The figures are moved out before the rest is moved into `set.expected`; they go into the
  // result later, each inside its FigureCheck.
  std::vector<ExpectedFigure> figures = std::move(parsed.figures->figures);
  set.expected = std::move(*parsed.figures);
  // Set before the data file is looked for, so that a data set failing later is still counted
  // under its kind.
  set.expectedRead = true;
  // A vector that has been moved from is valid but has no promised content; clearing it makes it
  // surely empty.
  set.expected.figures.clear();

  // A data: line decides alone; NAME.csv and NAME.dat are looked for only without one. Either
  // helper leaves its reason in set.error.
  const auto dataFile = set.expected.dataFile.empty() ? dataFileOf(expectedFile, set.error)
                                                     : namedDataFile(expectedFile, set.expected.dataFile, set.error);
  if (!dataFile) return set;
  set.dataFile = dataFile->filename().string();
  // A digest that cannot be made does not stop the data set; it stays empty and the run goes on.
  set.dataSha256 = fileSha256(*dataFile).value_or("");

  SummaryOptions options;
  // Without a design: line a table goes on with the default design and designGiven untouched,
  // whereas a .dat file is refused.
  if (set.expected.design) {
    options.design = *set.expected.design;
    options.designGiven = true;
  } else if (dataFile->extension() == ".dat") {
    set.error = expectedFile.filename().string() + ": a raw-data file needs a design: line";
    return set;
  }
  // Must follow the copy of the stated design, as it replaces the number of elements given there.
  options.design.elements = 0;  // every element the file holds
  options.names = set.expected.names;
  const ReadingSettings& settings = set.expected.settings;
  options.decimalComma = settings.decimalComma;
  options.thousands = settings.thousands;
  // Replaced only when the expected file states its own missing-cell texts; otherwise the default
  // of the options stays.
  if (settings.missing) options.missing = *settings.missing;
  options.belowLimit = settings.belowLimit;
  options.detectionLimits = settings.detectionLimits;
  options.logScale = settings.logScale;
  options.coverage = settings.coverage;
  options.coverageFromFreedom = settings.coverageFromFreedom;
  options.confidence = settings.confidence;
  options.resamples = settings.resamples;
  options.seed = settings.seed;
  options.singleArithmetic = settings.singleArithmetic;
  // Asked only now because it judges the options, which have just received the settings.
  if (dataFile->extension() == ".dat" && options.tableOptionGiven()) {
    set.error = expectedFile.filename().string() +
                ": decimal-comma:, thousands:, below-limit: and detection-limit: are for a table, not a raw-data file";
    return set;
  }
  if (const auto conflict = styleConflict({settings.thousands, settings.decimalComma})) {
    set.error = expectedFile.filename().string() + ": " + *conflict;
    return set;
  }
  options.dataFile = dataFile->string();

  // Recorded before the run so that a run that fails still shows the design it was given; the
  // design in the report replaces it on success.
  set.design = options.design;
  SummaryReport report;
  // Catches what a normal run would print as errors, so that the message becomes part of this data
  // set's result instead of reaching the terminal.
  std::ostringstream err;
  if (summariseDataFile(options, report, err) != ExitStatus::done) {
    set.error = plainMessage(err.str());
    return set;
  }
  set.warnings = report.warnings;
  set.design = report.design;
  // The number of elements is kept apart in set.elements, so the design shown carries none.
  set.design.elements = 0;
  set.elements = static_cast<int32_t>(report.elements.size());
  for (const ExpectedFigure& f : figures) set.figures.push_back(check(f, report));
  return set;
}

// `directory` is walked as it was given; the absolute form serves only to name the folder in the
// result.
ValidationRun validateDirectory(const fs::path& directory) {
  ValidationRun run;
  std::error_code absoluteFailed;
  const fs::path absolute = fs::absolute(directory, absoluteFailed);
  fs::path shown = absoluteFailed ? directory : absolute.lexically_normal();
  // A trailing separator leaves an empty last part, which is dropped here: "." in /tmp becomes
  // "/tmp/." and then "/tmp/", and is shown as "/tmp". The root folder is kept as it is.
  if (!shown.has_filename() && shown.has_parent_path() && shown != shown.root_path()) shown = shown.parent_path();
  run.directory = shown.string();
  std::vector<fs::path> expectedFiles;
  std::error_code ec;
  // The error_code forms keep the walk from throwing; a folder that cannot be opened starts at the
  // end and gives no files.
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    // A file named just ".expected" has no extension by the rules of std::filesystem and is passed
    // over.
    if (it->path().extension() == ".expected") expectedFiles.push_back(it->path());
  }
  // A directory is walked in no particular order; sorting gives the same order of data sets on
  // each run.
  std::sort(expectedFiles.begin(), expectedFiles.end());
  for (const fs::path& file : expectedFiles) run.dataSets.push_back(validateDataSet(file));
  return run;
}

namespace {

// With `all` set, `kind` is ignored. The flag is needed because an empty `kind` already has a
// meaning: the data sets whose expected figures could not be read.
ValidationTally tallyOf(const ValidationRun& run, bool all, std::optional<SetKind> kind) {
  ValidationTally t;
  for (const DataSetCheck& set : run.dataSets) {
    // With a kind, a data set must have been read and be of that kind. The read test matters
    // because `expected.kind` holds only its default until then.
    if (!all && !(kind ? set.expectedRead && set.expected.kind == *kind : !set.expectedRead)) continue;
    ++t.dataSets;
    // Counted apart from the figures: a data set that could not be run has none, so without this
    // it would leave no trace of its failure in `failed`.
    if (!set.error.empty()) ++t.unusable;
    for (const FigureCheck& f : set.figures) {
      ++t.figures;
      // Each figure adds to exactly one of the three counts, so passed + narrowed + failed equals
      // figures.
      switch (f.status()) {
        case FigureStatus::pass: ++t.passed; break;
        case FigureStatus::passAtDigits: ++t.narrowed; break;
        case FigureStatus::fail: ++t.failed; break;
      }
    }
  }
  return t;
}

}  // namespace

ValidationTally tally(const ValidationRun& run) { return tallyOf(run, true, std::nullopt); }
// tally(run, std::nullopt) is not tally(run): it counts only the unread data sets, not the whole
// run.
ValidationTally tally(const ValidationRun& run, std::optional<SetKind> kind) { return tallyOf(run, false, kind); }

std::string statusText(const FigureCheck& check) {
  switch (check.status()) {
    case FigureStatus::pass: return "pass";
    // The number is the one the expected file states, so an agreement of 6 significant digits
    // gives "pass at 6 digits".
    case FigureStatus::passAtDigits: return "pass at " + std::to_string(check.expected.agreement.significant) + " digits";
    case FigureStatus::fail: return "FAIL";
  }
  return {};
}

}  // namespace nestanova::summary
