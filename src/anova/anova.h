// Variance analysis of one element of a balanced three-level nested design:
// the classical nested ANOVA and the robust one built on Huber's proposal 2.
#pragma once

#include <cstdint>
#include <vector>

#include "anova/workspace.h"
#include "base/real.h"

namespace nestanova {

/// Mean squares, in the order geochem, sampling, analysis.
struct MeanSquares {
  Real geochem, sampling, analysis;
};

struct SumsOfSquares {
  Real geochem, sampling, analysis;
};

/// Sigma values, their percent shares of the total variance, and the total.
struct VarianceComponents {
  Real sigmaGeochem, sigmaSampling, sigmaAnalysis;
  Real totalVariance;
  Real shareGeochem, shareSampling, shareAnalysis;
  Real totalSigma;
};

struct ClassicalResult {
  Real grandMean;
  SumsOfSquares sumsOfSquares;
  MeanSquares meanSquares;
  VarianceComponents components;
};

/// Told of each result the moment it exists, so that the report line that
/// shows it can be written before the next quantity is computed (a failure
/// reported later then finds that line already in the report). The percent
/// shares are handed over one by one between sharesBegin and sharesEnd, each
/// computed just before it is handed over.
class AnovaObserver {
 public:
  virtual ~AnovaObserver() = default;
  virtual void meanReady(Real /*mean*/) {}
  virtual void sumsOfSquaresReady(const SumsOfSquares& /*ss*/) {}
  virtual void sigmasReady(const VarianceComponents& /*sigmas only*/) {}
  virtual void sharesBegin() {}
  virtual void shareReady(Real /*share*/) {}
  virtual void sharesEnd() {}
  virtual void totalSigmaReady(Real /*totalSigma*/) {}
};

/// Classical nested ANOVA of the element in `ws`: writes the sample means and
/// site means into `ws`, returns the means, sums of squares, mean squares and
/// components. Observer calls: meanReady (after the grand mean),
/// sumsOfSquaresReady, then those of componentsFromMeanSquares.
ClassicalResult classicalAnova(const Design& design, Workspace& ws, AnovaObserver& observer);

/// Sigma values, total variance, shares and total sigma from three mean
/// squares and the sizes r (samples) and a (analyses). Observer calls:
/// sigmasReady, sharesBegin, shareReady ×3, sharesEnd, totalSigmaReady.
VarianceComponents componentsFromMeanSquares(const MeanSquares& ms, int32_t samples, int32_t analyses,
                                             AnovaObserver& observer);

/// How many values the final Huber pass of each level winsorised (counted
/// only for a caller that asks for a trace).
struct ClippedCounts {
  int64_t analysis = 0, sampling = 0, geochem = 0;
};

struct RobustResult {
  Real mean;
  MeanSquares meanSquares;
  VarianceComponents components;
  ClippedCounts clipped;
};

/// What the final pass of one Huber iteration winsorised against, for a
/// caller that wants to name the values it clipped: a value of group g was
/// clipped when its stored residual, value − startLocations[g], lies beyond
/// ±bound. `scale` is the iteration's final scale, the unit in which a
/// residual is told.
struct HuberTrace {
  Real bound;
  Real scale;
  std::vector<Real> startLocations;
};

/// The traces of the three levels of one robust analysis. The values of
/// each level stay in the Workspace after robustAnova: the observations
/// (analysis level, grouped by sample), the robust sample means (sampling
/// level, grouped by site) and the robust site means (geochem level, one
/// group).
struct RobustTrace {
  HuberTrace analysis, sampling, geochem;
};

/// Robust nested ANOVA of the element in `ws`, after classicalAnova: starts
/// from the classical sample means in `ws` and falls back on the classical
/// mean squares. The clipped counts are taken only with a `trace` (they cost
/// a pass per level); without one they stay 0. Observer calls: meanReady (after all three levels), then
/// those of componentsFromMeanSquares.
RobustResult robustAnova(const Design& design, Workspace& ws, const MeanSquares& classical,
                         AnovaObserver& observer, RobustTrace* trace = nullptr);

/// When `huberIterate` stops.
enum class StopRule { exactRepeat, relativeChange };

/// Huber's proposal 2 constants, single precision.
inline const Real HuberK{1.5f};
inline const Real HuberBeta{0.7785f};
inline const Real ScaleTolerance{1e-7f};
inline const Real MadFactor{1.483f};

/// The median of values[0 .. n−1], which stay unchanged; the sorting is done
/// in `workArea` (at least n slots). An empty list (n ≤ 0) has median 0.0.
///   3 1 2 -> 2     4 1 3 2 -> 2.5     2 2 1 2 -> 2     -1 -3 -> -2
Real median(const Real* values, int32_t n, Real* workArea);

/// The grouped values of one Huber iteration: G groups of n members; member
/// m of group g is values[g × n + m].
struct HuberGroups {
  const Real* values;
  int32_t groups;   ///< G
  int32_t members;  ///< n
  /// Scratch of at least G × n slots for the vector sweep's copy of the
  /// values, or the values themselves (then writable), which are then
  /// transposed within their place for the iteration and put back in order
  /// when it ends; without it the passes are swept group after group.
  Real* laneArea = nullptr;
};

/// Huber's proposal 2 on `groups`: `locations[0 .. G−1]` and `scale` enter as
/// start values and leave as the final ones. With a `trace`, returns how many
/// values the final pass winsorised (a pass of its own); without one, 0.
/// `history0` and `history1` (G slots each) are scratch for
/// the guard against an iteration that cycles. With a `trace`, the final
/// pass's bound and start locations and the final scale are kept in it.
int64_t huberIterate(const HuberGroups& groups, Real* locations, Real& scale, StopRule rule, Real* history0,
                     Real* history1, HuberTrace* trace = nullptr);

}  // namespace nestanova
