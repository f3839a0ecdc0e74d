// The robust nested analysis of variance of one element: the three levels
// of the design are estimated bottom-up with Huber's proposal 2, each on the
// results of the level below, and their scales become robust mean squares.
//
//   level      values            groups            start locations
//   analysis   observations      each sample       classical sample means
//   sampling   sample means      each site         median per site
//   geochem    site means        one               median of the sites
//
// Each level starts from the median absolute deviation of its values (the
// analysis level without the 1.483 factor) and falls back on the classical
// mean square of that level when the median is 0. The deviations are
// stored by magnitudeOfDifference, the double form of Real{|a − b|}.
#include <algorithm>
#include <cstddef>

#include "anova/anova.h"
#include "anova/fast_store.h"
#include "anova/median_select.h"
#include "base/trace.h"

namespace nestanova {
namespace {

/// How many groups of a level span two sizes: their 32-bit product, except
/// that it is never positive when a loop over either size is empty (two
/// negative sizes), so that no value outside the element is ever read.
int32_t groupCount(int32_t outer, int32_t inner) {
  const int32_t product = wrapMul(outer, inner);
  return outer < 1 || inner < 1 ? std::min(product, int32_t{0}) : product;
}

/// The number of values in `groups` groups of `members`: 0 when either is
/// below 1, since the loops that would fill them are then empty.
int32_t valueCount(int32_t groups, int32_t members) {
  return groups < 1 || members < 1 ? 0 : wrapMul(groups, members);
}

/// The median of the `count` values that `produce(f)` hands to f in order:
/// gathered in the pooled list when it has room, else found by selection
/// (median_select.h), which needs no list. The values are the same and so
/// is the median; the first production raises what the values raise.
template <class Produce>
Real pooledMedian(Workspace& ws, int32_t count, Produce&& produce) {
  if (extent(count) > ws.listLength()) return medianBySelection(count, produce);
  Real* pooled = ws.pooledValues();
  size_t at = 0;
  produce([&](Real v) { pooled[at++] = v; });
  return median(pooled, count, ws.medianWorkArea());
}

/// The scratch for the vector sweep's copy of the `count` values at
/// `values`: the median's working list when it has room, else the values
/// themselves, transposed in their place while the iteration lasts.
Real* laneArea(Workspace& ws, int32_t count, Real* values) {
  return extent(count) <= ws.listLength() ? ws.medianWorkArea() : values;
}

// The levels below are pieces of robustAnova: a failure in one of them shows
// robustAnova at the call of that level (base/trace.h).

/// 1. Analysis level: the analyses of each sample around the classical
///    sample mean. Its start scale is the plain median deviation. Stores
///    the level's robust mean square in `meanSquare`; gives its clipped count.
int64_t robustAnalysisLevel(const Design& design, Workspace& ws, const MeanSquares& classical, HuberTrace* trace, Real& meanSquare) {
  const int32_t analyses = design.analyses;
  Real* x = ws.observations();
  Real* sampleMeans = ws.sampleMeans();
  const int32_t groups = groupCount(design.sites, design.samples);
  const int32_t count = valueCount(groups, analyses);
  Real s = pooledMedian(ws, count, [&](auto&& take) {
    for (size_t g = 0; g < extent(groups); ++g) {
      for (int32_t k = 0; k < analyses; ++k) {
        const size_t at = g * extent(analyses) + extent(k);
        take(magnitudeOfDifference(x[at], sampleMeans[g]));
      }
    }
  });
  if (!(s.value > 0.0f)) s = sqrt(classical.analysis);
  const int64_t clipped = huberIterate({x, groups, analyses, laneArea(ws, count, x)}, sampleMeans, s, StopRule::exactRepeat,
                                       ws.locationHistory(0), ws.locationHistory(1), trace);
  meanSquare = s * s;
  return clipped;
}

/// 2. Sampling level: the robust sample means of each site around their
///    median. Stores the level's robust mean square in `meanSquare`; gives
///    its clipped count.
int64_t robustSamplingLevel(const Design& design, Workspace& ws, const MeanSquares& classical, HuberTrace* trace, Real& meanSquare) {
  const int32_t sites = design.sites;
  const int32_t samples = design.samples;
  const int32_t analyses = design.analyses;
  Real* sampleMeans = ws.sampleMeans();
  Real* siteMeans = ws.siteMeans();
  Real* work = ws.medianWorkArea();
  for (int32_t i = 0; i < sites; ++i) siteMeans[i] = median(sampleMeans + extent(i) * extent(samples), samples, work);
  const int32_t count = valueCount(sites, samples);
  const Real deviation = pooledMedian(ws, count, [&](auto&& take) {
    for (int32_t i = 0; i < sites; ++i) {
      for (int32_t j = 0; j < samples; ++j) {
        const size_t at = extent(i) * extent(samples) + extent(j);
        take(magnitudeOfDifference(sampleMeans[at], siteMeans[i]));
      }
    }
  });
  Real s{deviation * MadFactor};
  if (!(s.value > 0.0f)) s = sqrt(classical.sampling / analyses);
  const int64_t clipped = huberIterate({sampleMeans, sites, samples, laneArea(ws, count, sampleMeans)}, siteMeans, s, StopRule::exactRepeat,
                                       ws.locationHistory(0), ws.locationHistory(1), trace);
  meanSquare = Wide(analyses) * s * s;
  return clipped;
}

/// 3. Geochem level: the robust site means as one group around their
///    median, stopped by the relative change of the scale. Stores the robust
///    mean in `mean` and the level's robust mean square in `meanSquare`;
///    gives its clipped count.
int64_t robustGeochemLevel(const Design& design, Workspace& ws, const MeanSquares& classical, HuberTrace* trace, Real& mean, Real& meanSquare) {
  const int32_t sites = design.sites;
  Real* siteMeans = ws.siteMeans();
  Real m = pooledMedian(ws, sites, [&](auto&& take) {
    for (int32_t i = 0; i < sites; ++i) take(siteMeans[i]);
  });
  const Real deviation = pooledMedian(ws, sites, [&](auto&& take) {
    for (int32_t i = 0; i < sites; ++i) take(magnitudeOfDifference(siteMeans[i], m));
  });
  Real s{deviation * MadFactor};
  if (!(s.value > 0.0f)) s = sqrt(classical.geochem / wrapMul(design.samples, design.analyses));
  const int64_t clipped = huberIterate({siteMeans, 1, sites}, &m, s, StopRule::relativeChange, ws.locationHistory(0),
                                       ws.locationHistory(1), trace);
  meanSquare = s * s * design.analyses * design.samples;
  mean = m;
  return clipped;
}

}  // namespace

RobustResult robustAnova(const Design& design, Workspace& ws, const MeanSquares& classical,
                         AnovaObserver& observer, RobustTrace* trace) {
  TracedRoutine traced(place::RobustAnalysisLevel);
  RobustResult result{};
  MeanSquares& ms = result.meanSquares;
  result.clipped.analysis =
      robustAnalysisLevel(design, ws, classical, trace ? &trace->analysis : nullptr, ms.analysis);
  traced.at(place::RobustSamplingLevel);
  result.clipped.sampling =
      robustSamplingLevel(design, ws, classical, trace ? &trace->sampling : nullptr, ms.sampling);
  traced.at(place::RobustGeochemLevel);
  result.clipped.geochem =
      robustGeochemLevel(design, ws, classical, trace ? &trace->geochem : nullptr, result.mean, ms.geochem);

  // 4. The geochem level's final location is the robust mean; the robust
  //    mean squares go through the same derivation as the classical ones.
  traced.at(place::RobustComponents);
  observer.meanReady(result.mean);
  result.components = componentsFromMeanSquares(ms, design.samples, design.analyses, observer);
  return result;
}

}  // namespace nestanova
