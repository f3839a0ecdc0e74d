/*
 * Judges the figures of one method and builds the sentence that explains the verdict. The
 * measurement share alone decides fitness; a target for U% is a second, separate test, and a level
 * to improve is named only when one of the two fails. The reason grows clause by clause in that
 * order.
 */
#include "summary/figures/fitness.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace nestanova::summary {
namespace {

/// A percentage in a sentence: three significant digits, or as many more
/// as it takes to tell it from the limit it is compared with.
///   16.36 beside 20 -> "16.4 %"    20.01 beside 20 -> "20.01 %"
std::string percent(double value, std::optional<double> beside = std::nullopt) {
  char text[40], other[40];
  // Digits are added until the two texts differ: 20.01 beside 20 prints as 20 for both at three
  // digits and separates at four. Seventeen digits tell any two doubles apart, so the loop ends
  // there.
  for (int digits = 3;; ++digits) {
    std::snprintf(text, sizeof text, "%.*g %%", digits, value);
    if (!beside || *beside == value || digits == 17) return text;
    std::snprintf(other, sizeof other, "%.*g %%", digits, *beside);
    if (std::string_view(text) != other) return text;
  }
}

}  // namespace

FitnessVerdict judgeFitness(const MethodSummary& m, double fitMax, std::optional<double> targetU) {
  FitnessVerdict v;
  // Without a share the target is not looked at either, so both verdicts stay unset.
  if (!m.measurementShare) {
    v.reason = "not judged: no measurement share";
    return v;
  }
  v.fit = *m.measurementShare <= fitMax;
  v.reason = std::string(*v.fit ? "fit" : "not fit") + ": measurement " + percent(*m.measurementShare, fitMax) +
             " of the total variance, " + (*v.fit ? "at most " : "above ") + percent(fitMax);
  if (targetU && m.relativeUncertainty) {
    v.meetsTarget = *m.relativeUncertainty <= *targetU;
    v.reason += std::string("; U ") + percent(*m.relativeUncertainty, *targetU) + (*v.meetsTarget ? " meets" : " misses") +
                " the target " + percent(*targetU);
  } else if (targetU) {
    v.reason += "; no U% to compare with the target";
  }
  // An empty meetsTarget does not equal false, so a missing target or U% does not count as a miss.
  if ((!*v.fit || v.meetsTarget == false) && m.sigmaSampling && m.sigmaAnalysis) {
    const double sampling = static_cast<double>(*m.sigmaSampling) * *m.sigmaSampling;
    const double analysis = static_cast<double>(*m.sigmaAnalysis) * *m.sigmaAnalysis;
    v.improveFirst = sampling >= analysis ? Level::sampling : Level::analysis;
    // Variances 128 and 4 give 100 · 128 / 132, printed as 97 %. Two zero variances would divide 0
    // by 0, so the part is then 0; equal variances name sampling.
    const double part = sampling + analysis > 0.0 ? 100.0 * std::max(sampling, analysis) / (sampling + analysis) : 0.0;
    v.reason += std::string("; improve ") + (v.improveFirst == Level::sampling ? "sampling" : "analysis") +
                " first (" + percent(part) + " of the measurement variance)";
  }
  return v;
}

}  // namespace nestanova::summary
