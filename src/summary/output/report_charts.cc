/*
 * Turns the figures of one element into the inputs of its charts: titles, axis labels, points,
 * limits and intervals, with nothing drawn here. Each function builds a fresh input from the
 * report and the element and changes neither, so they can be called in any order. The inputs for
 * the differences and the sigma intervals are optional, and a caller must check them, since a
 * design or a run may give nothing to show.
 */
#include "summary/output/report_charts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "summary/common/number_text.h"

namespace nestanova::summary {
namespace {

// For example "Cu" with "mg/kg" gives "Cu (mg/kg)"; without a unit the label stays bare.
std::string withUnit(std::string label, const std::string& unit) {
  return unit.empty() ? label : label + " (" + unit + ")";
}

// Brings a figure of either arithmetic to double for the chart. An absent figure stays absent
// instead of becoming 0.
template <typename T>
std::optional<double> wide(const std::optional<T>& value) {
  return value ? std::optional<double>(static_cast<double>(*value)) : std::nullopt;
}

// The same for an interval, which has both ends or is absent as a whole.
template <typename T>
std::optional<std::pair<double, double>> wide(const Interval<T>& interval) {
  if (!interval) return std::nullopt;
  return std::pair{static_cast<double>(interval->first), static_cast<double>(interval->second)};
}

}  // namespace

std::string elementTitle(const ElementReport& element) {
  return "Element " + std::to_string(element.element) + (element.name.empty() ? "" : " (" + element.name + ")");
}

// `shown` must have been made from this same element, because its entries are indices into
// element.downWeighted.
DuplicateChartInput duplicateChartInput(const SummaryReport& report, const ElementReport& element,
                                        const ListedValues& shown) {
  DuplicateChartInput input;
  input.title = elementTitle(element) + ": values by site and sample";
  input.valueLabel = withUnit(element.name.empty() ? "value" : element.name, element.unit);
  if (report.logScale) input.valueLabel += ", log scale";
  input.logScale = report.logScale;
  input.samples = report.design.samples;
  input.analyses = report.design.analyses;
  input.sites = element.values;  // with --log already ln x, as the analysis has them
  input.robustMean = element.robust.mean;
  input.arithmetic = arithmeticName(report);
  // The number of each down-weighted value: its place in the list shown.
  std::vector<size_t> numbers(element.downWeighted.size(), 0);
  // Listed indices {4, 1} give value 4 the number 1 and value 1 the number 2. A value that is not
  // listed keeps 0.
  for (size_t n = 0; n < shown.listed.size(); ++n) numbers[shown.listed[n]] = n + 1;
  // The analysis numbers its sites among those it used, which are the
  // sites of the file that have a value, in file order; the chart draws
  // every site of the file. One walk along both finds each used site's
  // place in the file, so that a value is placed by index, never by a
  // search for its label.
  std::vector<int32_t> placeInFile(element.sites.size(), 0);
  size_t file = 0;
  // With A, B and C in the file and A and C used, the places become 1 and 3. `file` only moves
  // forward, which relies on both lists having the same order.
  for (size_t used = 0; used < element.sites.size(); ++used) {
    while (file < element.values.size() && element.values[file].label != element.sites[used]) ++file;
    if (file == element.values.size()) break;  // not a site of the file: its values are not drawn
    // Stores the place counted from 1 and steps past the site, so two used sites with equal labels
    // get different places. A 0 left in the list means no place was found.
    placeInFile[used] = static_cast<int32_t>(++file);
  }
  for (size_t n = 0; n < element.downWeighted.size(); ++n) {
    DownWeightedValue mark = element.downWeighted[n];
    const auto used = static_cast<size_t>(mark.site - 1);
    // The order of the tests matters: a site below 1 would wrap to a huge index, and the range
    // must be checked before the lookup.
    if (mark.site < 1 || used >= placeInFile.size() || placeInFile[used] == 0) continue;
    mark.site = placeInFile[used];
    // clipped and numbers run in parallel and must grow together. The mark is a copy, so the
    // element keeps the analysis's own site number.
    input.clipped.push_back(mark);
    input.numbers.push_back(numbers[n]);
  }
  return input;
}

// Needs two samples per site; of a design with more, only the first two are compared.
std::optional<DifferenceChartInput> differenceChartInput(const SummaryReport& report, const ElementReport& element) {
  if (report.design.samples < 2) return std::nullopt;
  DifferenceChartInput input;
  input.title = elementTitle(element) + ": differences of the duplicate samples";
  const std::string name = element.name.empty() ? "value" : element.name;
  input.logScale = report.logScale;
  input.meanLabel = "mean of " + withUnit(name, element.unit) + (report.logScale ? ", log scale" : "");
  // A difference of logarithms has no unit and reads as a relative difference: ln 110 - ln 100 is
  // 0.095, close to 10 %.
  input.differenceLabel = report.logScale ? "|difference| of ln " + name + " (relative)"
                                          : withUnit("|difference|", element.unit);
  // At least 1, since it is both the step between samples and a divisor below.
  const size_t analyses = static_cast<size_t>(std::max(report.design.analyses, 1));
  // The cells of a site lie sample by sample: with two analyses, the second sample has cells 2 and
  // 3. Missing cells are skipped, so the mean is over the values present, and a sample with none
  // has no mean.
  const auto sampleMean = [&](const SiteData& site, size_t sample) -> std::optional<double> {
    double sum = 0;
    size_t n = 0;
    for (size_t k = 0; k < analyses; ++k) {
      const size_t cell = sample * analyses + k;
      if (cell < site.cells.size() && site.cells[cell]) sum += static_cast<double>(*site.cells[cell]), ++n;
    }
    if (n == 0) return std::nullopt;
    return sum / static_cast<double>(n);
  };
  for (const SiteData& site : element.values) {
    const auto m1 = sampleMean(site, 0), m2 = sampleMean(site, 1);
    // Sample means of 10 and 12 give a point at mean 11 and difference 2. A site lacking either
    // mean is left out.
    if (m1 && m2) input.sites.push_back({std::string(site.label), (*m1 + *m2) / 2, std::fabs(*m1 - *m2)});
  }
  // By their mean, so that the chart's path of them steps little.
  std::stable_sort(input.sites.begin(), input.sites.end(),
                   [](const DifferenceChartInput::Site& a, const DifferenceChartInput::Site& b) { return a.mean < b.mean; });
  const bool robust = statedByRobust(element);
  const MethodSummary& m = robust ? element.robust : element.classical;
  // Without the analysis sigma or k, both limits and their note stay unset.
  if (m.sigmaAnalysis && m.coverage) {
    const double k = *m.coverage, a = static_cast<double>(analyses);
    // The variance of a mean of `a` analyses; the factor 2 below is there because a difference of
    // two means carries the variance of both. With k = 2, two analyses and an analysis sigma of 2
    // this is 2, and the limit is 2 × √4 = 4. A sampling sigma of 3 raises the measurement limit
    // to 2 × √(2 × (9 + 2)), about 9.38.
    const double analysis = static_cast<double>(*m.sigmaAnalysis) * *m.sigmaAnalysis / a;
    input.analysisLimit = k * std::sqrt(2 * analysis);
    if (m.sigmaSampling)
      input.measurementLimit = k * std::sqrt(2 * (static_cast<double>(*m.sigmaSampling) * *m.sigmaSampling + analysis));
    input.limitsNote = std::string(robust ? "robust" : "classical") + " sigmas, k = " + shortest(k);
  }
  return input;
}

VarianceShareInput varianceShareInput(const SummaryReport& report, const ElementReport& element) {
  VarianceShareInput input;
  input.single = report.singleArithmetic;
  input.title = elementTitle(element) + ": shares of the total variance";
  input.id = "element-" + std::to_string(element.element);
  for (const bool robust : {true, false}) {
    // Both bars are added even where shares are absent, robust first.
    const MethodSummary& m = robust ? element.robust : element.classical;
    input.bars.push_back({robust ? "robust" : "classical", m.shareGeochem, m.shareSampling, m.shareAnalysis});
  }
  return input;
}

// The intervals have two sources: in double they belong to the robust summary and a chart is
// always returned; in single they come from the bootstrap.
std::optional<SigmaIntervalInput> sigmaIntervalInput(const SummaryReport& report, const ElementReport& element) {
  const MethodSummary& r = element.robust;
  const MethodSummary& c = element.classical;
  SigmaIntervalInput input;
  input.valueLabel = withUnit(element.name.empty() ? "sigma" : "sigma of " + element.name, element.unit);
  // On the log scale this replaces the label above, as a sigma of ln x has no unit.
  if (report.logScale) input.valueLabel = element.name.empty() ? "sigma of ln x" : "sigma of ln " + element.name;
  if (!report.singleArithmetic) {
    // The intervals from the robust mean squares, which every element in
    // double has (the mean squares give none of the total sigma).
    const std::string percent = shortest(report.confidence) + " %";
    input.title = elementTitle(element) + ": robust sigma values with their " + percent + " intervals";
    input.intervalLegend = percent + " interval, from the robust mean squares";
    const SigmaIntervals& i = r.intervals;
    input.sigmas = {
        {"geochem", r.sigmaGeochem, c.sigmaGeochem, i.sigmaGeochem},
        {"sampling", r.sigmaSampling, c.sigmaSampling, i.sigmaSampling},
        {"analysis", r.sigmaAnalysis, c.sigmaAnalysis, i.sigmaAnalysis},
        {"measurement", r.measurementSigma, c.measurementSigma, i.measurementSigma},
    };
    return input;
  }
  // Single arithmetic without bootstrap intervals gives no chart.
  if (!element.intervals) return std::nullopt;
  const BootstrapIntervals& b = *element.intervals;
  // The 95 % is fixed text in this branch and does not follow report.confidence.
  input.title = elementTitle(element) + ": robust sigma values with their 95 % intervals";
  input.intervalLegend = "95 % interval, " + std::to_string(report.resamples) + " resamples";
  input.sigmas = {
      {"geochem", wide(r.sigmaGeochem), wide(c.sigmaGeochem), wide(b.sigmaGeochem)},
      {"sampling", wide(r.sigmaSampling), wide(c.sigmaSampling), wide(b.sigmaSampling)},
      {"analysis", wide(r.sigmaAnalysis), wide(c.sigmaAnalysis), wide(b.sigmaAnalysis)},
      {"measurement", r.measurementSigma, c.measurementSigma, wide(b.measurementSigma)},
      {"total", wide(r.totalSigma), wide(c.totalSigma), wide(b.totalSigma)},
  };
  return input;
}

}  // namespace nestanova::summary
