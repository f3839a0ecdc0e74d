/*
 * Turns the arguments after the program name into run options, a request for help or the version,
 * or one error message. parseCommandLine first scans for help and version, then walks the
 * arguments once, collecting file names and passing option values to small parsers, and last
 * checks the conditions that span several options. The value parsers return nothing on bad input
 * and leave the wording to parseCommandLine, which stops at the first error. Nothing is printed or
 * opened here, and no state is kept between calls.
 */
#include "summary/options.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace nestanova::summary {
namespace {

/// A whole decimal number of type T in the whole of `text`, without sign
/// or blanks; nothing when the text is not one or does not fit T.
template <typename T>
std::optional<T> wholeNumber(std::string_view text) {
  // For a signed type from_chars would accept a leading minus, so the first character has to be a
  // digit: "-3" ends here.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: "12a" parses as 12 but stops before the end of the text, while
  // 2147483648 as an int32_t is consumed whole and reported as out of range.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

/// "3x2x2" -> {3, 2, 2}; every size at least 1, and the number of values
/// of one element must fit a 32-bit count.
std::optional<Design> parseDesign(std::string_view text) {
  Design design;
  int32_t* sizes[] = {&design.sites, &design.samples, &design.analyses};
  for (int part = 0; part < 3; ++part) {
    // The last part takes all the text that is left, so a fourth size is refused: "3x2x2x2" leaves
    // "2x2" for the analyses, which is not a whole number.
    const size_t cross = part < 2 ? text.find('x') : std::string_view::npos;
    if (part < 2 && cross == std::string_view::npos) return std::nullopt;
    const auto size = wholeNumber<int32_t>(text.substr(0, cross));
    if (!size || *size < 1) return std::nullopt;
    *sizes[part] = *size;
    text = cross == std::string_view::npos ? std::string_view{} : text.substr(cross + 1);
  }
  const int64_t values = int64_t{design.sites} * design.samples * design.analyses;
  if (values > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return design;
}

/// "Cu,Zn,Pb" -> {"Cu", "Zn", "Pb"}; no name may be empty.
std::optional<std::vector<std::string>> parseNames(std::string_view text) {
  std::vector<std::string> names;
  while (true) {
    const size_t comma = text.find(',');
    const std::string_view name = text.substr(0, comma);
    // This also catches a trailing comma: after "Cu," the remaining text is empty and gives an
    // empty name.
    if (name.empty()) return std::nullopt;
    names.emplace_back(name);
    if (comma == std::string_view::npos) return names;
    text = text.substr(comma + 1);
  }
}

std::optional<double> parseCoverage(std::string_view text) {
  double k = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), k);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  // from_chars reads "inf" and "nan" as numbers. NaN would pass both range comparisons, since each
  // is false for it, so finiteness is tested separately.
  if (!std::isfinite(k) || k <= 0.0 || k > 100.0) return std::nullopt;
  return k;
}

// The --bootstrap message spells this limit out in its text, so the two must change together; the
// --threads message is built from its constant.
constexpr int32_t MaxResamples = 1'000'000;
constexpr int32_t MaxThreads = 1024;

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

ParsedCommandLine failed(std::string message) {
  ParsedCommandLine parsed;
  parsed.action = ParsedCommandLine::Action::error;
  parsed.error = std::move(message);
  return parsed;
}

}  // namespace

