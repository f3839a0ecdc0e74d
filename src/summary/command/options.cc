/*
 * Turns the command line into SummaryOptions and writes the --help text, both from one table of
 * options. An entry holds the function that checks and stores its value, together with the facts
 * that tell which other options it goes with. The parser looks for help and version first, then
 * takes the arguments from left to right and records each accepted option by its index in the
 * table. Combinations are checked only after that, so the order of the options does not matter to
 * them. The first complaint ends the parse and becomes the error of the result.
 */
#include "summary/command/options.h"

#include <algorithm>
#include <optional>

#include "summary/common/option_values.h"
#include "summary/common/whole_number.h"
#include "summary/output/output_file.h"
#include "summary/input/input_limits.h"

namespace nestanova::summary {
namespace {

// The complaint of --bootstrap spells this number out in its text, so the two have to change
// together; --threads builds its message from its constant.
constexpr int32_t MaxResamples = 1'000'000;
constexpr int32_t MaxThreads = 1024;

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

/// The complaint about an option's value, or nothing when it is right.
using Complaint = std::optional<std::string>;

/// The headings of --help, in their order.
enum class Group { design, input, uncertainty, output };
// Indexed by the value of Group, so the headings must stand in the order of the enumerators. An
// entry whose group has no heading here would not appear in --help.
constexpr std::string_view GroupHeadings[] = {"Design:", "Input:", "Uncertainty statement:", "Output and help:"};

enum class Kind {
  option,   ///< --name VALUE or --name=VALUE; --name alone when it has no value name
  help,     ///< shows --help and ends the run, wherever it stands before "--"
  version,  ///< likewise shows the version
};

/// One option of nestanova-summary: how it is written, what it does to the
/// options, how it fits with the others and what --help says of it.
struct OptionEntry {
  // Compared as a whole, dashes included, so an abbreviated option is unknown.
  std::string_view name;       ///< "--design"
  Kind kind;
  /// Takes the value (empty for an option without a value name) into the
  /// options; null for --help and --version.
  Complaint (*take)(std::string_view value, SummaryOptions& options);
  Group group;
  // It also steers the parser: with an empty name the option takes no value and the argument after
  // it is read on its own.
  std::string_view valueName;  ///< what --help calls the value: "SxRxA"; empty for a flag
  std::string_view help;       ///< what --help says of it; a line feed goes on below the first line
  // Looked up in the table by this text, so it must be spelled as the entry there; a name that no
  // entry has counts as not given, and the option would be refused every time.
  std::string_view needs = {};       ///< an option without which this one means nothing
  bool tablesOnly = false;           ///< for tables only: not with --input raw
  // The text is also put into the complaint about two layouts, after the words "is for".
  std::string_view rowLayout = {};   ///< the row layout it chooses: at most one option may choose one
  std::string_view shortName = {};   ///< "-h"
};

/// "site=Target,value=Result" -> those roles renamed; every role at most once.
std::optional<LongColumns> parseColumns(std::string_view text) {
  // Built afresh on each call, so a second --columns replaces the first as a whole instead of
  // adding roles to it.
  LongColumns columns;
  columns.given = true;
  while (true) {
    const size_t comma = text.find(',');
    // Without a further comma the length is npos, and substr takes all that is left as the last
    // pair.
    const std::string_view pair = text.substr(0, comma);
    const size_t eq = pair.find('=');
    // An empty text and a trailing comma both leave an empty pair, which has no "=" and fails
    // here. Only the first "=" divides, so "site=a=b" names the column "a=b".
    if (eq == std::string_view::npos || eq + 1 == pair.size()) return std::nullopt;
    const std::string_view role = pair.substr(0, eq);
    std::string* name = role == "element"    ? &columns.element
                        : role == "site"     ? &columns.site
                        : role == "sample"   ? &columns.sample
                        : role == "analysis" ? &columns.analysis
                        : role == "value"    ? &columns.value
                        : role == "unit"     ? &columns.unit
                        : role == "id"       ? &columns.id
                                             : nullptr;
    // A name already filled in means the role came twice. That works because an empty column name
    // has been refused above.
    if (name == nullptr || !name->empty()) return std::nullopt;
    *name = std::string(pair.substr(eq + 1));
    if (comma == std::string_view::npos) return columns;
    text = text.substr(comma + 1);
  }
}

// Names match exactly, so "CSV" is refused like any unknown word.
std::optional<OutputFormat> outputFormatNamed(std::string_view value) {
  if (value == "csv") return OutputFormat::csv;
  if (value == "json") return OutputFormat::json;
  if (value == "table") return OutputFormat::table;
  if (value == "html") return OutputFormat::html;
  if (value == "svg") return OutputFormat::svg;
  return std::nullopt;
}

std::optional<InputFormat> inputFormatNamed(std::string_view value) {
  if (value == "csv") return InputFormat::csv;
  if (value == "tsv") return InputFormat::tsv;
  if (value == "raw") return InputFormat::raw;
  return std::nullopt;
}

/// A percentage in (0, 100), or (0, 100] with `hundredAllowed`.
std::optional<double> percentage(std::string_view value, bool hundredAllowed) {
  const auto x = decimalNumber(value);
  // With 100, --fit-max passes true and accepts it, while --confidence passes false and refuses
  // it; 0 is refused for both.
  if (!x || *x <= 0.0 || *x > 100.0 || (*x == 100.0 && !hundredAllowed)) return std::nullopt;
  return x;
}

// The options, in the order --help lists them.
const OptionEntry Options[] = {
    // --- the design ---
    {"--design", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       const auto design = parseDesign(value);
       if (!design) return "--design needs SITESxSAMPLESxANALYSES, each at least 1, not " + quoted(value);
       o.design.sites = design->sites;
       o.design.samples = design->samples;
       o.design.analyses = design->analyses;
       // Set apart from the sizes so that tableConflict can tell whether --design was given, which
       // --input raw requires.
       o.designGiven = true;
       return std::nullopt;
     },
     Group::design, "SxRxA", "sites, samples per site, analyses per sample (raw data)"},
    {"--elements", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       const auto n = wholeNumber<int32_t>(value);
       if (!n || *n < 1) return "--elements needs a whole number of at least 1, not " + quoted(value);
       o.design.elements = *n;
       return std::nullopt;
     },
     Group::design, "N", "read N elements (default: until the file ends)"},
    {"--names", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       auto names = parseNames(value);
       if (!names) return "--names needs names separated by commas, none of them empty, not " + quoted(value);
       // How many names there may be is checked in commandLineConflict, since --elements can still
       // follow.
       o.names = std::move(*names);
       return std::nullopt;
     },
     Group::design, "A,B,...", "element names, in file order"},

    // --- tabular input: the format of the data file and how its cells are read ---
    {"--input", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       const auto format = inputFormatNamed(value);
       if (!format) return "--input needs csv, tsv or raw, not " + quoted(value);
       o.input = *format;
       return std::nullopt;
     },
     Group::input, "FORMAT", "csv, tsv or raw (default: by the file name and contents)"},
    {"--decimal-comma", Kind::option,
     [](std::string_view, SummaryOptions& o) -> Complaint {
       o.decimalComma = true;
       return std::nullopt;
     },
     Group::input, "", "numbers are written 3,14", {}, true},
    {"--thousands", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       const auto separator = parseThousands(value);
       if (!separator) return "--thousands needs ',', '.', space or none, not " + quoted(value);
       // Whether the separator goes with --decimal-comma is left to tableConflict, as either
       // option may come first.
       o.thousands = *separator;
       return std::nullopt;
     },
     Group::input, "SEP", "numbers group their thousands by SEP: ',' (8,311.5),\n'.' (8.311,5; the decimal is the comma), space, or\nnone (no number does: 8,311 is a decimal comma)", {}, true},
    {"--missing", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       // The parser of the tokens words its own complaint, which is handed on unchanged.
       // --detection-limit and --id-pattern work the same way.
       std::string error;
       auto tokens = MissingTokens::parse(value, error);
       if (!tokens) return error;
       o.missing = std::move(*tokens);
       return std::nullopt;
     },
     Group::input, "A,B,...", "the texts of a missing cell (default: NA, N/A, n/a,\n#N/A, -, null, NaN and the like)", {}, true},
    {"--below-limit", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       const auto how = belowLimitNamed(value);
       if (!how) return "--below-limit needs half, limit or drop, not " + quoted(value);
       o.belowLimit = *how;
       return std::nullopt;
     },
     Group::input, "HOW", "take <0.5 as half, limit or drop it (default: an error)", {}, true},
    {"--detection-limit", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       std::string error;
       auto limits = DetectionLimits::parse(value, error);
       if (!limits) return error;
       o.detectionLimits = std::move(*limits);
       return std::nullopt;
     },
     Group::input, "LIMITS", "the limit of ND, n.d. and BDL cells: one for every\nelement, or Cu=0.5,Zn=1", "--below-limit", true},
    {"--element-column", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       // An empty value gets this far when it is written as "--element-column=" or passed as an
       // empty argument.
       if (value.empty()) return std::string("--element-column needs a column name");
       o.elementColumn = std::string(value);
       return std::nullopt;
     },
     Group::input, "NAME", "one row per element and site; NAME is the element column", {}, true,
     "one row per site"},
    {"--columns", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       const auto columns = parseColumns(value);
       if (!columns)
         return "--columns needs ROLE=NAME pairs separated by commas, each of the roles element, site, sample, "
                "analysis, value, unit and id at most once, not " + quoted(value);
       o.columns = *columns;
       return std::nullopt;
     },
     Group::input, "ROLE=NAME",
     "one row per value; ROLE=NAME,... names the columns of the\nroles element, site, sample, analysis, value, unit and id", {},
     true, "one row per value"},
    {"--id-pattern", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       std::string error;
       auto pattern = IdPattern::parse(value, error);
       if (!pattern) return error;
       o.idPattern = std::move(*pattern);
       return std::nullopt;
     },
     Group::input, "PATTERN", "one row per value, its site, sample and analysis in\none ID column: {site}-D{sample}-A{analysis}", {}, true},
    {"--sheet", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       if (value.empty()) return std::string("--sheet needs the name of a workbook's sheet");
       o.sheet = std::string(value);
       return std::nullopt;
     },
     Group::input, "NAME", "sheet of a workbook (default: its first visible sheet)"},
    {"--max-input", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       const auto size = parseByteSize(value);
       if (!size) return "--max-input needs a size in bytes, or with K, M, G or T after it (such as 2G), not " + quoted(value);
       o.maxInput = *size;
       return std::nullopt;
     },
     Group::input, "SIZE", "read at most SIZE bytes of the data file (default 1G)"},

    // --- the uncertainty statement: coverage from the degrees of freedom,
    // --- confidence, log scale, down-weighted values, fitness for purpose, resampling;
    // --- first the arithmetic of the reading and the analyses
    {"--arithmetic", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       if (value != "double" && value != "single") return "--arithmetic needs double or single, not " + quoted(value);
       // Any word but the two has been refused above, so false here means double.
       o.singleArithmetic = value == "single";
       return std::nullopt;
     },
     Group::uncertainty, "A",
     "double (default), or single: nestanova's reading and its\nsingle-precision analyses, the figures of results.lis"},
    {"--coverage", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       const auto k = parseCoverage(value);
       // The letter t passes without being a number, and an empty k then stands for it: "3" stores
       // 3 and clears coverageFromFreedom, "t" sets the flag and leaves the stored factor alone.
       // Both ways write the flag, so the last --coverage given decides.
       if (value != "t" && !k) return "--coverage needs 't' or a number above 0 and at most 100, not " + quoted(value);
       o.coverageFromFreedom = !k;
       if (k) o.coverage = *k;
       return std::nullopt;
     },
     Group::uncertainty, "K|t", "coverage factor of U (default 2); t: Student t factor"},
    {"--confidence", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       const auto p = percentage(value, false);
       if (!p) return "--confidence needs a percentage above 0 and below 100, not " + quoted(value);
       o.confidence = *p;
       return std::nullopt;
     },
     Group::uncertainty, "P", "percent confidence of t and the intervals (default 95)"},
    {"--log", Kind::option,
     [](std::string_view, SummaryOptions& o) -> Complaint {
       o.logScale = true;
       return std::nullopt;
     },
     Group::uncertainty, "", "analyse ln x; adds the uncertainty factors F_U"},
    {"--outliers", Kind::option,
     [](std::string_view, SummaryOptions& o) -> Complaint {
       o.outliers = true;
       return std::nullopt;
     },
     Group::uncertainty, "", "list the down-weighted values in the table"},
    {"--outliers-beyond", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       const auto z = decimalNumber(value);
       // Zero is let through here, unlike with the percentages, because it means listing all the
       // values.
       if (!z || *z < 0.0 || *z > 1000.0)
         return "--outliers-beyond needs a number of robust sigmas from 0 to 1000, not " + quoted(value);
       o.outliersBeyond = *z;
       return std::nullopt;
     },
     Group::uncertainty, "Z", "list the down-weighted values beyond Z robust\nsigmas (default 2; 0 lists all)"},
    {"--fit-max", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       const auto p = percentage(value, true);
       if (!p) return "--fit-max needs a percentage above 0 and at most 100, not " + quoted(value);
       o.fitMax = *p;
       return std::nullopt;
     },
     Group::uncertainty, "P", "largest fit measurement share, in % (default 20)"},
    {"--target-u", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       const auto x = decimalNumber(value);
       // There is no upper bound: a target above 100 percent is accepted.
       if (!x || *x <= 0.0) return "--target-u needs a percentage above 0, not " + quoted(value);
       o.targetU = *x;
       return std::nullopt;
     },
     Group::uncertainty, "P", "target of U%; says which level to improve first"},
    {"--bootstrap", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       const auto n = wholeNumber<int32_t>(value);
       if (!n || *n < 1 || *n > MaxResamples)
         return "--bootstrap needs a whole number from 1 to 1000000, not " + quoted(value);
       o.resamples = *n;
       return std::nullopt;
     },
     Group::uncertainty, "N", "bootstrap intervals of the robust sigmas from N resamples"},
    {"--seed", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       const auto seed = wholeNumber<uint64_t>(value);
       if (!seed) return "--seed needs a whole number from 0 to 18446744073709551615, not " + quoted(value);
       o.seed = *seed;
       return std::nullopt;
     },
     Group::uncertainty, "S", "seed of the resampling (default 1)", "--bootstrap"},

    // --- the output, the HTML report and its charts, and the run itself ---
    {"--format", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       const auto format = outputFormatNamed(value);
       if (!format) return "--format needs csv, json, table, html or svg, not " + quoted(value);
       o.format = *format;
       return std::nullopt;
     },
     Group::output, "FORMAT",
     "csv (default), json, table, html (a report with charts)\nor svg (the duplicate chart of the element --element N)"},
    {"--unit", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       if (value.empty()) return std::string("--unit needs a unit such as ppm, not ''");
       o.unit = std::string(value);
       return std::nullopt;
     },
     Group::output, "UNIT", "unit of the values, for the charts' axes (html, svg)"},
    {"--element", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       if (value.empty()) return std::string("--element needs an element's name or number");
       // A name that is a whole number is taken as the number.
       const auto n = wholeNumber<int32_t>(value);
       // A whole number below 1 is refused and not tried as a name, so "0" is an error, "3" is the
       // third element and "Cu" is a name.
       if (n && *n < 1) return "--element needs a name or a whole number of at least 1, not " + quoted(value);
       if (n) o.chartElement = *n;
       else o.chartElementName = std::string(value);
       return std::nullopt;
     },
     Group::output, "E", "the element, by name or number, whose chart --format svg\nwrites"},
    {"--chart", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       if (value == "duplicates") o.chart = ChartKind::duplicates;
       else if (value == "differences") o.chart = ChartKind::differences;
       else return "--chart needs duplicates or differences, not " + quoted(value);
       return std::nullopt;
     },
     Group::output, "CHART", "the chart --format svg writes: duplicates (default)\nor differences", "--element"},
    {"--output", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       // An empty outputFile means that no file was asked for, so an empty value must not be
       // stored as if it were one.
       if (value.empty()) return std::string("--output needs a file name");
       o.outputFile = std::string(value);
       return std::nullopt;
     },
     Group::output, "FILE",
     "write to FILE, replaced only once the whole output is\nwritten (default: the standard output)", {}, false, {},
     "-o"},
    {"--threads", Kind::option,
     [](std::string_view value, SummaryOptions& o) -> Complaint {
       const auto n = wholeNumber<int32_t>(value);
       if (!n || *n < 1 || *n > MaxThreads)
         return "--threads needs a whole number from 1 to " + std::to_string(MaxThreads) + ", not " + quoted(value);
       o.threads = *n;
       return std::nullopt;
     },
     Group::output, "N", "threads that analyse (default: one per core); the\noutput is the same for any number"},
    {"--help", Kind::help, nullptr, Group::output, "", "show this text", {}, false, {}, "-h"},
    {"--version", Kind::version, nullptr, Group::output, "", "show the version"},
};

