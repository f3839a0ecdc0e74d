#include "summary/command.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>

#include "base/failure.h"
#include "summary/data_reader.h"
#include "summary/element_analysis.h"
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
  const DataSet& data = *read.data;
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
  settings.coverage = options.coverage;
  settings.resamples = options.resamples;
  settings.seed = options.seed;
  for (size_t e = 0; e < data.elements.size(); ++e) {
    try {
      report.elements.push_back(analyseDataSetElement(data, e, settings));
    } catch (const std::bad_alloc&) {  // StorageShort, or the library's own
      err << ProgramName << ": not enough memory for the design " << designText(report.design) << "\n";
      return StatusDataFile;
    }
    // The charts of the html and svg formats draw the values as read.
    if (options.format == OutputFormat::html ||
        (options.format == OutputFormat::svg && static_cast<size_t>(options.chartElement) == e + 1))
      report.elements.back().values = data.elements[e].sites;
  }
  for (const std::string& warning : data.warnings) err << warning << "\n";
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
  report.coverage = options.coverage;
  report.resamples = options.resamples;
  report.seed = options.seed;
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
