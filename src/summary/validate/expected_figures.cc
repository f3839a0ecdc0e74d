/*
 * Turns the text of one expected file into an ExpectedFigures or a single complaint, and writes
 * reading settings back out as one line of text. A parse goes down the text once: a row is either
 * a KEY: VALUE that fills in the result or a figure, and the first row that breaks a rule ends it.
 * Figures are checked against the settings and element read so far, so the order of lines matters.
 * What the text as a whole must contain is checked after the last row.
 */
#include "summary/validate/expected_figures.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>
#include <tuple>
#include <utility>

#include "summary/common/number_text.h"
#include "summary/common/option_values.h"
#include "summary/common/whole_number.h"

namespace nestanova::summary {
namespace {

// The carriage return counts as blank, so a text with CRLF line ends parses like one with LF. A
// text of blanks only must return early, as substr would throw on npos.
std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

/// The next blank-separated word of `text`, which loses it.
std::string_view nextWord(std::string_view& text) {
  text = trimmed(text);
  const size_t end = std::min(text.find_first_of(" \t"), text.size());
  const std::string_view word = text.substr(0, end);
  text = trimmed(text.substr(end));
  return word;
}

/// How many significant digits a published figure shows: 565.39868 -> 8,
/// 0.0012 -> 2, 12577113. -> 8, 4.50 -> 3.
int significantShown(const Decimal& d) { return d.digits.empty() ? d.decimals : d.exponent + d.decimals; }

std::optional<bool> yesNo(std::string_view value) {
  if (value == "yes") return true;
  if (value == "no") return false;
  return std::nullopt;
}

/// The figure an expected figure names: an id of the table of figures, or
/// the CSV column of an interval's end ("sigma_geochem_low").
std::pair<const Figure*, IntervalEnd> figureNamed(std::string_view name) {
  // An interval has two ends and so no single value: its bare id is passed over here, and
  // readFigure answers it with a hint to name the ends.
  if (const Figure* figure = figureById(name); figure != nullptr && figure->unit != FigureUnit::range)
    return {figure, IntervalEnd::none};
  for (const auto& [suffix, end] : {std::pair{std::string_view("_low"), IntervalEnd::low},
                                    std::pair{std::string_view("_high"), IntervalEnd::high}}) {
    if (!name.ends_with(suffix)) continue;
    // The stem is matched against the CSV column, not the id: sigma_geochem_low leaves
    // sigma_geochem, which must be the csv of an interval.
    const std::string_view stem = name.substr(0, name.size() - suffix.size());
    for (const Figure& figure : figureTable())
      if (figure.unit == FigureUnit::range && figure.csv == stem) return {&figure, end};
  }
  return {nullptr, IntervalEnd::none};
}

// Reads one text, row by row. The line count, the current element and the keys seen carry over
// between rows and are not reset, so a Parser serves for one run only.
class Parser {
 public:
  ParsedExpectedFigures run(std::string_view text) {
    ExpectedFigures figures;
    while (!text.empty()) {
      // Counted before blank and comment lines are skipped, so that a complaint gives the line
      // number an editor shows.
      ++line_;
      const size_t end = std::min(text.find('\n'), text.size());
      const std::string_view row = trimmed(text.substr(0, end));
      // The last line may lack its line end; then end + 1 lies past the text, and remove_prefix
      // beyond the size is undefined.
      text.remove_prefix(std::min(end + 1, text.size()));
      if (row.empty() || row.front() == '#') continue;
      if (!readRow(row, figures)) return {std::nullopt, std::to_string(line_) + ": " + error_};
    }
    // Keys may come in any order, so what is missing is known only here, and these complaints
    // carry no line number.
    if (figures.title.empty()) return {std::nullopt, "no title: line"};
    // The kind starts out as published, so only the flag can tell a missing line from a kind:
    // published.
    if (!kindGiven_) return {std::nullopt, "no kind: line (published or reference)"};
    if (figures.sources.empty()) return {std::nullopt, "no source: line"};
    if (figures.kind == SetKind::reference && figures.how.empty())
      return {std::nullopt, "a reference set needs a how: line that says how its figures were worked out"};
    if (figures.figures.empty()) return {std::nullopt, "no figures"};
    return {std::move(figures), {}};
  }

