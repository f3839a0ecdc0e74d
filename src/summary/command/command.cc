#include "summary/command/command.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "summary/command/options.h"
#include "summary/common/exit_status.h"
#include "summary/common/program.h"
#include "summary/output/render.h"
#include "summary/output/render_html.h"
#include "summary/run/summary_run.h"
#include "summary/validate/validate_command.h"

namespace nestanova::summary {
namespace {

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

}  // namespace

int runSummaryCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && args.front() == "validate") return runValidateCommand(args.subspan(1), out, err);
  const ParsedCommandLine parsed = parseCommandLine(args);
  switch (parsed.action) {
    case ParsedCommandLine::Action::help:
      out << usageText();
      return exitCode(ExitStatus::done);
    case ParsedCommandLine::Action::version:
      out << ProgramName << " " << ProgramVersion << "\n";
      return exitCode(ExitStatus::done);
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
  report.arguments.assign(args.begin(), args.end());
  report.date = reportDate();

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
  return exitCode(ExitStatus::done);
}

}  // namespace nestanova::summary
