#include "summary/output/report_charts.h"

#include <algorithm>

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
  input.valueLabel = withUnit(element.name.empty() ? "value" : element.name, report.unit);
  if (report.logScale) input.valueLabel = "ln of " + input.valueLabel;
  input.samples = report.design.samples;
  input.analyses = report.design.analyses;
  input.sites = element.values;  // with --log already ln x, as the analysis has them
  input.robustMean = element.robust.mean;
  // The analysis numbers its sites among those it used; the chart draws
  // every site of the file, so a value is placed by its site's label.
  for (DownWeightedValue mark : element.downWeighted) {
    const std::string label = siteLabel(element, mark.site);
    const auto at = std::find_if(element.values.begin(), element.values.end(),
                                 [&](const SiteData& site) { return site.label == label; });
    if (at == element.values.end()) continue;
    mark.site = static_cast<int32_t>(at - element.values.begin()) + 1;
    input.clipped.push_back(mark);
  }
  return input;
}

VarianceShareInput varianceShareInput(const ElementReport& element) {
  VarianceShareInput input;
  input.title = elementTitle(element) + ": shares of the total variance";
  input.id = "element-" + std::to_string(element.element);
  for (const bool robust : {true, false}) {
    const MethodSummary& m = robust ? element.robust : element.classical;
    input.bars.push_back({robust ? "robust" : "classical", m.shareGeochem, m.shareSampling, m.shareAnalysis});
  }
  return input;
}

std::optional<SigmaIntervalInput> sigmaIntervalInput(const SummaryReport& report, const ElementReport& element) {
  if (!element.intervals) return std::nullopt;
  const BootstrapIntervals& b = *element.intervals;
  const MethodSummary& r = element.robust;
  const MethodSummary& c = element.classical;
  SigmaIntervalInput input;
  input.title = elementTitle(element) + ": robust sigma values with their 95 % intervals";
  input.valueLabel = withUnit(element.name.empty() ? "sigma" : "sigma of " + element.name, report.unit);
  if (report.logScale) input.valueLabel = element.name.empty() ? "sigma of ln x" : "sigma of ln " + element.name;
  input.resamples = report.resamples;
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
