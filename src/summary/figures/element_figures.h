// The figures of one element, by both methods (model/method_figures.h),
// from nestanova's analyses: their own single-precision values, and the
// measurement uncertainty derived from them in double precision.
//
// The analyses run unchanged; every failure they raise is recorded, never
// reported, and they go on with their 0.0 substitutes. A figure whose
// computation raised a failure, or that was derived from such a figure, is
// left empty and a note says why:
//   one site (design 1x2x2), classical:
//     mean, sigma sampling, sigma analysis, measurement sigma, U, U%  present
//     sigma geochem, shares, total sigma, measurement share, fit      empty
//     note "geochem mean square: division by zero (one site)"
//   every value equal, both methods:
//     sigmas 0, total sigma 0; shares, measurement share, fit empty
//     note "percent shares: division by zero (total variance is 0)"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "anova/anova.h"
#include "anova/workspace.h"
#include "summary/common/failure_recorder.h"
#include "summary/figures/confidence_intervals.h"
#include "summary/figures/down_weighted.h"
#include "summary/figures/log_scale.h"
#include "summary/model/method_figures.h"
#include "textio/textio.h"

namespace nestanova::summary {

/// The largest measurement share, in percent of the total variance, at
/// which a measurement is fit for purpose, unless the command line sets it.
inline constexpr double FitForPurposeShare = 20.0;

/// How the figures derived from the sigma values are formed.
struct FigureSettings {
  std::optional<double> coverage = 2.0;  ///< a fixed K; empty: the Student t quantile for the degrees of freedom
  double confidence = 95.0;              ///< percent, for the Student t coverage
  double fitMax = FitForPurposeShare;    ///< percent of the total variance
  bool logScale = false;                 ///< the observations are ln x
};

/// Fills the measurement figures of `s` (k and its degrees of freedom,
/// measurement sigma and share, U, U %, fit for purpose, the log-scale
/// figures) in double from its sigma values, mean squares
/// and mean; a figure whose inputs are empty stays empty.
void deriveMeasurementFigures(MethodSummary& s, const FigureSettings& settings, const NestedLayout& layout);

/// The classical figures of an element, from classicalAnova's result and
/// the failures it raised.
MethodSummary classicalSummary(const Design& design, const ClassicalResult& result,
                               const std::vector<RecordedFailure>& failures, const FigureSettings& settings);

/// The robust figures of an element, from robustAnova's result and the
/// failures it raised.
MethodSummary robustSummary(const Design& design, const RobustResult& result,
                            const std::vector<RecordedFailure>& failures, const FigureSettings& settings);

/// Both analyses of the element whose observations are in `ws`, watched by
/// `recorder` (whose failures are cleared first and hold the robust
/// analysis' failures afterwards). With `traced`, the robust figures carry
/// the clipped counts and the values that the final Huber passes
/// down-weighted are named; without it (a bootstrap resample, which needs
/// neither) the final passes are not counted at all.
struct ElementFigures {
  MethodSummary classical, robust;
  std::vector<DownWeightedValue> downWeighted;
};
ElementFigures analyseElement(const Design& design, Workspace& ws, FailureRecorder& recorder,
                              const FigureSettings& settings, bool traced = false);

}  // namespace nestanova::summary
