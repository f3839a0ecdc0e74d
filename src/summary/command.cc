#include "summary/command.h"

#include <memory>
#include <new>
#include <string>

#include "base/failure.h"
#include "summary/bootstrap.h"
#include "summary/element_reader.h"
#include "summary/options.h"
#include "summary/render.h"
#include "summary/summary.h"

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

/// Reads, analyses and (with --bootstrap) resamples every element; the
/// report is complete only when the return value is StatusDone.
int summarise(const SummaryOptions& options, SummaryReport& report, std::ostream& err) {
  std::unique_ptr<Workspace> ws, scratch;
  try {
    ws = std::make_unique<Workspace>();
    ws->fitDesign(options.design);
    if (options.resamples > 0) {
      scratch = std::make_unique<Workspace>();
      scratch->fitDesign(options.design);
    }
  } catch (const std::bad_alloc&) {  // StorageShort, or the library's own
    err << ProgramName << ": not enough memory for the design " << designText(options.design) << "\n";
    return StatusDataFile;
  }

  FailureRecorder recorder;
  ElementReader reader(options.dataFile, options.design, recorder);
  if (const auto reason = reader.open()) {
    err << ProgramName << ": " << options.dataFile << ": " << *reason << "\n";
    return StatusDataFile;
  }

  const bool toEnd = options.design.elements == 0;
  for (int32_t element = 1; toEnd || element <= options.design.elements; ++element) {
    recorder.clear();
    const auto outcome = reader.readElement(element, *ws, toEnd && element > 1);
    if (outcome == ElementReader::Outcome::end) break;
    if (outcome == ElementReader::Outcome::error) {
      err << reader.message() << "\n";
      return StatusDataFile;
    }
    ElementReport entry;
    entry.element = element;
    if (static_cast<size_t>(element) <= options.names.size()) entry.name = options.names[static_cast<size_t>(element - 1)];
    ElementFigures figures = analyseElement(options.design, *ws, recorder, options.coverage);
    entry.classical = std::move(figures.classical);
    entry.robust = std::move(figures.robust);
    if (options.resamples > 0)
      entry.intervals = bootstrapRobustSigmas(options.design, *ws, *scratch, recorder, options.resamples,
                                              options.seed, element, threadsFor(options.threads));
    report.elements.push_back(std::move(entry));
  }
  if (options.names.size() > report.elements.size()) {
    err << ProgramName << ": " << options.dataFile << ": --names gives " << options.names.size()
        << " names, but the file holds " << report.elements.size() << " elements\n";
    return StatusDataFile;
  }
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
  report.design = options.design;
  report.coverage = options.coverage;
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
