/*
 * Takes a data set to the natural-log scale in place, and turns the sigmas found on that scale
 * into factors and percentages for the original values. The conversion must run once, before the
 * analysis: a second pass would take logarithms of logarithms.
 */
#include "summary/figures/log_scale.h"

#include <cmath>
#include <type_traits>

#include "base/real.h"

namespace nestanova::summary {

std::optional<NonPositiveValue> takeLogarithms(DataSet& data, bool single) {
  for (size_t e = 0; e < data.elements.size(); ++e) {
    Sites& sites = data.elements[e].sites;
    for (size_t i = 0; i < sites.size(); ++i) {
      const std::span<Cell> cells = sites.cells(i);
      for (int32_t j = 0; j < data.samples; ++j) {
        for (int32_t k = 0; k < data.analyses; ++k) {
          Cell& x = cells[data.cellIndex(j, k)];
          using Value = std::decay_t<decltype(*x)>;
          if (!x) continue;
          // Written as a negation so that a NaN is caught too; x <= 0 would let it through.
          if (!(*x > 0))
            return NonPositiveValue{e + 1, std::string(sites.label(i)), j + 1, k + 1, static_cast<double>(*x)};
          // Where long double is wider than double, this avoids rounding to double before rounding
          // to single, since two roundings in a row can end on a neighbouring value.
          const long double ln = std::log(static_cast<long double>(*x));
          if (single) {
            // ln of a positive binary32 lies within ±104, far inside the range.
            bool overflow = false;
            x = roundToStored(ln, overflow);
          } else {
            x = static_cast<Value>(ln);
          }
        }
      }
    }
  }
  return std::nullopt;
}

double uncertaintyFactor(double coverage, double sigmaLn) { return std::exp(coverage * sigmaLn); }

// expm1 keeps the small sigmas: for 1e-9, exp(1e-18) rounds to 1 and subtracting 1 would leave 0
// instead of 1e-7 %.
double relativeStandardUncertainty(double sigmaLn) { return 100.0 * std::sqrt(std::expm1(sigmaLn * sigmaLn)); }

LogScaleFigures logScaleFigures(std::optional<double> sigmaSampling, std::optional<double> sigmaAnalysis,
                                std::optional<double> measurementSigma, std::optional<double> coverage) {
  LogScaleFigures f;
  // The relative uncertainty needs only the sigma, so an empty coverage leaves just the factor
  // empty.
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
