/*
 * Parses the arguments of the validate subcommand, picks a folder of data sets, has it run and
 * writes the certificate in the chosen format. Parsing finishes before any data set runs, so a bad
 * command line costs no work and leaves the standard output empty. Messages about the command line
 * go to the error stream with one shared status. The certificate is written whether or not the
 * figures passed; only the exit status and a closing summary line on the error stream tell the two
 * apart.
 */
#include "summary/validate_command.h"

#include <unistd.h>

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "summary/build_info.h"
#include "summary/certificate.h"
#include "summary/command.h"
#include "summary/options.h"
#include "summary/validation.h"

namespace nestanova::summary {
namespace fs = std::filesystem;
namespace {

enum class CertificateFormat { table, csv, json, html };

int validateError(std::ostream& err, const std::string& message) {
  err << ProgramName << ": validate: " << message << "\n"
      << "Try '" << ProgramName << " validate --help' for more information.\n";
  return StatusCommandLine;
}

bool isDirectory(const fs::path& path) {
  // With the error code overload a missing or unreadable path counts as no folder instead of
  // throwing.
  std::error_code ec;
  return fs::is_directory(path, ec);
}

}  // namespace

// Tries the folder relative to the running binary first, then the source tree known at build time;
// the first that exists wins. An empty path tells the caller that neither does.
fs::path bundledValidationDirectory() {
  std::vector<fs::path> candidates;
  std::error_code ec;
  const fs::path binary = fs::read_symlink("/proc/self/exe", ec);
  // Two levels up from the binary: /p/build/tool looks in /p/examples/validation.
  if (!ec) candidates.push_back(binary.parent_path().parent_path() / "examples" / "validation");
  candidates.push_back(fs::path(build::SourceDir) / "examples" / "validation");
  for (const fs::path& candidate : candidates) {
    if (isDirectory(candidate)) return candidate.lexically_normal();
  }
  return {};
}

std::string validateUsageText() {
  return "Usage: nestanova-summary validate [--format FORMAT] [DIR]\n"
         "\n"
         "Runs every data set of DIR (NAME.expected with its data file NAME.csv or\n"
         "NAME.dat) as a normal run does, compares each figure with the published\n"
         "one at its published digits and writes the certificate to the standard\n"
         "output. DIR defaults to the bundled examples/validation.\n"
         "\n"
         "Options:\n"
         "  --format FORMAT    table (default), csv, json or html\n"
         "  --help             show this text\n"
         "\n"
         "Exit status: 0 every figure passed, 1 a figure failed or a data set could\n"
         "not be run, 2 bad command line.\n";
}

int runValidateCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  CertificateFormat format = CertificateFormat::table;
  // Kept optional so that an empty argument differs from none: "" is reported as not a folder, and
  // only a missing argument selects the bundled sets.
  std::optional<std::string> directory;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Takes effect when reached, so an error in an earlier argument is reported instead.
    if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      out << validateUsageText();
      return StatusDone;
    }
    if (!optionsEnded && arg == "--") {
      // From here on every argument is a folder name, even one that starts with a dash.
      optionsEnded = true;
    } else if (!optionsEnded && (arg == "--format" || arg.starts_with("--format="))) {
      std::string_view value;
      if (arg != "--format") {
        value = arg.substr(std::string_view("--format=").size());
      } else if (i + 1 < args.size()) {
        // The next argument is consumed whatever it looks like: "--format --help" complains about
        // the value '--help' and shows no help.
        value = args[++i];
      } else {
        return validateError(err, "--format needs a value");
      }
      if (value == "table") format = CertificateFormat::table;
      else if (value == "csv") format = CertificateFormat::csv;
      else if (value == "json") format = CertificateFormat::json;
      else if (value == "html") format = CertificateFormat::html;
      else return validateError(err, "--format needs table, csv, json or html, not '" + std::string(value) + "'");
    } else if (!optionsEnded && arg.starts_with("-") && arg != "-") {
      return validateError(err, "unknown option '" + std::string(arg) + "'");
    } else if (directory) {
      return validateError(err, "only one folder may be given, not '" + std::string(arg) + "' as well");
    } else {
      directory = std::string(arg);
    }
  }

  fs::path folder;
  if (directory) {
    folder = *directory;
    if (!isDirectory(folder)) return validateError(err, "'" + *directory + "' is not a folder");
  } else {
    folder = bundledValidationDirectory();
    if (folder.empty()) return validateError(err, "the bundled data sets (examples/validation) are not found; name the folder");
  }

  const ValidationRun run = validateDirectory(folder);
  const CertificateHeader header = currentCertificateHeader();
  switch (format) {
    case CertificateFormat::table: out << certificateTable(header, run); break;
    case CertificateFormat::csv: out << certificateCsv(header, run); break;
    case CertificateFormat::json: out << certificateJson(header, run); break;
    case CertificateFormat::html: out << certificateHtml(header, run); break;
  }
  // Flushed before the summary goes to the other stream, so the certificate comes first when both
  // end in the same place.
  out.flush();
  if (tally(run).allPassed()) return StatusDone;
  err << ProgramName << ": validate: " << summaryLine(run) << "\n";
  return StatusNotValidated;
}

}  // namespace nestanova::summary
