#include "summary/validate/validation.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "summary/common/exit_status.h"
#include "summary/common/program.h"
#include "summary/common/number_text.h"
#include "summary/model/element_report.h"
#include "summary/run/summary_run.h"

namespace nestanova::summary {
namespace fs = std::filesystem;
namespace {

std::string readAll(const fs::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A message without its program name and without its line end.
std::string plainMessage(std::string message) {
  const std::string prefix = std::string(ProgramName) + ": ";
  if (message.starts_with(prefix)) message.erase(0, prefix.size());
  while (!message.empty() && message.back() == '\n') message.pop_back();
  return message;
}

/// The data file beside NAME.expected: NAME.csv or NAME.dat.
std::optional<fs::path> dataFileOf(const fs::path& expectedFile, std::string& error) {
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

struct Ours {
  std::optional<double> value;
  std::string text;
  std::string problem;
};

Ours stored(const std::optional<float>& figure, const MethodSummary& m) {
  if (figure) return {static_cast<double>(*figure), shortest(*figure), {}};
  std::string problem = "no figure";
  for (size_t i = 0; i < m.notes.size(); ++i) problem += (i ? "; " : ": ") + m.notes[i];
  return {std::nullopt, {}, problem};
}

Ours derived(std::optional<double> figure, const MethodSummary& m) {
  if (figure) return {*figure, shortest(*figure), {}};
  return stored(std::nullopt, m);
}

/// 100 × (factor × sigma) ÷ |mean| from the stored figures; nothing when
/// either is missing or the mean is 0.
std::optional<double> relative(const std::optional<float>& sigma, const MethodSummary& m, double factor) {
  if (!sigma || !m.mean || *m.mean == 0.0f) return std::nullopt;
  return 100.0 * (factor * static_cast<double>(*sigma)) / std::fabs(static_cast<double>(*m.mean));
}

Ours oursOf(const ExpectedFigure& f, const MethodSummary& m, double coverage) {
  switch (f.figure) {
    case FigureName::mean: return stored(m.mean, m);
    case FigureName::ssGeochem: return stored(m.ssGeochem, m);
    case FigureName::ssSampling: return stored(m.ssSampling, m);
    case FigureName::ssAnalysis: return stored(m.ssAnalysis, m);
    case FigureName::sigmaGeochem: return stored(m.sigmaGeochem, m);
    case FigureName::sigmaSampling: return stored(m.sigmaSampling, m);
    case FigureName::sigmaAnalysis: return stored(m.sigmaAnalysis, m);
    case FigureName::sigmaTotal: return stored(m.totalSigma, m);
    case FigureName::shareGeochem: return stored(m.shareGeochem, m);
    case FigureName::shareSampling: return stored(m.shareSampling, m);
    case FigureName::shareAnalysis: return stored(m.shareAnalysis, m);
    case FigureName::rsdGeochem: return derived(relative(m.sigmaGeochem, m, 1.0), m);
    case FigureName::rsdSampling: return derived(relative(m.sigmaSampling, m, 1.0), m);
    case FigureName::rsdAnalysis: return derived(relative(m.sigmaAnalysis, m, 1.0), m);
    case FigureName::urelSampling: return derived(relative(m.sigmaSampling, m, coverage), m);
    case FigureName::urelAnalysis: return derived(relative(m.sigmaAnalysis, m, coverage), m);
    case FigureName::urelMeasurement: return derived(m.relativeUncertainty, m);
  }
  return {};
}

FigureCheck check(const ExpectedFigure& f, const SummaryReport& report, double coverage) {
  FigureCheck c;
  c.expected = f;
  const auto element = std::find_if(report.elements.begin(), report.elements.end(),
                                    [&](const ElementReport& e) { return e.element == f.element; });
  if (element == report.elements.end()) {
    c.problem = "no figure: the data file holds " + std::to_string(report.elements.size()) + " element" +
                (report.elements.size() == 1 ? "" : "s") + ", not element " + std::to_string(f.element);
    return c;
  }
  const Ours ours = oursOf(f, f.robust ? element->robust : element->classical, coverage);
  c.ours = ours.value;
  c.oursText = ours.text;
  c.problem = ours.problem;
  if (c.ours) c.comparison = compareAtPublishedDigits(*c.ours, f.published, f.agreement);
  return c;
}

}  // namespace

DataSetCheck validateDataSet(const fs::path& expectedFile) {
  DataSetCheck set;
  set.name = expectedFile.stem().string();
  bool readable = false;
  const std::string text = readAll(expectedFile, readable);
  if (!readable) {
    set.error = expectedFile.filename().string() + ": cannot be read";
    return set;
  }
  ParsedExpectedFigures parsed = parseExpectedFigures(text);
  if (!parsed.figures) {
    set.error = expectedFile.filename().string() + ":" + parsed.error;
    return set;
  }
  std::vector<ExpectedFigure> figures = std::move(parsed.figures->figures);
  set.expected = std::move(*parsed.figures);
  set.expected.figures.clear();

  const auto dataFile = dataFileOf(expectedFile, set.error);
  if (!dataFile) return set;
  set.dataFile = dataFile->filename().string();

  SummaryOptions options;
  if (set.expected.design) {
    options.design = *set.expected.design;
    options.designGiven = true;
  } else if (dataFile->extension() == ".dat") {
    set.error = expectedFile.filename().string() + ": a raw-data file needs a design: line";
    return set;
  }
  options.design.elements = 0;  // every element the file holds
  options.names = set.expected.names;
  options.coverage = set.expected.coverage;
  options.dataFile = dataFile->string();

  set.design = options.design;
  SummaryReport report;
  std::ostringstream err;
  if (summariseDataFile(options, report, err) != ExitStatus::done) {
    set.error = plainMessage(err.str());
    return set;
  }
  set.warnings = report.warnings;
  set.design = report.design;
  set.design.elements = 0;
  set.elements = static_cast<int32_t>(report.elements.size());
  for (const ExpectedFigure& f : figures) set.figures.push_back(check(f, report, set.expected.coverage));
  return set;
}

ValidationRun validateDirectory(const fs::path& directory) {
  ValidationRun run;
  std::error_code absoluteFailed;
  const fs::path absolute = fs::absolute(directory, absoluteFailed);
  fs::path shown = absoluteFailed ? directory : absolute.lexically_normal();
  if (!shown.has_filename() && shown.has_parent_path() && shown != shown.root_path()) shown = shown.parent_path();
  run.directory = shown.string();
  std::vector<fs::path> expectedFiles;
  std::error_code ec;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".expected") expectedFiles.push_back(it->path());
  }
  std::sort(expectedFiles.begin(), expectedFiles.end());
  for (const fs::path& file : expectedFiles) run.dataSets.push_back(validateDataSet(file));
  return run;
}

ValidationTally tally(const ValidationRun& run) {
  ValidationTally t;
  for (const DataSetCheck& set : run.dataSets) {
    ++t.dataSets;
    if (!set.error.empty()) ++t.unusable;
    for (const FigureCheck& f : set.figures) {
      ++t.figures;
      if (f.passed()) {
        ++t.passed;
        if (f.expected.agreement.significant > 0) ++t.narrowed;
      } else {
        ++t.failed;
      }
    }
  }
  return t;
}

}  // namespace nestanova::summary
