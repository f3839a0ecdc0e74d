// The classical nested analysis of variance of one element, and the
// derivation of sigma values, percent shares and total sigma from three mean
// squares that the robust analysis shares.
//
// Every quantity below is a Real, so each line that assigns one is a formula
// rounded once when it is stored; every running sum is stored after each
// addition, the added term included:
//   acc = acc + (site − m) * (site − m);   // one rounding, not three
// The order of the terms in each sum is the one of the sweep (site outermost,
// analysis innermost) and is part of the result. The sums, means and sums
// of squares go through their double forms (anova/fast_store.h: sumOfValues,
// quotientOf, sumOfSquaredDifferences), which store what these formulas
// store and fall back on them wherever a result could be in doubt.
#include <cstddef>

#include "anova/anova.h"
#include "anova/fast_store.h"
#include "base/trace.h"

namespace nestanova {
namespace {

// The steps below are pieces of classicalAnova: a failure in one of their
// formulas shows the place of classicalAnova (base/trace.h).

/// 1. Sample means: the analyses of sample (i, j) are the group
///    g = i × samples + j, at [g × analyses ..].
void storeSampleMeans(const Design& design, const Real* x, Real* sampleMeans) {
  const int32_t samples = design.samples;
  const int32_t analyses = design.analyses;
  for (int32_t i = 0; i < design.sites; ++i) {
    for (int32_t j = 0; j < samples; ++j) {
      const size_t g = extent(i) * extent(samples) + extent(j);
      sampleMeans[g] = quotientOf(sumOfValues(x + g * extent(analyses), analyses), analyses);
    }
  }
}

/// 2. Site means, from the sample means.
void storeSiteMeans(const Design& design, const Real* sampleMeans, Real* siteMeans) {
  const int32_t samples = design.samples;
  for (int32_t i = 0; i < design.sites; ++i) {
    siteMeans[i] = quotientOf(sumOfValues(sampleMeans + extent(i) * extent(samples), samples), samples);
  }
}

/// 3. Grand mean: the mean of the site means, not a sum over every value.
Real grandMeanOf(const Real* siteMeans, int32_t sites) {
  return quotientOf(sumOfValues(siteMeans, sites), sites);
}

/// 4. Geochem: r × (a × Σ (site mean − m)²), the inner product stored first.
Real geochemSumOfSquares(const Design& design, const Real* siteMeans, Real m) {
  Real acc{};
  acc = sumOfSquaredDifferences(acc, siteMeans, design.sites, m);
  const Real perSample{Wide(design.analyses) * acc};
  return Real{Wide(design.samples) * perSample};
}

/// 5. Sampling: a × Σ (sample mean − site mean)².
Real samplingSumOfSquares(const Design& design, const Real* sampleMeans,
                                                   const Real* siteMeans) {
  const int32_t samples = design.samples;
  Real acc{};
  for (int32_t i = 0; i < design.sites; ++i) {
    const Real* means = sampleMeans + extent(i) * extent(samples);
    acc = sumOfSquaredDifferences(acc, means, samples, siteMeans[i]);
  }
  return Real{Wide(design.analyses) * acc};
}

/// 6. Analysis: Σ (x − sample mean)², with no factor.
Real analysisSumOfSquares(const Design& design, const Real* x, const Real* sampleMeans) {
  const int32_t samples = design.samples;
  const int32_t analyses = design.analyses;
  Real acc{};
  for (int32_t i = 0; i < design.sites; ++i) {
    for (int32_t j = 0; j < samples; ++j) {
      const size_t g = extent(i) * extent(samples) + extent(j);
      const Real* values = x + g * extent(analyses);
      acc = sumOfSquaredDifferences(acc, values, analyses, sampleMeans[g]);
    }
  }
  return acc;
}

/// 7. Mean squares. The degrees of freedom are 32-bit products that wrap
///    like the sizes they come from; one site, one sample or one analysis
///    makes its divisor 0, reported as a division by zero.
MeanSquares meanSquaresOf(const Design& design, const SumsOfSquares& ss) {
  const int32_t sites = design.sites;
  const int32_t samples = design.samples;
  MeanSquares ms{};
  ms.geochem = ss.geochem / wrapSub(sites, 1);
  ms.sampling = ss.sampling / wrapMul(sites, wrapSub(samples, 1));
  ms.analysis = ss.analysis / wrapMul(sites, wrapMul(samples, wrapSub(design.analyses, 1)));
  return ms;
}

}  // namespace

ClassicalResult classicalAnova(const Design& design, Workspace& ws, AnovaObserver& observer) {
  const TracedRoutine traced(place::ClassicalAnova);
  const Real* x = ws.observations();
  Real* sampleMeans = ws.sampleMeans();
  Real* siteMeans = ws.siteMeans();
  ClassicalResult result{};

  storeSampleMeans(design, x, sampleMeans);
  storeSiteMeans(design, sampleMeans, siteMeans);
  result.grandMean = grandMeanOf(siteMeans, design.sites);
  observer.meanReady(result.grandMean);

  SumsOfSquares& ss = result.sumsOfSquares;
  ss.geochem = geochemSumOfSquares(design, siteMeans, result.grandMean);
  ss.sampling = samplingSumOfSquares(design, sampleMeans, siteMeans);
  ss.analysis = analysisSumOfSquares(design, x, sampleMeans);
  observer.sumsOfSquaresReady(ss);

  result.meanSquares = meanSquaresOf(design, ss);
  result.components = componentsFromMeanSquares(result.meanSquares, design.samples, design.analyses, observer);
  return result;
}

VarianceComponents componentsFromMeanSquares(const MeanSquares& ms, int32_t samples, int32_t analyses,
                                             AnovaObserver& observer) {
  const TracedRoutine traced(place::ComponentsFromMeanSquares);
  const Wide zero{int32_t{0}};
  VarianceComponents vc{};

  // 8. Sigma values. A mean square below the one of the level beneath it
  //    leaves nothing for its own level: the difference counts as 0.
  vc.sigmaAnalysis = sqrt(ms.analysis);
  const Real samplingVariance{max(ms.sampling - ms.analysis, zero) / analyses};
  vc.sigmaSampling = sqrt(samplingVariance);
  const Real geochemVariance{max(ms.geochem - ms.sampling, zero) / wrapMul(samples, analyses)};
  vc.sigmaGeochem = sqrt(geochemVariance);
  observer.sigmasReady(vc);

  // 9. Total variance from the stored sigma values, in component order.
  const Real sg = vc.sigmaGeochem, sss = vc.sigmaSampling, sa = vc.sigmaAnalysis;
  vc.totalVariance = (sg * sg + sss * sss) + sa * sa;

  // 10. Percent shares: the quotient first, then × 100. A total of 0 makes
  //     each share its own division by zero.
  const Real t = vc.totalVariance;
  const Wide hundred{int32_t{100}};
  observer.sharesBegin();
  vc.shareGeochem = (sg * sg / t) * hundred;
  observer.shareReady(vc.shareGeochem);
  vc.shareSampling = (sss * sss / t) * hundred;
  observer.shareReady(vc.shareSampling);
  vc.shareAnalysis = (sa * sa / t) * hundred;
  observer.shareReady(vc.shareAnalysis);
  observer.sharesEnd();

  // 11. Total sigma.
  vc.totalSigma = sqrt(t);
  observer.totalSigmaReady(vc.totalSigma);
  return vc;
}

}  // namespace nestanova
