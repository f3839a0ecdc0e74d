#include "summary/command/command.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "summary/command/options.h"
#include "summary/common/exit_status.h"
#include "summary/common/program.h"
#include "summary/output/delivery.h"
#include "summary/output/render.h"
#include "summary/output/render_html.h"
#include "summary/output/safe_text.h"
#include "summary/run/summary_run.h"
#include "summary/validate/validate_command.h"

namespace nestanova::summary {
namespace {

std::vector<std::string> elementNames(const SummaryReport& report) {
  std::vector<std::string> names;
  for (const ElementReport& element : report.elements) names.push_back(element.name);
  return names;
}

int commandLineError(std::ostream& err, const std::string& message) {
  err << ProgramName << ": " << message << "\n"
      << "Try '" << ProgramName << " --help' for more information.\n";
  return exitCode(ExitStatus::commandLine);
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

/// The report in the format asked for, delivered where it goes: the
/// standard output or the file of --output.
ExitStatus writeReport(const SummaryReport& report, const SummaryOptions& options, std::ostream& out,
                       std::ostream& err) {
  const std::string& path = options.outputFile;
  switch (options.format) {
    case OutputFormat::csv: return deliverOutput(renderCsv(report), path, out, err);
    case OutputFormat::json: {
      const Utf8RepairCount repaired;
      const std::string json = renderJson(report);
      return deliverJson(json, repaired.bytes(), path, out, err);
    }
    case OutputFormat::table: return deliverOutput(renderTable(report), path, out, err);
    // The report and the chart are written in parts as they are made: of a
    // million sites they are a gigabyte.
    case OutputFormat::html:
      return deliverOutputInParts([&](const OutputSink& sink) { writeHtml(report, sink); }, path, out, err);
    case OutputFormat::svg: {
      const ElementReport& element =
          report.elements[static_cast<size_t>(chartElementNumber(options, elementNames(report)) - 1)];
      if (options.chart == ChartKind::differences)
        return deliverOutputInParts([&](const OutputSink& sink) { writeDifferenceSvg(report, element, sink); }, path,
                                    out, err);
      return deliverOutputInParts([&](const OutputSink& sink) { writeSvg(report, element, sink); }, path, out, err);
    }
  }
  return ExitStatus::done;
}

}  // namespace

int runSummaryCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && args.front() == "validate") return runValidateCommand(args.subspan(1), out, err);
  const ParsedCommandLine parsed = parseCommandLine(args);
  switch (parsed.action) {
    case ParsedCommandLine::Action::help:
      return exitCode(deliverOutput(usageText(), "", out, err));
    case ParsedCommandLine::Action::version:
      return exitCode(deliverOutput(std::string(ProgramName) + " " + std::string(ProgramVersion) + "\n", "", out, err));
    case ParsedCommandLine::Action::error:
      return commandLineError(err, parsed.error);
    case ParsedCommandLine::Action::run:
      break;
  }
  const SummaryOptions& options = parsed.options;

  SummaryReport report;
  if (const ExitStatus status = summariseDataFile(options, report, err); status != ExitStatus::done)
    return exitCode(status);
  report.unit = options.unit;
  // --unit is the unit of the elements whose table gives none.
  for (ElementReport& element : report.elements)
    if (element.unit.empty()) element.unit = options.unit;
  report.arguments.assign(args.begin(), args.end());
  report.date = reportDate();

  return exitCode(writeReport(report, options, out, err));
}

}  // namespace nestanova::summary
