#include "summary/command/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "summary/common/option_values.h"
#include "summary/common/whole_number.h"

namespace nestanova::summary {

namespace {

constexpr int32_t MaxResamples = 1'000'000;
constexpr int32_t MaxThreads = 1024;

std::string quoted(std::string_view text);

// --- the uncertainty statement: coverage from the degrees of freedom,
// confidence, log scale, down-weighted values and fitness for purpose ---

constexpr std::string_view UncertaintyFlags[] = {"--log", "--outliers"};
constexpr std::string_view UncertaintyOptions[] = {"--coverage", "--confidence", "--fit-max", "--target-u"};

template <size_t N>
bool isOneOf(std::string_view name, const std::string_view (&names)[N]) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool isUncertaintyOption(std::string_view name) {
  return isOneOf(name, UncertaintyFlags) || isOneOf(name, UncertaintyOptions);
}

/// Takes one option of the uncertainty statement (a flag has an empty
/// value); the complaint when its value is wrong.
std::optional<std::string> uncertaintyOption(std::string_view name, std::string_view value, SummaryOptions& options) {
  const auto x = decimalNumber(value);
  if (name == "--log") {
    options.logScale = true;
  } else if (name == "--outliers") {
    options.outliers = true;
  } else if (name == "--coverage") {
    const auto k = parseCoverage(value);
    if (value != "t" && !k) return "--coverage needs 't' or a number above 0 and at most 100, not " + quoted(value);
    options.coverageFromFreedom = !k;
    if (k) options.coverage = *k;
  } else if (name == "--confidence") {
    if (!x || *x <= 0.0 || *x >= 100.0)
      return "--confidence needs a percentage above 0 and below 100, not " + quoted(value);
    options.confidence = *x;
  } else if (name == "--fit-max") {
    if (!x || *x <= 0.0 || *x > 100.0) return "--fit-max needs a percentage above 0 and at most 100, not " + quoted(value);
    options.fitMax = *x;
  } else {  // --target-u
    if (!x || *x <= 0.0) return "--target-u needs a percentage above 0, not " + quoted(value);
    options.targetU = *x;
  }
  return std::nullopt;
}

// --- tabular input: the format of the data file and how its cells are read ---

bool isInputOption(std::string_view name) {
  return name == "--input" || name == "--decimal-comma" || name == "--below-limit" || name == "--element-column" ||
         name == "--columns";
}
bool takesNoValue(std::string_view name) { return name == "--decimal-comma"; }

/// "site=Target,value=Result" -> those roles renamed; every role at most once.
std::optional<LongColumns> parseColumns(std::string_view text) {
  LongColumns columns;
  columns.given = true;
  while (true) {
    const size_t comma = text.find(',');
    const std::string_view pair = text.substr(0, comma);
    const size_t eq = pair.find('=');
    if (eq == std::string_view::npos || eq + 1 == pair.size()) return std::nullopt;
    const std::string_view role = pair.substr(0, eq);
    std::string* name = role == "element"    ? &columns.element
                        : role == "site"     ? &columns.site
                        : role == "sample"   ? &columns.sample
                        : role == "analysis" ? &columns.analysis
                        : role == "value"    ? &columns.value
                                             : nullptr;
    if (name == nullptr || !name->empty()) return std::nullopt;
    *name = std::string(pair.substr(eq + 1));
    if (comma == std::string_view::npos) return columns;
    text = text.substr(comma + 1);
  }
}

/// Takes one option of the tabular input; the complaint when its value is wrong.
std::optional<std::string> inputOption(std::string_view name, std::string_view value, SummaryOptions& options) {
  if (name == "--decimal-comma") {
    options.decimalComma = true;
  } else if (name == "--input") {
    if (value == "csv") options.input = InputFormat::csv;
    else if (value == "tsv") options.input = InputFormat::tsv;
    else if (value == "raw") options.input = InputFormat::raw;
    else return "--input needs csv, tsv or raw, not " + quoted(value);
  } else if (name == "--below-limit") {
    if (value == "half") options.belowLimit = BelowLimit::half;
    else if (value == "limit") options.belowLimit = BelowLimit::limit;
    else if (value == "drop") options.belowLimit = BelowLimit::drop;
    else return "--below-limit needs half, limit or drop, not " + quoted(value);
  } else if (name == "--element-column") {
    if (value.empty()) return std::string("--element-column needs a column name");
    options.elementColumn = std::string(value);
  } else {  // --columns
    const auto columns = parseColumns(value);
    if (!columns)
      return "--columns needs ROLE=NAME pairs separated by commas, each of the roles element, site, sample, "
             "analysis and value at most once, not " + quoted(value);
    options.columns = *columns;
  }
  return std::nullopt;
}

/// The options of the tabular input that do not fit together.
std::optional<std::string> inputOptionsConflict(const SummaryOptions& options) {
  if (options.input == InputFormat::raw &&
      (options.decimalComma || options.belowLimit != BelowLimit::error || !options.elementColumn.empty() ||
       options.columns.given))
    return std::string("--decimal-comma, --below-limit, --element-column and --columns are for tables, not --input raw");
  if (!options.elementColumn.empty() && options.columns.given)
    return std::string("--element-column is for one row per site, --columns for one row per value: give one of them");
  return std::nullopt;
}

// --- the HTML report and its charts: the unit of the values, and the element
// --- whose duplicate chart --format svg writes

bool isReportOption(std::string_view name) { return name == "--unit" || name == "--element"; }

/// Takes one option of the report; the complaint when its value is wrong.
std::optional<std::string> reportOption(std::string_view name, std::string_view value, SummaryOptions& options) {
  if (name == "--unit") {
    if (value.empty()) return std::string("--unit needs a unit such as ppm, not ''");
    options.unit = std::string(value);
  } else {  // --element
    const auto n = wholeNumber<int32_t>(value);
    if (!n || *n < 1) return "--element needs a whole number of at least 1, not " + quoted(value);
    options.chartElement = *n;
  }
  return std::nullopt;
}

/// One chart needs its element, and only the svg format draws one alone.
std::optional<std::string> reportOptionsConflict(const SummaryOptions& options) {
  if (options.format == OutputFormat::svg && options.chartElement == 0) return std::string("--format svg needs --element N");
  if (options.format != OutputFormat::svg && options.chartElement > 0) return std::string("--element needs --format svg");
  if (options.design.elements > 0 && options.chartElement > options.design.elements)
    return "--element " + std::to_string(options.chartElement) + " is beyond the " +
           std::to_string(options.design.elements) + " elements";
  return std::nullopt;
}

// --- the design, the output format and the resampling

/// Takes --design, --elements or --names; the complaint when its value is wrong.
std::optional<std::string> designOption(std::string_view name, std::string_view value, SummaryOptions& options) {
  if (name == "--design") {
    const auto design = parseDesign(value);
    if (!design) return "--design needs SITESxSAMPLESxANALYSES, each at least 1, not " + quoted(value);
    options.design.sites = design->sites;
    options.design.samples = design->samples;
    options.design.analyses = design->analyses;
    options.designGiven = true;
  } else if (name == "--elements") {
    const auto n = wholeNumber<int32_t>(value);
    if (!n || *n < 1) return "--elements needs a whole number of at least 1, not " + quoted(value);
    options.design.elements = *n;
  } else {  // --names
    auto names = parseNames(value);
    if (!names) return "--names needs names separated by commas, none of them empty, not " + quoted(value);
    options.names = std::move(*names);
  }
  return std::nullopt;
}

/// Takes --format; the complaint when its value is wrong.
std::optional<std::string> formatOption(std::string_view value, SummaryOptions& options) {
  if (value == "csv") options.format = OutputFormat::csv;
  else if (value == "json") options.format = OutputFormat::json;
  else if (value == "table") options.format = OutputFormat::table;
  else if (value == "html") options.format = OutputFormat::html;
  else if (value == "svg") options.format = OutputFormat::svg;
  else return "--format needs csv, json, table, html or svg, not " + quoted(value);
  return std::nullopt;
}

/// Takes --bootstrap, --threads or --seed (then `seedGiven`); the complaint
/// when its value is wrong.
std::optional<std::string> resamplingOption(std::string_view name, std::string_view value, SummaryOptions& options,
                                            bool& seedGiven) {
  if (name == "--bootstrap") {
    const auto n = wholeNumber<int32_t>(value);
    if (!n || *n < 1 || *n > MaxResamples) return "--bootstrap needs a whole number from 1 to 1000000, not " + quoted(value);
    options.resamples = *n;
  } else if (name == "--threads") {
    const auto n = wholeNumber<int32_t>(value);
    if (!n || *n < 1 || *n > MaxThreads)
      return "--threads needs a whole number from 1 to " + std::to_string(MaxThreads) + ", not " + quoted(value);
    options.threads = *n;
  } else {  // --seed
    const auto seed = wholeNumber<uint64_t>(value);
    if (!seed) return "--seed needs a whole number from 0 to 18446744073709551615, not " + quoted(value);
    options.seed = *seed;
    seedGiven = true;
  }
  return std::nullopt;
}

/// Whether `name` is an option of nestanova-summary.
bool isKnownOption(std::string_view name) {
  return isInputOption(name) || isUncertaintyOption(name) || isReportOption(name) || name == "--design" ||
         name == "--elements" || name == "--names" || name == "--format" || name == "--bootstrap" ||
         name == "--seed" || name == "--threads";
}

/// Takes the known option `name` with its `value`; the complaint when the
/// value is wrong.
std::optional<std::string> takeOption(std::string_view name, std::string_view value, SummaryOptions& options,
                                      bool& seedGiven) {
  if (isInputOption(name)) return inputOption(name, value, options);
  if (isUncertaintyOption(name)) return uncertaintyOption(name, value, options);
  if (isReportOption(name)) return reportOption(name, value, options);
  if (name == "--design" || name == "--elements" || name == "--names") return designOption(name, value, options);
  if (name == "--format") return formatOption(value, options);
  return resamplingOption(name, value, options, seedGiven);
}

/// The complaint about the whole command line once every option is taken:
/// options that do not fit together, and not exactly one data file.
std::optional<std::string> commandLineConflict(const SummaryOptions& options, bool seedGiven,
                                               const std::vector<std::string_view>& files) {
  if (auto conflict = inputOptionsConflict(options)) return conflict;
  if (!options.designGiven && options.input == InputFormat::raw) return std::string(DesignRequired);
  if (seedGiven && options.resamples == 0) return std::string("--seed needs --bootstrap");
  if (files.empty()) return std::string("no data file given");
  if (files.size() > 1) return "only one data file may be given, not " + quoted(files[1]) + " as well";
  if (files.front().empty()) return std::string("the data file name is empty");
  if (options.design.elements > 0 && options.names.size() > static_cast<size_t>(options.design.elements))
    return "--names gives " + std::to_string(options.names.size()) + " names for " +
           std::to_string(options.design.elements) + " elements";
  return reportOptionsConflict(options);
}

// ------------------------------------------------------------------------------

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

ParsedCommandLine failed(std::string message) {
  ParsedCommandLine parsed;
  parsed.action = ParsedCommandLine::Action::error;
  parsed.error = std::move(message);
  return parsed;
}

}  // namespace

ParsedCommandLine parseCommandLine(std::span<const std::string_view> args) {
  for (const std::string_view arg : args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") return {ParsedCommandLine::Action::help, {}, {}};
    if (arg == "--version") return {ParsedCommandLine::Action::version, {}, {}};
  }

  SummaryOptions options;
  bool seedGiven = false;
  std::vector<std::string_view> files;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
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
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    if (!isKnownOption(name)) return failed("unknown option " + quoted(name));
    std::string_view value;
    if (takesNoValue(name) || isOneOf(name, UncertaintyFlags)) {
      if (inlineValue) return failed(std::string(name) + " takes no value");
    } else if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return failed(std::string(name) + " needs a value");
    }
    if (auto complaint = takeOption(name, value, options, seedGiven)) return failed(std::move(*complaint));
  }
  if (auto conflict = commandLineConflict(options, seedGiven, files)) return failed(std::move(*conflict));
  options.dataFile = std::string(files.front());
  return {ParsedCommandLine::Action::run, std::move(options), {}};
}