/// The option that `name` names, by its long or its short name, or null.
const OptionEntry* optionNamed(std::string_view name) {
  // An entry without a short name leaves that field empty, and the test keeps an empty field from
  // counting as a match.
  for (const OptionEntry& entry : Options)
    if (entry.name == name || (!entry.shortName.empty() && entry.shortName == name)) return &entry;
  return nullptr;
}

/// Which options of the table the command line gave, by their place in it.
using Given = std::vector<bool>;

bool isGiven(const Given& given, std::string_view name) {
  const OptionEntry* entry = optionNamed(name);
  // The distance from the start of the table is the entry's index, so the pointer has to come from
  // Options itself and given needs one flag for each entry.
  return entry != nullptr && given[static_cast<size_t>(entry - Options)];
}

/// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string_view>& names) {
  // With three names the second gets ", " before it and the third " and ", which makes "a, b and
  // c". A single name is both first and last; the test for the first comes first, so it stands
  // alone.
  std::string text;
  for (size_t i = 0; i < names.size(); ++i)
    text += std::string(i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + std::string(names[i]);
  return text;
}

/// The options given that fit neither the input nor each other, by what
/// the table says of them.
Complaint tableConflict(const SummaryOptions& options, const Given& given) {
  // The complaint lists every option meant for tables, not just those given, and an entry newly
  // marked tablesOnly joins it without further work.
  std::vector<std::string_view> tablesOnly;
  for (const OptionEntry& entry : Options)
    if (entry.tablesOnly) tablesOnly.push_back(entry.name);
  // Only an --input raw on the command line counts here. When the format is left to the file's
  // name and contents, it is not yet known, as nothing has been read.
  if (options.input == InputFormat::raw &&
      std::any_of(tablesOnly.begin(), tablesOnly.end(), [&](std::string_view n) { return isGiven(given, n); }))
    return listed(tablesOnly) + " are for tables, not --input raw";

  // Collected in table order, so the message does not depend on how the user ordered the options.
  // Giving one layout option twice still counts once, because given holds a flag and not a number.
  std::vector<const OptionEntry*> layouts;
  for (const OptionEntry& entry : Options)
    if (!entry.rowLayout.empty() && isGiven(given, entry.name)) layouts.push_back(&entry);
  // Two are enough for the message: "--element-column is for one row per site, --columns for one
  // row per value: give one of them".
  if (layouts.size() > 1)
    return std::string(layouts[0]->name) + " is for " + std::string(layouts[0]->rowLayout) + ", " +
           std::string(layouts[1]->name) + " for " + std::string(layouts[1]->rowLayout) + ": give one of them";
  if (!options.designGiven && options.input == InputFormat::raw) return std::string(DesignRequired);
  if (auto clash = styleConflict(NumberStyle{options.thousands, options.decimalComma, false})) return clash;
  // The need runs one way: --seed without --bootstrap is refused, while --bootstrap without --seed
  // keeps the default seed.
  for (const OptionEntry& entry : Options)
    if (!entry.needs.empty() && isGiven(given, entry.name) && !isGiven(given, entry.needs))
      return std::string(entry.name) + " needs " + std::string(entry.needs);
  return std::nullopt;
}

