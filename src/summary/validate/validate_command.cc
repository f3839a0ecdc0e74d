/*
 * Runs the validate command from its arguments to an exit status. The arguments are read into a
 * request first, and a bad one ends the command before any data set is touched. The folder is then
 * settled, either the one given or the first bundled one that exists, and an output file that is
 * also one of that folder's files is refused. Only then does validateDirectory run the data sets;
 * its result is laid out as text in the chosen format and delivered. The exit status reports a
 * failed delivery first and a failed figure second.
 */
#include "summary/validate/validate_command.h"

#include <unistd.h>

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "summary/validate/build_info.h"
#include "summary/validate/certificate.h"
#include "summary/validate/installed_data.h"
#include "summary/common/exit_status.h"
#include "summary/common/program.h"
#include "summary/validate/validation.h"
#include "summary/output/delivery.h"
#include "summary/output/output_file.h"
#include "summary/output/safe_text.h"

namespace nestanova::summary {
namespace fs = std::filesystem;
namespace {

enum class CertificateFormat { table, csv, json, html };

// Returns the command-line status along with printing, so a caller can write `return
// validateError(...)` in one step. validationFolder ignores the result, because it reports failure
// by an empty path instead.
int validateError(std::ostream& err, const std::string& message) {
  err << ProgramName << ": validate: " << message << "\n"
      << "Try '" << ProgramName << " validate --help' for more information.\n";
  return exitCode(ExitStatus::commandLine);
}

// The error_code overload does not throw: a missing path or one that cannot be examined simply
// counts as no folder.
bool isDirectory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

}  // namespace

// Tries the candidates in order of preference and takes the first that is a folder, so installed
// data wins over a source tree.
fs::path bundledValidationDirectory() {
  std::vector<fs::path> candidates;
  std::error_code ec;
  // On Linux this link leads to the running executable itself, so the result depends neither on
  // the current folder nor on how the program was called.
  const fs::path binary = fs::read_symlink("/proc/self/exe", ec);
  // When the link cannot be read `binary` is empty and no folder can be derived from it, so both
  // candidates based on it are left out and only the configured source folder remains.
  if (!ec) candidates.push_back(installedValidationDirectory(binary));
  // The first parent_path drops the program's name and the second its build folder:
  // /src/nestanova/build/nestanova-summary gives /src/nestanova.
  if (!ec) candidates.push_back(binary.parent_path().parent_path() / "examples" / "validation");
  candidates.push_back(fs::path(build::SourceDir) / "examples" / "validation");
  for (const fs::path& candidate : candidates) {
    if (isDirectory(candidate)) return candidate.lexically_normal();
  }
  // An empty path means not found; validationFolder tests for it and prints the message.
  return {};
}

// Options, defaults and exit statuses are written out by hand here, so a change to
// readValidateArguments or runValidateCommand has to be made in this text too.
std::string validateUsageText() {
  return "Usage: nestanova-summary validate [--format FORMAT] [--operator NAME] [--reviewer NAME] [DIR]\n"
         "\n"
         "Runs every data set of DIR (NAME.expected with its data file NAME.csv or\n"
         "NAME.dat) as a normal run does, compares each figure with the published\n"
         "one at its published digits and writes the certificate to the standard\n"
         "output. DIR defaults to the bundled data sets (those installed with the\n"
         "program, or examples/validation of the source tree).\n"
         "\n"
         "Options:\n"
         "  --format FORMAT       table (default), csv, json or html\n"
         "  --operator NAME       who runs the validation, printed on the certificate\n"
         "  --reviewer NAME       who reviews it, printed on the certificate\n"
         "  -o, --output FILE     write to FILE, replaced only once the whole\n"
         "                        certificate is written (default: the standard output)\n"
         "  -h, --help            show this text\n"
         "\n"
         "Exit status: 0 every figure passed, 1 a figure failed or a data set could\n"
         "not be run, 2 bad command line, 3 the certificate could not be written\n"
         "(the file of --output is then left as it was).\n";
}

namespace {

/// What a validate command line asks for.
struct ValidateRequest {
  CertificateFormat format = CertificateFormat::table;
  std::string operatorName, reviewer;
  // Unset means the bundled data sets. An empty argument is still a given folder: it is set to ""
  // and then refused as not a folder.
  std::optional<std::string> directory;
  std::string output;  ///< --output; empty for the standard output
  bool help = false;
};

/// The certificate format named `value`: table, csv, json or html.
std::optional<CertificateFormat> certificateFormat(std::string_view value) {
  if (value == "table") return CertificateFormat::table;
  if (value == "csv") return CertificateFormat::csv;
  if (value == "json") return CertificateFormat::json;
  if (value == "html") return CertificateFormat::html;
  return std::nullopt;
}

/// The value of the option args[i], named `name` (or its short form):
/// after "=" or the next argument, which `i` then passes; nothing when
/// there is none.
std::optional<std::string_view> optionValue(std::span<const std::string_view> args, size_t& i, std::string_view name) {
  const std::string_view arg = args[i];
  // The size test comes first so that arg[name.size()] stays within the argument. For
  // "--format=csv" the name has 8 characters, arg[8] is '=' and the value is "csv"; "--format="
  // gives an empty value, which is not the same as none.
  if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') return arg.substr(name.size() + 1);
  // The next argument is taken whatever it looks like, so "--format --help" has the value
  // "--help". A short form such as -o also ends up here, since it does not start with the long
  // name.
  if (i + 1 < args.size()) return args[++i];
  return std::nullopt;
}

/// Whether `output` names one of the files in `folder`, each of which a
/// validation may read.
bool namesAFileOf(const fs::path& folder, const std::string& output) {
  // A folder that cannot be opened yields no entries here, and the answer is then false.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (namesSameFile(output, entry.path().string())) return true;
  return false;
}

/// `args` read into `request`; the status of a bad command line, with the
/// message on `err`, or nothing when they are good. Reading stops at --help.
std::optional<int> readValidateArguments(std::span<const std::string_view> args, ValidateRequest& request,
                                         std::ostream& err) {
  // Set by "--"; from then on every argument is taken as a folder, even one that starts with a
  // dash.
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Arguments after --help are not looked at, but a mistake before it has already been reported:
    // "--format pdf --help" is an error, "--help --format pdf" shows the help.
    if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      request.help = true;
      return std::nullopt;
    }
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (arg == "--format" || arg.starts_with("--format="))) {
      const auto value = optionValue(args, i, "--format");
      if (!value) return validateError(err, "--format needs a value");
      const auto format = certificateFormat(*value);
      if (!format) return validateError(err, "--format needs table, csv, json or html, not '" + std::string(*value) + "'");
      // A repeated option overwrites the earlier value, so the last one counts.
      request.format = *format;
    } else if (!optionsEnded && (arg == "-o" || arg == "--output" || arg.starts_with("--output="))) {
      const auto value = optionValue(args, i, "--output");
      // An empty name has to be refused here, because an empty `output` in the request stands for
      // the standard output.
      if (!value || value->empty()) return validateError(err, "--output needs a file name");
      request.output = std::string(*value);
    } else if (!optionsEnded && (arg == "--operator" || arg.starts_with("--operator=") || arg == "--reviewer" ||
                                 arg.starts_with("--reviewer="))) {
      // "--operator" and "--reviewer" are both 10 characters long, so this cuts off any "=NAME"
      // and leaves the bare option name. An option of another length could not share this branch
      // as it stands.
      const std::string_view name = arg.substr(0, 10);
      const auto value = optionValue(args, i, name);
      if (!value) return validateError(err, std::string(name) + " needs a value");
      if (value->empty() || value->find_first_of("\n\r") != std::string_view::npos)
        return validateError(err, std::string(name) + " needs a name on one line");
      (name == "--operator" ? request.operatorName : request.reviewer) = std::string(*value);
    } else if (!optionsEnded && arg.starts_with("-") && arg != "-") {
      // A lone "-" does not come here; it is taken as the name of a folder. Joined short forms
      // such as "-ofile" do, and are refused.
      return validateError(err, "unknown option '" + std::string(arg) + "'");
    } else if (request.directory) {
      return validateError(err, "only one folder may be given, not '" + std::string(arg) + "' as well");
    } else {
      request.directory = std::string(arg);
    }
  }
  return std::nullopt;
}

