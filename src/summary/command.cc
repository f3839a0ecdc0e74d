#include "summary/command.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <string>

#include "base/failure.h"
#include "summary/bootstrap.h"
#include "summary/element_reader.h"
#include "summary/options.h"
#include "summary/render.h"
#include "summary/render_html.h"
#include "summary/summary.h"

namespace nestanova::summary {
namespace {

int commandLineError(std::ostream& err, const std::string& message) {
  err << ProgramName << ": " << message << "\n"
      << "Try '" << ProgramName << " --help' for more information.\n";
  return StatusCommandLine;
}

/// The date of the report, in UTC: SOURCE_DATE_EPOCH when it is set (so
/// that a report can be made again byte for byte), the clock otherwise.
///   SOURCE_DATE_EPOCH=1798000000 -> "2026-12-23 04:26 UTC"
std::string reportDate() {
  std::time_t when = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    if (*epoch != '\0' && *end == '\0' && seconds >= 0) when = static_cast<std::time_t>(seconds);
  }
  std::tm utc{};
  char text[32];
  if (!gmtime_r(&when, &utc) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc) == 0) return "";
  return text;
}

/// The values of the element in `ws`, site by site, for its charts.
std::vector<ChartSite> chartSites(const Design& design, Workspace& ws) {
  std::vector<ChartSite> sites(extent(design.sites));
  for (int32_t i = 0; i < design.sites; ++i) {
    ChartSite& site = sites[static_cast<size_t>(i)];
    site.label = std::to_string(i + 1);
    for (int32_t j = 0; j < design.samples; ++j)
      for (int32_t k = 0; k < design.analyses; ++k) site.cells.emplace_back(ws.observation(i, j, k).value);
  }
  return sites;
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
    const bool charted = options.format == OutputFormat::html ||
                         (options.format == OutputFormat::svg && element == options.chartElement);
    if (charted) entry.sites = chartSites(options.design, *ws);
    ElementFigures figures = analyseElement(options.design, *ws, recorder, options.coverage);
    entry.classical = std::move(figures.classical);
    entry.robust = std::move(figures.robust);
    if (options.resamples > 0)
      entry.intervals = bootstrapRobustSigmas(options.design, *ws, *scratch, recorder, options.resamples,
                                              options.seed, element);
    report.elements.push_back(std::move(entry));
  }
  if (options.names.size() > report.elements.size()) {
    err << ProgramName << ": " << options.dataFile << ": --names gives " << options.names.size()
        << " names, but the file holds " << report.elements.size() << " elements\n";
    return StatusDataFile;
  }
  if (static_cast<size_t>(options.chartElement) > report.elements.size()) {
    err << ProgramName << ": " << options.dataFile << ": --element " << options.chartElement
        << ", but the file holds " << report.elements.size() << " elements\n";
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
  report.dataFile = options.dataFile;
  report.unit = options.unit;
  report.arguments.assign(args.begin(), args.end());
  report.date = reportDate();
  if (const int status = summarise(options, report, err); status != StatusDone) return status;

  switch (options.format) {
    case OutputFormat::csv: out << renderCsv(report); break;
    case OutputFormat::json: out << renderJson(report); break;
    case OutputFormat::table: out << renderTable(report); break;
    case OutputFormat::html: out << renderHtml(report); break;
    case OutputFormat::svg:
      out << renderSvg(report, report.elements[static_cast<size_t>(options.chartElement - 1)]);
      break;
  }
  out.flush();
  return StatusDone;
}

}  // namespace nestanova::summary
