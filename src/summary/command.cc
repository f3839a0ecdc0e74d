#include "summary/command.h"

#include <algorithm>
#include <new>
#include <string>

#include "base/failure.h"
#include "summary/data_reader.h"
#include "summary/element_analysis.h"
#include "summary/data_message.h"
#include "summary/fitness.h"
#include "summary/log_scale.h"
#include "summary/options.h"
#include "summary/render.h"
#include "summary/summary.h"
#include "summary/warnings.h"

namespace nestanova::summary {
namespace {

int commandLineError(std::ostream& err, const std::string& message) {
  err << ProgramName << ": " << message << "\n"
      << "Try '" << ProgramName << " --help' for more information.\n";
  return StatusCommandLine;
}

std::string designText(const Design& d) {
  return std::to_string(d.sites) + "x" + std::to_string(d.samples) + "x" + std::to_string(d.analyses);
}

/// Reads the data set and analyses every element; the report is complete
/// only when the return value is StatusDone.
int summarise(const SummaryOptions& options, SummaryReport& report, std::ostream& err) {
  DataOutcome read = readDataSet(options);
  if (!read.data) {
    err << read.error << "\n";
    return read.status;
  }
  DataSet& data = *read.data;
  if (options.logScale) {
    if (const auto bad = takeLogarithms(data)) {
      err << data.file << ": element " << bad->element << ", site " << printable(bad->site) << ", sample "
          << bad->sample << ", analysis " << bad->analysis << ": --log needs values above 0, not "
          << shortest(bad->value) << "\n";
      return StatusDataFile;
    }
  }
  report.file = data.file;
  report.inputFormat = data.inputFormat;
  report.warnings = data.warnings;
  report.design.elements = static_cast<int32_t>(data.elements.size());
  report.design.samples = data.samples;
  report.design.analyses = data.analyses;
  report.design.sites = 0;
  for (const ElementData& e : data.elements)
    report.design.sites = std::max(report.design.sites, static_cast<int32_t>(e.sites.size()));

  AnalysisSettings settings;
  settings.figures.coverage = options.coverageFromFreedom ? std::nullopt : std::optional<double>(options.coverage);
  settings.figures.confidence = options.confidence;
  settings.figures.fitMax = options.fitMax;
  settings.figures.logScale = options.logScale;
  settings.resamples = options.resamples;
  settings.seed = options.seed;
  for (size_t e = 0; e < data.elements.size(); ++e) {
    try {
      ElementReport entry = analyseDataSetElement(data, e, settings);
      entry.warnings = elementWarnings(static_cast<int32_t>(entry.sites.size()), entry.classical, entry.robust,
                                       entry.intervals ? &*entry.intervals : nullptr);
      entry.classicalFitness = judgeFitness(entry.classical, options.fitMax, options.targetU);
      entry.robustFitness = judgeFitness(entry.robust, options.fitMax, options.targetU);
      report.elements.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {  // StorageShort, or the library's own
      err << ProgramName << ": not enough memory for the design " << designText(report.design) << "\n";
      return StatusDataFile;
    }
  }
  for (const std::string& warning : data.warnings) err << warning << "\n";
  return StatusDone;
}

}  // namespace

int runSummaryCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  const ParsedCommandLine parsed = parseCommandLine(args);
  switch (parsed.action) {
    case ParsedCommandLine::Action::help:
      out << usageText();
      return StatusDone;
    case ParsedCommandLine::Action::version:
      out << ProgramName << " " << ProgramVersion << "\n";
      return StatusDone;
    case ParsedCommandLine::Action::error:
      return commandLineError(err, parsed.error);
    case ParsedCommandLine::Action::run:
      break;
  }
  const SummaryOptions& options = parsed.options;
  resetFailureState(false);

  SummaryReport report;
  report.coverage = options.coverage;
  report.coverageFromFreedom = options.coverageFromFreedom;
  report.confidence = options.confidence;
  report.logScale = options.logScale;
  report.outliers = options.outliers;
  report.fitMax = options.fitMax;
  report.targetU = options.targetU;
  report.resamples = options.resamples;
  report.seed = options.seed;
  if (const int status = summarise(options, report, err); status != StatusDone) return status;

  switch (options.format) {
    case OutputFormat::csv: out << renderCsv(report); break;
    case OutputFormat::json: out << renderJson(report); break;
    case OutputFormat::table: out << renderTable(report); break;
  }
  out.flush();
  return StatusDone;
}

}  // namespace nestanova::summary
