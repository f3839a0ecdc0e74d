/*
 * Puts an element's results into words and rows for the outputs. statedByRobust picks the method,
 * and both elementVerdict and statementSentence follow it, so the verdict and the sentence speak
 * of the same figures. The verdict collects its checks in a fixed order, which the sentence relies
 * on when it reads them back by position. The rest pairs the classical and robust figures row by
 * row, and selects and names the down-weighted values.
 */
#include "summary/output/statement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "summary/common/number_text.h"

namespace nestanova::summary {
namespace {

/// `value` to three significant digits, trailing zeros kept as they are
/// significant: 13.0, 2.10, 0.0521, 124; scientific from 10^5 up.
std::string threeDigits(double value) {
  char text[48];
  // The # flag keeps trailing zeros but also leaves a bare point: 124 is printed as "124.", which
  // is trimmed below.
  std::snprintf(text, sizeof text, "%#.3g", value);
  std::string out = text;
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

/// A percentage of a check: three significant digits, or as many more as
/// it takes to tell it from the limit it is compared with.
///   2.1 beside 20 -> "2.10 %"    20.01 beside 20 -> "20.01 %"
std::string percentBeside(double value, double limit) {
  char text[48], other[48];
  // Both numbers gain digits together until their texts differ. 20.01 beside 20 reads "20.0" twice
  // at three digits, then "20.01" and "20.00" at four. Equal values stop at three, and 17 digits,
  // enough to tell any two doubles apart, bound the loop.
  for (int digits = 3;; ++digits) {
    std::snprintf(text, sizeof text, "%#.*g", digits, value);
    std::snprintf(other, sizeof other, "%#.*g", digits, limit);
    if (std::string_view(text) != other || value == limit || digits == 17) break;
  }
  std::string out = text;
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out + " %";
}

/// The share of sampling in the measurement variance, in percent; empty
/// without both sigmas or without any measurement variance.
std::optional<double> samplingPart(const MethodSummary& m) {
  if (!m.sigmaSampling || !m.sigmaAnalysis) return std::nullopt;
  // The cast widens before multiplying, so the square is formed in double.
  const double sampling = static_cast<double>(*m.sigmaSampling) * *m.sigmaSampling;
  const double analysis = static_cast<double>(*m.sigmaAnalysis) * *m.sigmaAnalysis;
  // Written as a negation so that a NaN sum also gives an empty result. With sigmas 3 and 4 the
  // share is 100 * 9 / 25 = 36 %.
  if (!(sampling + analysis > 0.0)) return std::nullopt;
  return 100.0 * sampling / (sampling + analysis);
}

// The fallback number keeps a sentence about an unnamed element from starting with a bare colon.
std::string elementName(const ElementReport& element) {
  return element.name.empty() ? "element " + std::to_string(element.element) : element.name;
}

/// "k = 2" with a given K; "k = 2.31, Student t for ν = 8.00 at 95 %".
std::string coverageText(const SummaryReport& report, const MethodSummary& m) {
  // A coverage factor given by the user is printed as it stands; otherwise it is the method's own,
  // with a dash when that is empty.
  if (!report.coverageFromFreedom) return "k = " + shortest(report.coverage);
  std::string text = "k = " + (m.coverage ? threeDigits(*m.coverage) : std::string("-"));
  text += ", Student t";
  if (m.freedom) text += " for ν = " + threeDigits(*m.freedom);
  return text + " at " + shortest(report.confidence) + " %";
}

/// "12 duplicated sites" for the duplicate design, "8 sites of 3 samples
/// × 2 analyses" for any other.
std::string sitesText(const SummaryReport& report, const ElementReport& element) {
  const size_t n = element.sites.size();
  const std::string sites = std::to_string(n) + (n == 1 ? " site" : " sites");
  if (report.design.samples == 2 && report.design.analyses == 2)
    return std::to_string(n) + (n == 1 ? " duplicated site" : " duplicated sites");
  return sites + " of " + std::to_string(report.design.samples) + " samples × " +
         std::to_string(report.design.analyses) + " analyses";
}

}  // namespace

std::vector<FigureRow> figureRows(const SummaryReport& report, const ElementReport& element) {
  std::vector<FigureRow> rows;
  const FigureSource classical{report, element, false}, robust{report, element, true};
  for (const Figure& figure : figureTable()) {
    std::string label = figureLabel(figure, report, element);
    // An empty label marks a figure that does not apply to this report or element, so its values
    // are not even asked for.
    if (label.empty()) continue;
    auto c = figureValue(figure, classical), r = figureValue(figure, robust);
    if (!c && !r) continue;
    // The row keeps the address of the table's entry, so the table must outlive the rows. A row
    // with one value stays, its other side empty.
    rows.push_back({&figure, std::move(label), std::move(c), std::move(r)});
  }
  return rows;
}

// Classical is chosen only when it alone has a fitness result. With neither judged the answer is
// still robust, so callers must expect empty figures.
bool statedByRobust(const ElementReport& element) {
  return element.robustFitness.fit.has_value() || !element.classicalFitness.fit.has_value();
}

// Gives for instance "fails: target (fitness for purpose: passed, ...; target: failed, ...);
// improve sampling first". A check without a result is written as not judged, which is different
// from failed.
std::string ElementVerdict::text() const {
  std::string out = outcome;
  std::vector<std::string> parts;
  for (const Check& check : checks)
    parts.push_back(check.name + ": " + (check.passed ? (*check.passed ? "passed" : "failed") : "not judged") +
                    (check.detail.empty() ? "" : ", " + check.detail));
  if (!parts.empty()) {
    out += " (";
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "; " : "") + parts[i];
    out += ")";
  }
  if (!improveFirst.empty()) out += "; " + improveFirst;
  return out;
}

ElementVerdict elementVerdict(const SummaryReport& report, const ElementReport& element) {
  ElementVerdict v;
  v.robust = statedByRobust(element);
  const MethodSummary& m = v.robust ? element.robust : element.classical;
  const FitnessVerdict& fitness = v.robust ? element.robustFitness : element.classicalFitness;
  Check fit{"fitness for purpose", fitness.fit, ""};
  if (m.measurementShare)
    fit.detail = "measurement variance " + percentBeside(*m.measurementShare, report.fitMax) + " of the total, limit " +
                 shortest(report.fitMax) + " %";
  else
    fit.detail = "no measurement share";
  // Fitness is pushed whether or not it was judged, and the target only after it;
  // statementSentence takes the front as fitness and index 1 as the target.
  v.checks.push_back(fit);
  if (report.targetU) {
    Check target{"target", fitness.meetsTarget, ""};
    target.detail = m.relativeUncertainty ? "U′ " + percentBeside(*m.relativeUncertainty, *report.targetU) +
                                                ", target " + shortest(*report.targetU) + " %"
                                          : "no U′ to compare";
    v.checks.push_back(target);
  }
  std::vector<std::string> failed;
  // A failure outranks a missing result: one failed and one unjudged check give "fails", while one
  // passed and one unjudged give "not judged".
  bool judged = true;
  for (const Check& check : v.checks) {
    // The comparison must match the name given to the target check above; any other name is
    // reported as fitness.
    if (!check.passed) judged = false;
    else if (!*check.passed) failed.push_back(check.name == "target" ? "target" : "fitness");
  }
  if (!failed.empty()) {
    v.outcome = "fails: ";
    for (size_t i = 0; i < failed.size(); ++i) v.outcome += (i ? ", " : "") + failed[i];
  } else {
    v.outcome = judged ? "passes every check" : "not judged";
  }
  if (fitness.improveFirst) {
    const std::optional<double> part = samplingPart(m);
    const bool sampling = *fitness.improveFirst == Level::sampling;
    v.improveFirst = std::string("improve ") + levelName(*fitness.improveFirst) + " first";
    // samplingPart gives sampling's share only, so another level gets the remainder: with 36 % for
    // sampling, analysis shows "64.0 %".
    if (part) v.improveFirst += " (" + threeDigits(sampling ? *part : 100.0 - *part) + " % of the measurement variance)";
  }
  return v;
}

// Builds one sentence from clauses joined by semicolons, leaving out those without a figure. Only
// the uncertainty has a substitute text, so the sentence keeps a main statement even then.
std::string statementSentence(const SummaryReport& report, const ElementReport& element) {
  const bool robust = statedByRobust(element);
  const MethodSummary& m = robust ? element.robust : element.classical;
  std::string out = elementName(element) + ": ";
  if (m.relativeUncertainty) {
    out += "the measurement uncertainty (sampling and analysis) is U′ = " + threeDigits(*m.relativeUncertainty) +
           " % (" + coverageText(report, m) + ")";
    if (m.logScale && m.logScale->factorMeasurement)
      out += ", a factor F_U = " + threeDigits(*m.logScale->factorMeasurement) + " either way";
    if (const auto part = samplingPart(m))
      out += ", of which sampling contributes " + std::to_string(static_cast<int>(std::lround(*part))) +
             " % of the variance";
  } else {
    out += "no measurement uncertainty could be stated (see the notes)";
  }
  out += std::string("; ") + (robust ? "robust" : "classical") + " ANOVA" +
         (element.balanced ? "" : " for unequal replication") + " of " + sitesText(report, element);
  const ElementVerdict verdict = elementVerdict(report, element);
  const Check& fit = verdict.checks.front();
  // An unjudged check is passed over in silence here, whereas ElementVerdict::text names it.
  if (fit.passed) out += std::string("; ") + (*fit.passed ? "fit for purpose (" : "not fit for purpose (") + fit.detail + ")";
  if (verdict.checks.size() > 1) {
    const Check& target = verdict.checks[1];
    if (target.passed)
      out += std::string("; ") + (*target.passed ? "meets" : "misses") + " the target U′ of " +
             shortest(*report.targetU) + " %";
  }
  if (!verdict.improveFirst.empty()) out += "; " + verdict.improveFirst;
  return out + ".";
}

ListedValues listedDownWeighted(const SummaryReport& report, const ElementReport& element) {
  // A residual that is not finite counts as infinitely large. It thereby exceeds any finite limit
  // and comes first, and no NaN reaches the sort, whose comparison would be inconsistent with one.
  const auto size = [&](size_t i) {
    const double r = element.downWeighted[i].residual;
    return std::isfinite(r) ? std::fabs(r) : HUGE_VAL;
  };
  ListedValues out;
  // A limit of zero or less lists everything; otherwise a residual equal to the limit is not
  // listed. With limit 3, residuals 2.5, -4 and NaN give the indices 2, 1 and a rest of 1.
  for (size_t i = 0; i < element.downWeighted.size(); ++i)
    if (report.outliersBeyond <= 0.0 || size(i) > report.outliersBeyond) out.listed.push_back(i);
  // Largest first, equal sizes in the element's order. The entries are indices into
  // element.downWeighted and hold only while that vector is unchanged.
  std::stable_sort(out.listed.begin(), out.listed.end(), [&](size_t a, size_t b) { return size(a) > size(b); });
  out.rest = element.downWeighted.size() - out.listed.size();
  return out;
}

// Undoes the natural logarithm of a log scale report, so a value of 0 there reads as 1.
double inDataUnits(const SummaryReport& report, double value) { return report.logScale ? std::exp(value) : value; }

// A sample or analysis number of 0 means the value stands for a whole level, so that part is left
// out and a site mean reads as its site alone.
std::string downWeightedPlace(const ElementReport& element, const DownWeightedValue& value) {
  std::string place = "site " + siteLabel(element, value.site);
  if (value.sample > 0) place += ", sample " + std::to_string(value.sample);
  if (value.analysis > 0) place += ", analysis " + std::to_string(value.analysis);
  return place;
}

// Down-weighting above the analysis level acts on means, hence the wording. The last return serves
// a value that matches no case.
const char* downWeightedKind(Level level) {
  switch (level) {
    case Level::analysis: return "analysis";
    case Level::sampling: return "sample mean";
    case Level::geochem: return "site mean";
  }
  return "";
}

}  // namespace nestanova::summary
