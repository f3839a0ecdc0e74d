/*
 * Carries a summary from its arguments to the printed report. A leading "validate" hands the
 * remaining arguments to the other command; otherwise the parsed action decides whether the run
 * ends with a text or a message, or goes on to the data file. Rendering starts only after the file
 * has been summarised.
 */
#include "summary/command.h"

#include <string>

#include "summary/options.h"
#include "summary/render.h"
#include "summary/summary_run.h"
#include "summary/validate_command.h"

namespace nestanova::summary {
namespace {

int commandLineError(std::ostream& err, const std::string& message) {
  err << ProgramName << ": " << message << "\n"
      << "Try '" << ProgramName << " --help' for more information.\n";
  return StatusCommandLine;
}

}  // namespace

int runSummaryCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && args.front() == "validate") return runValidateCommand(args.subspan(1), out, err);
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

  SummaryReport report;
  // The status is passed on as it is, and no report has been written to out by then.
  if (const int status = summariseDataFile(options, report, err); status != StatusDone) return status;

  switch (options.format) {
    case OutputFormat::csv: out << renderCsv(report); break;
    case OutputFormat::json: out << renderJson(report); break;
    case OutputFormat::table: out << renderTable(report); break;
  }
  out.flush();
  return StatusDone;
}

}  // namespace nestanova::summary