/// The complaint about the whole command line once every option is taken:
/// options that do not fit together, and not exactly one data file.
Complaint commandLineConflict(const SummaryOptions& options, const Given& given,
                              const std::vector<std::string_view>& files) {
  // The order of these tests decides which complaint is shown when several apply, and the later
  // ones rely on the earlier: files.front() may be read only after an empty list has been turned
  // away.
  if (auto conflict = tableConflict(options, given)) return conflict;
  if (files.empty()) return std::string("no data file given");
  if (files.size() > 1) return "only one data file may be given, not " + quoted(files[1]) + " as well";
  if (files.front().empty()) return std::string("the data file name is empty");
  // Without this test a finished report would take the place of the measurements it was made from.
  if (!options.outputFile.empty() && namesSameFile(options.outputFile, std::string(files.front())))
    return "--output " + quoted(options.outputFile) + " is the data file; the output may not replace its input";
  // Zero elements means that --elements was not given, and then the names cannot be counted
  // against anything yet. Fewer names than elements are let through.
  if (options.design.elements > 0 && options.names.size() > static_cast<size_t>(options.design.elements))
    return "--names gives " + std::to_string(options.names.size()) + " names for " +
           std::to_string(options.design.elements) + " elements";
  // One chart needs its element, and only the svg format draws one alone.
  const bool chart = options.chartElement > 0 || !options.chartElementName.empty();
  // The two tests make the pair hold both ways: svg without an element and an element without svg
  // are both errors.
  if (options.format == OutputFormat::svg && !chart) return std::string("--format svg needs --element N");
  if (options.format != OutputFormat::svg && chart) return std::string("--element needs --format svg");
  // Only a number can be compared here, and only with a given --elements; 5 with "--elements 4" is
  // refused, while a name has to wait for the data file.
  if (options.design.elements > 0 && options.chartElement > options.design.elements)
    return "--element " + std::to_string(options.chartElement) + " is beyond the " +
           std::to_string(options.design.elements) + " elements";
  return std::nullopt;
}

