#include "summary/output/report_charts.h"

#include <vector>

#include "summary/common/number_text.h"

namespace nestanova::summary {
namespace {

std::string withUnit(std::string label, const std::string& unit) {
  return unit.empty() ? label : label + " (" + unit + ")";
}

template <typename T>
std::optional<double> wide(const std::optional<T>& value) {
  return value ? std::optional<double>(static_cast<double>(*value)) : std::nullopt;
}

template <typename T>
std::optional<std::pair<double, double>> wide(const Interval<T>& interval) {
  if (!interval) return std::nullopt;
  return std::pair{static_cast<double>(interval->first), static_cast<double>(interval->second)};
}

}  // namespace

std::string elementTitle(const ElementReport& element) {
  return "Element " + std::to_string(element.element) + (element.name.empty() ? "" : " (" + element.name + ")");
}

DuplicateChartInput duplicateChartInput(const SummaryReport& report, const ElementReport& element) {
  DuplicateChartInput input;
  input.title = elementTitle(element) + ": values by site and sample";
  input.valueLabel = withUnit(element.name.empty() ? "value" : element.name, element.unit);
  if (report.logScale) input.valueLabel = "ln of " + input.valueLabel;
  input.samples = report.design.samples;
  input.analyses = report.design.analyses;
  input.sites = element.values;  // with --log already ln x, as the analysis has them
  input.robustMean = element.robust.mean;
  input.arithmetic = arithmeticName(report);
  // The analysis numbers its sites among those it used, which are the
  // sites of the file that have a value, in file order; the chart draws
  // every site of the file. One walk along both finds each used site's
  // place in the file, so that a value is placed by index, never by a
  // search for its label.
  std::vector<int32_t> placeInFile(element.sites.size(), 0);
  size_t file = 0;
  for (size_t used = 0; used < element.sites.size(); ++used) {
    while (file < element.values.size() && element.values[file].label != element.sites[used]) ++file;
    if (file == element.values.size()) break;  // not a site of the file: its values are not drawn
    placeInFile[used] = static_cast<int32_t>(++file);
  }
  for (DownWeightedValue mark : element.downWeighted) {
    const auto used = static_cast<size_t>(mark.site - 1);
    if (mark.site < 1 || used >= placeInFile.size() || placeInFile[used] == 0) continue;
    mark.site = placeInFile[used];
    input.clipped.push_back(mark);
  }
  return input;
}

VarianceShareInput varianceShareInput(const SummaryReport& report, const ElementReport& element) {
  VarianceShareInput input;
  input.single = report.singleArithmetic;
  input.title = elementTitle(element) + ": shares of the total variance";
  input.id = "element-" + std::to_string(element.element);
  for (const bool robust : {true, false}) {
    const MethodSummary& m = robust ? element.robust : element.classical;
    input.bars.push_back({robust ? "robust" : "classical", m.shareGeochem, m.shareSampling, m.shareAnalysis});
  }
  return input;
}

std::optional<SigmaIntervalInput> sigmaIntervalInput(const SummaryReport& report, const ElementReport& element) {
  const MethodSummary& r = element.robust;
  const MethodSummary& c = element.classical;
  SigmaIntervalInput input;
  input.valueLabel = withUnit(element.name.empty() ? "sigma" : "sigma of " + element.name, element.unit);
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
  if (!element.intervals) return std::nullopt;
  const BootstrapIntervals& b = *element.intervals;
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
