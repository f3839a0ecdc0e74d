#include "summary/figures/log_scale.h"

#include <cmath>

#include "base/real.h"

namespace nestanova::summary {

std::optional<NonPositiveValue> takeLogarithms(DataSet& data) {
  for (size_t e = 0; e < data.elements.size(); ++e) {
    for (SiteData& site : data.elements[e].sites) {
      for (int32_t j = 0; j < data.samples; ++j) {
        for (int32_t k = 0; k < data.analyses; ++k) {
          Cell& x = site.cells[data.cellIndex(j, k)];
          if (!x) continue;
          if (!(*x > 0.0)) return NonPositiveValue{e + 1, site.label, j + 1, k + 1, static_cast<float>(*x)};
          // ln of a positive binary32 lies within ±104, far inside the range.
          bool overflow = false;
          x = roundToStored(std::log(static_cast<long double>(*x)), overflow);
        }
      }
    }
  }
  return std::nullopt;
}

double uncertaintyFactor(double coverage, double sigmaLn) { return std::exp(coverage * sigmaLn); }

double relativeStandardUncertainty(double sigmaLn) { return 100.0 * std::sqrt(std::expm1(sigmaLn * sigmaLn)); }

LogScaleFigures logScaleFigures(std::optional<float> sigmaSampling, std::optional<float> sigmaAnalysis,
                                std::optional<double> measurementSigma, std::optional<double> coverage) {
  LogScaleFigures f;
  const auto fill = [&](std::optional<double> sigma, std::optional<double>& factor, std::optional<double>& relative) {
    if (!sigma) return;
    relative = relativeStandardUncertainty(*sigma);
    if (coverage) factor = uncertaintyFactor(*coverage, *sigma);
  };
  fill(sigmaSampling, f.factorSampling, f.relativeSampling);
  fill(sigmaAnalysis, f.factorAnalysis, f.relativeAnalysis);
  fill(measurementSigma, f.factorMeasurement, f.relativeMeasurement);
  return f;
}

}  // namespace nestanova::summary