// Starts from a fresh result, so options taken before the error do not reach the caller.
ParsedCommandLine failed(std::string message) {
  ParsedCommandLine parsed;
  parsed.action = ParsedCommandLine::Action::error;
  parsed.error = std::move(message);
  return parsed;
}

}  // namespace

// Reads the arguments twice: once for help and version, then for everything else. The result has
// the action run only when each value was accepted, the options fit together and there is exactly
// one data file.
ParsedCommandLine parseCommandLine(std::span<const std::string_view> args) {
  // --help and --version win over everything before "--", errors included.
  for (const std::string_view arg : args) {
    // After "--" an argument is a file name, so "-- --help" asks for a data file called "--help".
    if (arg == "--") break;
    for (const OptionEntry& entry : Options) {
      // This pass does not know which arguments are values, so "--output --help" shows the help
      // instead of naming a file.
      if (arg != entry.name && (entry.shortName.empty() || arg != entry.shortName)) continue;
      if (entry.kind == Kind::help) return {ParsedCommandLine::Action::help, {}, {}};
      if (entry.kind == Kind::version) return {ParsedCommandLine::Action::version, {}, {}};
    }
  }

  SummaryOptions options;
  Given given(std::size(Options), false);
  std::vector<std::string_view> files;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" is kept as a data file name and not taken for an option. An empty argument lands
    // here too and is refused later by commandLineConflict.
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
    // Only the long form can carry its value after "=", so "-o=x" is looked up whole and is
    // unknown. The first "=" divides: "--columns=site=Target" gives the value "site=Target".
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    // --help and --version were taken above; written with a value they are no option.
    const OptionEntry* entry = optionNamed(name);
    if (entry == nullptr || entry->take == nullptr) return failed("unknown option " + quoted(name));
    std::string_view value;
    // A flag leaves the next argument alone, so in "--log data.csv" the second word is the data
    // file; "--log=yes" is an error.
    if (entry->valueName.empty()) {
      if (inlineValue) return failed(std::string(name) + " takes no value");
    } else if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, and the index moves past it.
      // "--target-u -5" thus reaches the option's own check as "-5", and a "--" in this place is a
      // value that does not end the options.
      value = args[++i];
    } else {
      return failed(std::string(name) + " needs a value");
    }
    if (auto complaint = entry->take(value, options)) return failed(std::move(*complaint));
    // Marked only once the value is accepted. A repeated option runs its function again, so for a
    // simple value the last one stands.
    given[static_cast<size_t>(entry - Options)] = true;
  }
  if (auto conflict = commandLineConflict(options, given, files)) return failed(std::move(*conflict));
  // The check above has made sure that there is exactly one file name and that it is not empty.
  options.dataFile = std::string(files.front());
  return {ParsedCommandLine::Action::run, std::move(options), {}};
}

