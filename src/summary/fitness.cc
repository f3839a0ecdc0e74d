/*
 * Judges one element's figures, building the verdict and its explanatory sentence side by side.
 * The measurement share comes first, and without it nothing else is judged. An uncertainty target
 * is checked next, and failing either test leads to advice on which level to improve.
 */
#include "summary/fitness.h"

#include <algorithm>
#include <cstdio>

namespace nestanova::summary {
namespace {

/// A percentage in a sentence: three significant digits.
std::string percent(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g %%", value);
  return text;
}

}  // namespace

FitnessVerdict judgeFitness(const MethodSummary& m, double fitMax, std::optional<double> targetU) {
  FitnessVerdict v;
  if (!m.measurementShare) {
    v.reason = "not judged: no measurement share";
    return v;
  }
  v.fit = *m.measurementShare <= fitMax;
  v.reason = std::string(*v.fit ? "fit" : "not fit") + ": measurement " + percent(*m.measurementShare) +
             " of the total variance, " + (*v.fit ? "at most " : "above ") + percent(fitMax);
  if (targetU && m.relativeUncertainty) {
    v.meetsTarget = *m.relativeUncertainty <= *targetU;
    v.reason += std::string("; U ") + percent(*m.relativeUncertainty) + (*v.meetsTarget ? " meets" : " misses") +
                " the target " + percent(*targetU);
  } else if (targetU) {
    v.reason += "; no U% to compare with the target";
  }
  // An unset meetsTarget does not equal false, so a missing target or U% alone brings no advice.
  if ((!*v.fit || v.meetsTarget == false) && m.sigmaSampling && m.sigmaAnalysis) {
    const double sampling = static_cast<double>(*m.sigmaSampling) * *m.sigmaSampling;
    const double analysis = static_cast<double>(*m.sigmaAnalysis) * *m.sigmaAnalysis;
    v.improveFirst = sampling >= analysis ? Level::sampling : Level::analysis;
    // Shares are taken of variances, which add up, not of sigmas: 3 and 1 give 9 and 1, so 90 %.
    // The test avoids 0 / 0 when both are 0; that tie names sampling.
    const double part = sampling + analysis > 0.0 ? 100.0 * std::max(sampling, analysis) / (sampling + analysis) : 0.0;
    v.reason += std::string("; improve ") + (v.improveFirst == Level::sampling ? "sampling" : "analysis") +
                " first (" + percent(part) + " of the measurement variance)";
  }
  return v;
}

}  // namespace nestanova::summary
