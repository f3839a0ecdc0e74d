// The log scale: the analyses run on ln x, and the spread of each level is
// told as an uncertainty factor and a relative standard uncertainty.
//
// A value x becomes the stored single-precision value nearest to ln x (one
// rounding, ties away from zero). On that scale a sigma is a relative
// spread, and the uncertainty factor of a level is
//   F_U = exp(k · σ_ln)     σ_ln 0.1, k 2  ->  F_U = e^0.2 = 1.2214
// so that the value lies, with the coverage of k, between x / F_U and
// x · F_U. The relative standard uncertainty, in percent, is the
// coefficient of variation of a log-normal value,
//   u' = 100 · √(exp(σ_ln²) − 1)     σ_ln 0.1  ->  u' = 10.025 %
// (close to 100 · σ_ln while σ_ln is small; Aitchison & Brown (1957), "The
// Lognormal Distribution", Cambridge University Press).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "summary/input/data_set.h"
#include "summary/model/method_figures.h"

namespace nestanova::summary {

/// A value that has no logarithm: its element (1-based), the label of its
/// site, its sample and analysis (1-based).
struct NonPositiveValue {
  size_t element;
  std::string site;
  int32_t sample, analysis;
  double value;
};

/// Replaces every value of `data` by its logarithm (a missing cell stays
/// missing), with `single` rounded to single precision as nestanova stores
/// a value (ties away from zero), else held as precisely as the values;
/// stops at the first value that is 0 or below (or not a number), which it
/// returns, leaving the values partly replaced.
///   10 12 14 16  ->  2.3025851 2.4849067 2.6390574 2.7725887
std::optional<NonPositiveValue> takeLogarithms(DataSet& data, bool single = false);

/// F_U = exp(k · σ_ln).
double uncertaintyFactor(double coverage, double sigmaLn);

/// u' = 100 · √(exp(σ_ln²) − 1), in percent.
double relativeStandardUncertainty(double sigmaLn);

/// The figures for the sigmas of ln x and the coverage factor k.
///   σ_samp 0.1, σ_anal 0, k 2  ->  F_U 1.2214, 1, 1.2214; u' 10.025, 0, 10.025
LogScaleFigures logScaleFigures(std::optional<double> sigmaSampling, std::optional<double> sigmaAnalysis,
                                std::optional<double> measurementSigma, std::optional<double> coverage);

}  // namespace nestanova::summary