// Lists the options straight from the table, so a new entry shows up without a change here. The
// usage lines and the closing paragraph on exit statuses are plain text and have to be kept in
// step by hand.
std::string usageText() {
  // The right column of the options' lines, and its continuation lines.
  constexpr size_t HelpColumn = 24;
  std::string text =
      "Usage: nestanova-summary [--design SITESxSAMPLESxANALYSES] [options] DATAFILE\n"
      "       nestanova-summary validate [--format table|csv|json|html] [DIR]\n"
      "\n"
      "Classical and robust nested analysis of variance of every element in\n"
      "DATAFILE, with the measurement uncertainty that sampling and analysis\n"
      "add, written to the standard output.\n";
  // Going through the whole table once for each heading puts an entry under its group wherever it
  // stands; within a group the table's order is kept.
  for (size_t group = 0; group < std::size(GroupHeadings); ++group) {
    text += "\n" + std::string(GroupHeadings[group]) + "\n";
    for (const OptionEntry& entry : Options) {
      if (static_cast<size_t>(entry.group) != group) continue;
      std::string line = "  ";
      if (!entry.shortName.empty()) line += std::string(entry.shortName) + ", ";
      line += std::string(entry.name);
      if (!entry.valueName.empty()) line += " " + std::string(entry.valueName);
      // Pads to column 24: "  --input FORMAT" has 16 characters and gets 8 spaces. "
      // --detection-limit LIMITS" already has 26, so a single space divides it from its help,
      // which then starts further right.
      line += std::string(line.size() < HelpColumn ? HelpColumn - line.size() : 1, ' ');
      // A line feed in the help text is followed by 24 spaces, so the continuation lines up with
      // the help column even below an option that was too long for it.
      for (const char c : entry.help) line += c == '\n' ? "\n" + std::string(HelpColumn, ' ') : std::string(1, c);
      text += line + "\n";
    }
  }
  return text +
         "\n"
         "An option takes its value as --name value or --name=value; -- ends the\n"
         "options. Exit status: 0 done, 1 bad or unreadable data file, 2 bad\n"
         "command line, 3 the output could not be written (a full disk, a size\n"
         "limit, a closed output); the file of --output is then left as it was.\n";
}

}  // namespace nestanova::summary