/// The folder of data sets: `directory`, or the bundled one without it;
/// empty, with the message on `err`, when it is not a folder or not found.
fs::path validationFolder(const std::optional<std::string>& directory, std::ostream& err) {
  // A folder given by the user is never replaced by the bundled one: if it is not a folder, the
  // command ends.
  if (directory) {
    if (!isDirectory(*directory)) {
      validateError(err, "'" + *directory + "' is not a folder");
      return {};
    }
    return *directory;
  }
  const fs::path folder = bundledValidationDirectory();
  if (folder.empty()) validateError(err, "the bundled data sets (examples/validation) are not found; name the folder");
  return folder;
}

/// The certificate of `run` in `format`; the table as a terminal may show
/// it (every control character escaped).
std::string certificate(CertificateFormat format, const CertificateHeader& header, const ValidationRun& run) {
  switch (format) {
    // Only the table goes through terminalText; the other formats are delivered as their own
    // functions wrote them.
    case CertificateFormat::table: return terminalText(certificateTable(header, run));
    case CertificateFormat::csv: return certificateCsv(header, run);
    case CertificateFormat::json: return certificateJson(header, run);
    case CertificateFormat::html: return certificateHtml(header, run);
  }
  // Reached only if `format` holds a value outside the enumerators, since each of them returns
  // above.
  return {};
}

}  // namespace

int runValidateCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  ValidateRequest request;
  if (const auto status = readValidateArguments(args, request, err)) return *status;
  // The empty output name sends the help to the standard output even when --output came before
  // --help.
  if (request.help) return exitCode(deliverOutput(validateUsageText(), "", out, err));
  const fs::path folder = validationFolder(request.directory, err);
  if (folder.empty()) return exitCode(ExitStatus::commandLine);
  // Checked before the run, so that a refused output costs no validation and no input has been
  // replaced by the time it is noticed.
  if (!request.output.empty() && namesAFileOf(folder, request.output)) {
    return validateError(err, "--output '" + request.output +
                                  "' is a file of the data sets' folder; the certificate may not replace an input");
  }

  const ValidationRun run = validateDirectory(folder);
  CertificateHeader header = currentCertificateHeader();
  header.operatorName = request.operatorName;
  header.reviewer = request.reviewer;
  // Declared before the certificate is built and asked for its bytes after it, for the JSON
  // delivery; keep it above the next statement.
  const Utf8RepairCount repaired;
  const std::string text = certificate(request.format, header, run);
  const ExitStatus delivered = request.format == CertificateFormat::json
                                   ? deliverJson(text, repaired.bytes(), request.output, out, err)
                                   : deliverOutput(text, request.output, out, err);
  // A certificate that could not be delivered decides the status even when every figure passed, as
  // the caller has no result to look at.
  if (delivered != ExitStatus::done) return exitCode(delivered);
  if (tally(run).allPassed()) return exitCode(ExitStatus::done);
  // The certificate has been delivered by now, failures included; this line adds the reason for
  // the status on the error stream, apart from the certificate.
  err << ProgramName << ": validate: " << summaryLine(run) << "\n";
  return exitCode(ExitStatus::notValidated);
}

}  // namespace nestanova::summary