 private:
  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  bool readRow(std::string_view row, ExpectedFigures& figures) {
    std::string_view rest = row;
    const std::string_view first = nextWord(rest);
    // Figures are picked out before the search for a colon, since the reason after "agrees to N
    // digits:" brings a colon of its own.
    if (first == "classical" || first == "robust") return readFigure(first == "robust", rest, figures);
    const size_t colon = row.find(':');
    if (colon == std::string_view::npos) return fail("neither 'KEY: VALUE' nor a figure: '" + std::string(row) + "'");
    const std::string_view key = trimmed(row.substr(0, colon));
    const std::string_view value = trimmed(row.substr(colon + 1));
    if (value.empty()) return fail(std::string(key) + ": needs a value");
    // source and how return before the check for repeats, as each of their lines adds an entry.
    if (key == "source") {
      figures.sources.emplace_back(value);
      return true;
    }
    if (key == "how") {
      figures.how.emplace_back(value);
      return true;
    }
    // element may recur because it marks where the figures of another element begin; for the other
    // keys a second line would silently replace the first.
    if (key != "element" && !seen_.emplace(key).second) return fail("a second " + std::string(key) + ": line");
    const std::string quotedValue = "'" + std::string(value) + "'";
    ReadingSettings& settings = figures.settings;
    if (key == "title") {
      figures.title = value;
    } else if (key == "kind") {
      if (value == "published") figures.kind = SetKind::published;
      else if (value == "reference") figures.kind = SetKind::reference;
      else if (value == "regression") figures.kind = SetKind::regression;
      else return fail("kind: needs published, reference or regression, not " + quotedValue);
      kindGiven_ = true;
    } else if (key == "data") {
      // A name with a slash of either kind, or one of the two dot names, would point to another
      // folder or to no file.
      if (value.find_first_of("/\\") != std::string_view::npos || value == "." || value == "..")
        return fail("data: needs the name of a file in the same folder, not " + quotedValue);
      figures.dataFile = value;
    } else if (key == "design") {
      const auto design = parseDesign(value);
      if (!design) return fail("design: needs SITESxSAMPLESxANALYSES, each at least 1, not " + quotedValue);
      figures.design = design;
    } else if (key == "names") {
      auto names = parseNames(value);
      if (!names) return fail("names: needs names separated by commas, none of them empty");
      figures.names = std::move(*names);
    } else if (key == "decimal-comma" || key == "log") {
      const auto yes = yesNo(value);
      if (!yes) return fail(std::string(key) + ": needs yes or no, not " + quotedValue);
      (key == "log" ? settings.logScale : settings.decimalComma) = *yes;
    } else if (key == "thousands") {
      const auto separator = parseThousands(value);
      if (!separator) return fail("thousands: needs ',', '.', space or none, not " + quotedValue);
      settings.thousands = *separator;
      // The text is kept beside the parsed value because settingsText quotes it as written.
      settings.thousandsText = value;
    } else if (key == "missing") {
      std::string error;
      auto tokens = MissingTokens::parse(value, error);
      if (!tokens) return fail("missing: " + error);
      settings.missing = std::move(*tokens);
      settings.missingText = value;
    } else if (key == "detection-limit") {
      std::string error;
      auto limits = DetectionLimits::parse(value, error);
      if (!limits) return fail("detection-limit: " + error);
      settings.detectionLimits = std::move(*limits);
      settings.detectionLimitText = value;
    } else if (key == "below-limit") {
      const auto how = belowLimitNamed(value);
      if (!how) return fail("below-limit: needs half, limit or drop, not " + quotedValue);
      settings.belowLimit = *how;
    } else if (key == "coverage") {
      const auto k = parseCoverage(value);
      if (value != "t" && !k) return fail("coverage: needs t or a number above 0 and at most 100, not " + quotedValue);
      // After the check above, a missing k can only mean t; coverage then keeps its default of 2.
      settings.coverageFromFreedom = !k;
      if (k) settings.coverage = *k;
    } else if (key == "confidence") {
      const auto p = decimalNumber(value);
      // Written as a negated range so that a NaN would be refused too, since comparisons with it
      // are false.
      if (!p || !(*p > 0.0 && *p < 100.0)) return fail("confidence: needs a percentage above 0 and below 100, not " + quotedValue);
      settings.confidence = *p;
    } else if (key == "bootstrap") {
      const auto n = countingNumber<int32_t>(value);
      // Zero is refused: a run without resampling leaves the line out, and resamples then stays 0.
      if (!n || *n > 1000000) return fail("bootstrap: needs a whole number from 1 to 1000000, not " + quotedValue);
      settings.resamples = *n;
    } else if (key == "seed") {
      const auto seed = wholeNumber<uint64_t>(value);
      if (!seed) return fail("seed: needs a whole number from 0 to 18446744073709551615, not " + quotedValue);
      settings.seed = *seed;
    } else if (key == "arithmetic") {
      if (value != "single" && value != "double") return fail("arithmetic: needs single or double, not " + quotedValue);
      settings.singleArithmetic = value == "single";
    } else if (key == "element") {
      const auto element = countingNumber<int32_t>(value);
      if (!element) return fail("element: needs a whole number of at least 1, not " + quotedValue);
      element_ = *element;
    } else {
      return fail("unknown key '" + std::string(key) + "'");
    }
    return true;
  }

