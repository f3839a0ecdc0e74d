#include "summary/validate/expected_figures.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "summary/common/option_values.h"
#include "summary/common/whole_number.h"

namespace nestanova::summary {
namespace {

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

class Parser {
 public:
  ParsedExpectedFigures run(std::string_view text) {
    ExpectedFigures figures;
    while (!text.empty()) {
      ++line_;
      const size_t end = std::min(text.find('\n'), text.size());
      const std::string_view row = trimmed(text.substr(0, end));
      text.remove_prefix(std::min(end + 1, text.size()));
      if (row.empty() || row.front() == '#') continue;
      if (!readRow(row, figures)) return {std::nullopt, std::to_string(line_) + ": " + error_};
    }
    if (figures.title.empty()) return {std::nullopt, "no title: line"};
    if (figures.sources.empty()) return {std::nullopt, "no source: line"};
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
    if (first == "classical" || first == "robust") return readFigure(first == "robust", rest, figures);
    const size_t colon = row.find(':');
    if (colon == std::string_view::npos) return fail("neither 'KEY: VALUE' nor a figure: '" + std::string(row) + "'");
    const std::string_view key = trimmed(row.substr(0, colon));
    const std::string_view value = trimmed(row.substr(colon + 1));
    if (value.empty()) return fail(std::string(key) + ": needs a value");
    if (key == "title") {
      if (!figures.title.empty()) return fail("a second title");
      figures.title = value;
    } else if (key == "source") {
      figures.sources.emplace_back(value);
    } else if (key == "design") {
      const auto design = parseDesign(value);
      if (!design) return fail("design: needs SITESxSAMPLESxANALYSES, each at least 1, not '" + std::string(value) + "'");
      figures.design = design;
    } else if (key == "names") {
      auto names = parseNames(value);
      if (!names) return fail("names: needs names separated by commas, none of them empty");
      figures.names = std::move(*names);
    } else if (key == "coverage") {
      const auto k = parseCoverage(value);
      if (!k) return fail("coverage: needs a number above 0 and at most 100, not '" + std::string(value) + "'");
      figures.coverage = *k;
    } else if (key == "arithmetic") {
      if (value != "single" && value != "double")
        return fail("arithmetic: needs single or double, not '" + std::string(value) + "'");
      figures.singleArithmetic = value == "single";
    } else if (key == "element") {
      const auto element = countingNumber<int32_t>(value);
      if (!element) return fail("element: needs a whole number of at least 1, not '" + std::string(value) + "'");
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
    f.figure = figureById(name);
    if (f.figure == nullptr) return fail("unknown figure '" + std::string(name) + "'");
    const FigureUnit unit = f.figure->unit;
    if (unit != FigureUnit::ofValues && unit != FigureUnit::percent && unit != FigureUnit::pure)
      return fail(std::string(name) + " is no number that could be published");
    if (f.figure->methods != FigureMethods::both && (f.figure->methods == FigureMethods::robust) != robust)
      return fail(std::string(name) + " is published for the " +
                  (f.figure->methods == FigureMethods::robust ? "robust" : "classical") + " method only");
    f.text = nextWord(rest);
    const auto published = parsePublished(f.text);
    if (!published) return fail(std::string(name) + ": '" + f.text + "' is not a decimal number");
    f.published = *published;
    if (!rest.empty() && !readAgreement(rest, f)) return false;
    figures.figures.push_back(std::move(f));
    return true;
  }

  /// "agrees to N digits: REASON"
  bool readAgreement(std::string_view rest, ExpectedFigure& f) {
    const std::string_view agrees = nextWord(rest), to = nextWord(rest), count = nextWord(rest);
    const size_t colon = rest.find(':');
    const std::string_view digits = trimmed(rest.substr(0, colon));
    const std::string_view reason = colon == std::string_view::npos ? std::string_view{} : trimmed(rest.substr(colon + 1));
    const auto n = countingNumber<int32_t>(count);
    if (agrees != "agrees" || to != "to" || !n || digits != "digits" || colon == std::string_view::npos)
      return fail("after the figure only 'agrees to N digits: REASON' may follow");
    if (reason.empty()) return fail("agrees to " + std::string(count) + " digits: needs its reason");
    if (*n >= significantShown(f.published))
      return fail("agrees to " + std::string(count) + " digits: " + f.text + " shows only " +
                  std::to_string(significantShown(f.published)));
    f.agreement = {*n, std::string(reason)};
    return true;
  }

  int line_ = 0;
  int32_t element_ = 1;
  std::string error_;
};

}  // namespace

ParsedExpectedFigures parseExpectedFigures(std::string_view text) { return Parser().run(text); }

}  // namespace nestanova::summary