ParsedCommandLine parseCommandLine(std::span<const std::string_view> args) {
  // This pass stops at "--", so "-- --help" names a data file. It does not tell options from their
  // values: "--names --help" shows the help too.
  for (const std::string_view arg : args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") return {ParsedCommandLine::Action::help, {}, {}};
    if (arg == "--version") return {ParsedCommandLine::Action::version, {}, {}};
  }

  SummaryOptions options;
  // The seed needs a flag of its own because "--seed 1" leaves the same value as the default.
  bool designGiven = false, seedGiven = false;
  std::vector<std::string_view> files;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" counts as a file name, and so does an empty argument, which is refused after the
    // loop. Files may stand before, between or after the options.
    if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    // The split is at the first "=", so a value may contain more of them: "--names=A=B" gives the
    // name "A=B".
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    // Checked before a value is fetched, so an unknown option at the end of the line is reported
    // as unknown, not as lacking a value. Keep this list in step with the chain below, whose last
    // branch treats whatever remains as --seed.
    const bool known = name == "--design" || name == "--elements" || name == "--names" || name == "--format" ||
                       name == "--coverage" || name == "--bootstrap" || name == "--seed" || name == "--threads";
    if (!known) return failed("unknown option " + quoted(name));
    std::string_view value;
    if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, so "--seed --threads 4" complains about
      // the seed '--threads'.
      value = args[++i];
    } else {
      return failed(std::string(name) + " needs a value");
    }

    if (name == "--design") {
      const auto design = parseDesign(value);
      if (!design) return failed("--design needs SITESxSAMPLESxANALYSES, each at least 1, not " + quoted(value));
      // The sizes are copied one by one to keep the element count: "--elements 5 --design 3x2x2"
      // still has 5 elements.
      options.design.sites = design->sites;
      options.design.samples = design->samples;
      options.design.analyses = design->analyses;
      designGiven = true;
    } else if (name == "--elements") {
      const auto n = wholeNumber<int32_t>(value);
      // Zero is refused because it stands for reading to the end of the file, the state when the
      // option is absent.
      if (!n || *n < 1) return failed("--elements needs a whole number of at least 1, not " + quoted(value));
      options.design.elements = *n;
    } else if (name == "--names") {
      auto names = parseNames(value);
      if (!names) return failed("--names needs names separated by commas, none of them empty, not " + quoted(value));
      options.names = std::move(*names);
    } else if (name == "--format") {
      if (value == "csv") options.format = OutputFormat::csv;
      else if (value == "json") options.format = OutputFormat::json;
      else if (value == "table") options.format = OutputFormat::table;
      else return failed("--format needs csv, json or table, not " + quoted(value));
    } else if (name == "--coverage") {
      const auto k = parseCoverage(value);
      if (!k) return failed("--coverage needs a number above 0 and at most 100, not " + quoted(value));
      options.coverage = *k;
    } else if (name == "--bootstrap") {
      const auto n = wholeNumber<int32_t>(value);
      if (!n || *n < 1 || *n > MaxResamples)
        return failed("--bootstrap needs a whole number from 1 to 1000000, not " + quoted(value));
      options.resamples = *n;
    } else if (name == "--threads") {
      const auto n = wholeNumber<int32_t>(value);
      if (!n || *n < 1 || *n > MaxThreads)
        return failed("--threads needs a whole number from 1 to " + std::to_string(MaxThreads) + ", not " +
                      quoted(value));
      options.threads = *n;
    } else {  // --seed
      const auto seed = wholeNumber<uint64_t>(value);
      if (!seed) return failed("--seed needs a whole number from 0 to 18446744073709551615, not " + quoted(value));
      options.seed = *seed;
      seedGiven = true;
    }
  }

  if (!designGiven) return failed("--design is required");
  // Tested after the loop so that --seed may come before --bootstrap. Zero resamples means the
  // option was absent, since it refuses 0 itself.
  if (seedGiven && options.resamples == 0) return failed("--seed needs --bootstrap");
  if (files.empty()) return failed("no data file given");
  if (files.size() > 1) return failed("only one data file may be given, not " + quoted(files[1]) + " as well");
  if (files.front().empty()) return failed("the data file name is empty");
  // With no element count given there is nothing to compare the names with yet, so that case
  // passes here.
  if (options.design.elements > 0 && options.names.size() > static_cast<size_t>(options.design.elements))
    return failed("--names gives " + std::to_string(options.names.size()) + " names for " +
                  std::to_string(options.design.elements) + " elements");
  options.dataFile = std::string(files.front());
  return {ParsedCommandLine::Action::run, std::move(options), {}};
}

// The defaults named in this text (csv, 2, 1, one thread per core) are written by hand and must
// follow the initial values in SummaryOptions.
std::string usageText() {
  return "Usage: nestanova-summary --design SITESxSAMPLESxANALYSES [options] DATAFILE\n"
         "\n"
         "Classical and robust nested analysis of variance of every element in\n"
         "DATAFILE, with the measurement uncertainty that sampling and analysis\n"
         "add, written to the standard output.\n"
         "\n"
         "Options:\n"
         "  --design SxRxA     sites, samples per site, analyses per sample (required)\n"
         "  --elements N       read N elements (default: read until the file ends)\n"
         "  --names A,B,...    element names, in file order\n"
         "  --format FORMAT    csv (default), json or table\n"
         "  --coverage K       coverage factor of U = K x measurement sigma (default 2)\n"
         "  --bootstrap N      95 % percentile intervals of the robust sigmas from N\n"
         "                     resamplings of the sites\n"
         "  --seed S           seed of the resampling (default 1)\n"
         "  --threads N        threads that analyse (default: one per core); the\n"
         "                     output is the same for any number\n"
         "  --help             show this text\n"
         "  --version          show the version\n"
         "\n"
         "Exit status: 0 done, 1 bad or unreadable data file, 2 bad command line.\n";
}

}  // namespace nestanova::summary
