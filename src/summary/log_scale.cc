/*
 * Turns measured values into natural logarithms and sigmas of logarithms back into factors and
 * percentages. takeLogarithms works in place on the workspace, so it has to run once, before the
 * analysis; logScaleFigures then takes the resulting sigmas and fills what it can.
 */
#include "summary/log_scale.h"

#include <cmath>

#include "base/real.h"

namespace nestanova::summary {

std::optional<NonPositiveValue> takeLogarithms(const Design& design, Workspace& ws) {
  for (int32_t i = 0; i < design.sites; ++i) {
    for (int32_t j = 0; j < design.samples; ++j) {
      for (int32_t k = 0; k < design.analyses; ++k) {
        Real& x = ws.observation(i, j, k);
        // Written as a negation so that NaN stops here too. Values already passed have become
        // logarithms by then, so the workspace is of mixed scale after a non-empty return.
        if (!(x.value > 0.0f)) return NonPositiveValue{i + 1, j + 1, k + 1, x.value};
        // ln of a positive binary32 lies within ±104, far inside the range.
        bool overflow = false;
        x.value = roundToStored(std::log(static_cast<long double>(x.value)), overflow);
      }
    }
  }
  return std::nullopt;
}

double uncertaintyFactor(double coverage, double sigmaLn) { return std::exp(coverage * sigmaLn); }

// expm1 keeps a small sigma that exp(x) - 1 would round to 0; sigmaLn 0.5 gives about 53.3 %.
double relativeStandardUncertainty(double sigmaLn) { return 100.0 * std::sqrt(std::expm1(sigmaLn * sigmaLn)); }

LogScaleFigures logScaleFigures(std::optional<float> sigmaSampling, std::optional<float> sigmaAnalysis,
                                std::optional<double> measurementSigma, std::optional<double> coverage) {
  LogScaleFigures f;
  const auto fill = [&](std::optional<double> sigma, std::optional<double>& factor, std::optional<double>& relative) {
    if (!sigma) return;
    relative = relativeStandardUncertainty(*sigma);
    // Without a coverage factor the percentage is still given and only the factor stays empty.
    if (coverage) factor = uncertaintyFactor(*coverage, *sigma);
  };
  fill(sigmaSampling, f.factorSampling, f.relativeSampling);
  fill(sigmaAnalysis, f.factorAnalysis, f.relativeAnalysis);
  fill(measurementSigma, f.factorMeasurement, f.relativeMeasurement);
  return f;
}

}  // namespace nestanova::summary