  bool readFigure(bool robust, std::string_view rest, ExpectedFigures& figures) {
    ExpectedFigure f;
    f.line = line_;
    f.element = element_;
    f.robust = robust;
    const std::string_view name = nextWord(rest);
    f.name = name;
    std::tie(f.figure, f.end) = figureNamed(name);
    if (f.figure == nullptr) {
      if (const Figure* interval = figureById(name); interval != nullptr)
        return fail(std::string(name) + " is an interval: name its ends, " + std::string(interval->csv) + "_low and " +
                    std::string(interval->csv) + "_high");
      return fail("unknown figure '" + std::string(name) + "'");
    }
    const FigureUnit unit = f.figure->unit;
    // range is among the units let through because only a named end of an interval gets this far.
    if (unit != FigureUnit::ofValues && unit != FigureUnit::percent && unit != FigureUnit::pure &&
        unit != FigureUnit::count && unit != FigureUnit::range)
      return fail(std::string(name) + " is no number that could be published");
    // Looks at the settings read so far: a log: yes further down does not count, hence "above it"
    // in the message. The bootstrap test below works the same way.
    if (f.figure->exists == FigureExists::withLogScale && !figures.settings.logScale)
      return fail(std::string(name) + " exists only with log: yes (above it)");
    if (f.figure->exists == FigureExists::withBootstrap &&
        (figures.settings.resamples == 0 || figures.settings.singleArithmetic))
      return fail(std::string(name) + " exists only with bootstrap: N (above it), in double arithmetic");
    // For a figure of one method, the two sides say whether that method and the row's are robust.
    // ss_geochem on a robust row gives false against true and is refused.
    if (f.figure->methods != FigureMethods::both && (f.figure->methods == FigureMethods::robust) != robust)
      return fail(std::string(name) + " is published for the " +
                  (f.figure->methods == FigureMethods::robust ? "robust" : "classical") + " method only");
    f.text = nextWord(rest);
    const auto published = parsePublished(f.text);
    if (!published) return fail(std::string(name) + ": '" + f.text + "' is not a decimal number");
    f.published = *published;
    // Without more words the agreement keeps its default, and the figure is compared at its
    // published decimals.
    if (!rest.empty() && !readAgreement(rest, f)) return false;
    figures.figures.push_back(std::move(f));
    return true;
  }

  /// "agrees to N digits: REASON"
  bool readAgreement(std::string_view rest, ExpectedFigure& f) {
    // The three words come off in this order, as each declarator is complete before the next
    // begins; rest is then left at "digits: REASON".
    const std::string_view agrees = nextWord(rest), to = nextWord(rest), count = nextWord(rest);
    const size_t colon = rest.find(':');
    const std::string_view digits = trimmed(rest.substr(0, colon));
    const std::string_view reason = colon == std::string_view::npos ? std::string_view{} : trimmed(rest.substr(colon + 1));
    const auto n = countingNumber<int32_t>(count);
    if (agrees != "agrees" || to != "to" || !n || digits != "digits" || colon == std::string_view::npos)
      return fail("after the figure only 'agrees to N digits: REASON' may follow");
    if (reason.empty()) return fail("agrees to " + std::string(count) + " digits: needs its reason");
    // The agreement must be looser than the figure itself. 565.39868 shows 3 + 5 = 8 digits, so 7
    // is the most that N may be.
    if (*n >= significantShown(f.published))
      return fail("agrees to " + std::string(count) + " digits: " + f.text + " shows only " +
                  std::to_string(significantShown(f.published)));
    f.agreement = {*n, std::string(reason)};
    return true;
  }

  int line_ = 0;
  int32_t element_ = 1;
  bool kindGiven_ = false;
  std::set<std::string, std::less<>> seen_;
  std::string error_;
};

}  // namespace

ParsedExpectedFigures parseExpectedFigures(std::string_view text) { return Parser().run(text); }

const char* setKindName(SetKind kind) {
  switch (kind) {
    case SetKind::published: return "published";
    case SetKind::reference: return "reference";
    case SetKind::regression: return "regression";
  }
  return "";
}

// Adds the parts in a fixed order, so equal settings read alike. The coverage and the arithmetic
// are stated in any case: untouched settings give "k = 2, arithmetic double".
std::string settingsText(const ReadingSettings& s) {
  std::string text;
  const auto add = [&](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
  if (s.decimalComma) add("decimal comma");
  if (!s.thousandsText.empty()) add("thousands '" + s.thousandsText + "'");
  if (!s.missingText.empty()) add("missing '" + s.missingText + "'");
  if (s.belowLimit != BelowLimit::error)
    add(std::string("below limit: ") +
        (s.belowLimit == BelowLimit::half ? "half" : s.belowLimit == BelowLimit::limit ? "limit" : "drop"));
  if (!s.detectionLimitText.empty()) add("detection limit " + s.detectionLimitText);
  if (s.logScale) add("log scale");
  add("k = " + (s.coverageFromFreedom ? "t" : shortest(s.coverage)));
  // When k comes from t, the confidence is stated even at its default of 95, because k then
  // depends on it.
  if (s.coverageFromFreedom || s.confidence != 95.0) add("confidence " + shortest(s.confidence) + " %");
  if (s.resamples > 0) add("bootstrap " + std::to_string(s.resamples) + " (seed " + std::to_string(s.seed) + ")");
  add(std::string("arithmetic ") + (s.singleArithmetic ? "single" : "double"));
  return text;
}

}  // namespace nestanova::summary