std::string usageText() {
  return "Usage: nestanova-summary [--design SITESxSAMPLESxANALYSES] [options] DATAFILE\n"
         "       nestanova-summary validate [--format table|csv|json|html] [DIR]\n"
         "\n"
         "Classical and robust nested analysis of variance of every element in\n"
         "DATAFILE, with the measurement uncertainty that sampling and analysis\n"
         "add, written to the standard output.\n"
         "\n"
         "Design:\n"
         "  --design SxRxA        sites, samples per site, analyses per sample (raw data)\n"
         "  --elements N          read N elements (default: until the file ends)\n"
         "  --names A,B,...       element names, in file order\n"
         "\n"
         "Input:\n"
         "  --input FORMAT        csv, tsv or raw (default: by the file name and contents)\n"
         "  --decimal-comma       numbers are written 3,14\n"
         "  --below-limit HOW     take <0.5 as half, limit or drop it (default: an error)\n"
         "  --element-column NAME one row per element and site; NAME is the element column\n"
         "  --columns ROLE=NAME   one row per value; ROLE=NAME,... names the columns of the\n"
         "                        roles element, site, sample, analysis and value\n"
         "\n"
         "Uncertainty statement:\n"
         "  --coverage K|t        coverage factor of U (default 2); t: Student t factor\n"
         "  --confidence P        percent confidence of t and the intervals (default 95)\n"
         "  --log                 analyse ln x; adds the uncertainty factors F_U\n"
         "  --outliers            list the down-weighted values in the table\n"
         "  --fit-max P           largest fit measurement share, in % (default 20)\n"
         "  --target-u P          target of U%; says which level to improve first\n"
         "  --bootstrap N         95 % intervals of the robust sigmas from N resamples\n"
         "  --seed S              seed of the resampling (default 1)\n"
         "\n"
         "Output and help:\n"
         "  --format FORMAT       csv (default), json, table, html (a report with charts)\n"
         "                        or svg (the duplicate chart of the element --element N)\n"
         "  --unit UNIT           unit of the values, for the charts' axes (html, svg)\n"
         "  --element N           the element whose chart --format svg writes\n"
         "  --threads N           threads that analyse (default: one per core); the\n"
         "                        output is the same for any number\n"
         "  -h, --help            show this text\n"
         "  --version             show the version\n"
         "\n"
         "An option takes its value as --name value or --name=value; -- ends the\n"
         "options. Exit status: 0 done, 1 bad or unreadable data file, 2 bad\n"
         "command line.\n";
}

}  // namespace nestanova::summary
