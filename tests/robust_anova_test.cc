// The robust nested ANOVA: the worked examples as the report shows them,
// an outlier moved from the analysis level to the sampling level, the
// fallbacks to the classical mean squares, and the failures of
// degenerate levels in the order the report meets them.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "anova/anova.h"
#include "base/failure.h"
#include "test_support.h"

namespace nestanova {
namespace {


/// One element: its workspace, filled site by site and sample by sample,
/// and its classical analysis, run first as the driver does.
struct AnalysedElement {
  Design design;
  Workspace ws;
  ClassicalResult classical{};
  AnalysedElement(int32_t sites, int32_t samples, int32_t analyses, const std::vector<float>& values)
      : design{1, sites, samples, analyses} {
    fillElement(ws, design, values);
    AnovaObserver quiet;
    classical = classicalAnova(design, ws, quiet);
  }
  /// The robust analysis with its trace, so that the clipped counts are taken.
  RobustResult robust(AnovaObserver& observer) {
    RobustTrace trace;
    return robustAnova(design, ws, classical.meanSquares, observer, &trace);
  }
};

// Nothing is ever clipped (start scales 1, 1.483 × 2 and 1.483 × 5), so each
// robust mean square is the classical one divided by 0.7785.
TEST(RobustAnova, WorkedExample) {
  std::vector<std::string> log;
  RecordFailures failures(log);
  AnalysedElement e(2, 2, 2, {10, 12, 14, 16, 20, 22, 24, 26});
  EventLog observer(log);
  const RobustResult r = e.robust(observer);

  EXPECT_EQ(r.mean.value, 18.0f);
  expectShown(r.components, {7687, 2999, 1603}, {8364, 1273, 364}, 8405);
  const MeanSquares& c = e.classical.meanSquares;
  EXPECT_NEAR(r.meanSquares.geochem.value, c.geochem.value / 0.7785f, 1e-3f);
  EXPECT_NEAR(r.meanSquares.sampling.value, c.sampling.value / 0.7785f, 1e-4f);
  EXPECT_NEAR(r.meanSquares.analysis.value, c.analysis.value / 0.7785f, 1e-5f);
  EXPECT_EQ(r.clipped.analysis, 0);
  EXPECT_EQ(r.clipped.sampling, 0);
  EXPECT_EQ(r.clipped.geochem, 0);

  const float sampleMeans[] = {11, 15, 21, 25};
  for (int32_t g = 0; g < 4; ++g) EXPECT_EQ(e.ws.sampleMeans()[g].value, sampleMeans[g]) << g;
  EXPECT_EQ(e.ws.siteMeans()[0].value, 13.0f);
  EXPECT_EQ(e.ws.siteMeans()[1].value, 23.0f);

  const std::vector<std::string> order = {"mean", "sigmas", "shares(", "share", "share", "share", ")", "total"};
  EXPECT_EQ(log, order);
}

// The 61 is clipped at the analysis level; its sample's robust mean stays
// 40 because the two clipped residuals of a sample of two cancel, so the
// spread moves to the sampling level.
TEST(RobustAnova, OutlierMovesToSamplingLevel) {
  std::vector<std::string> log;
  RecordFailures failures(log);
  AnalysedElement e(3, 2, 2, {10, 12, 14, 16, 20, 22, 24, 26, 15, 17, 19, 61});
  AnovaObserver observer;
  const RobustResult r = e.robust(observer);

  EXPECT_EQ(shown(r.mean, 3), 21333) << std::hexfloat << r.mean.value;
  expectShown(r.components, {3138, 11318, 2032}, {693, 9016, 291}, 11920);
  EXPECT_EQ(e.ws.sampleMeans()[5].value, 40.0f);
  EXPECT_GE(r.clipped.analysis, 2);
  EXPECT_TRUE(log.empty());
}

// The trace of each level names exactly the values that its final pass
// clipped: those whose residual from the pass's start location lies beyond
// the bound. The 61 and its partner in sample (3, 2) are among them.
TEST(RobustAnova, TraceNamesTheClippedValues) {
  AnalysedElement e(3, 2, 2, {10, 12, 14, 16, 20, 22, 24, 26, 15, 17, 19, 61});
  AnovaObserver observer;
  RobustTrace trace;
  const RobustResult r = robustAnova(e.design, e.ws, e.classical.meanSquares, observer, &trace);
  const auto clipped = [](const HuberTrace& t, const Real* values, int32_t members) {
    std::vector<int32_t> at;
    for (size_t g = 0; g < t.startLocations.size(); ++g)
      for (int32_t m = 0; m < members; ++m) {
        const size_t i = g * static_cast<size_t>(members) + static_cast<size_t>(m);
        const Real residual{values[i] - t.startLocations[g]};
        if (residual.value > t.bound.value || residual.value < -t.bound.value) at.push_back(static_cast<int32_t>(i));
      }
    return at;
  };
  EXPECT_EQ(trace.analysis.startLocations.size(), 6u);
  EXPECT_EQ(trace.sampling.startLocations.size(), 3u);
  EXPECT_EQ(trace.geochem.startLocations.size(), 1u);
  const std::vector<int32_t> analysis = clipped(trace.analysis, e.ws.observations(), 2);
  EXPECT_EQ(static_cast<int64_t>(analysis.size()), r.clipped.analysis);
  EXPECT_EQ(analysis, (std::vector<int32_t>{10, 11}));
  EXPECT_EQ(static_cast<int64_t>(clipped(trace.sampling, e.ws.sampleMeans(), 2).size()), r.clipped.sampling);
  EXPECT_EQ(static_cast<int64_t>(clipped(trace.geochem, e.ws.siteMeans(), 3).size()), r.clipped.geochem);
  EXPECT_GT(trace.analysis.scale.value, 0.0f);
}

// Equal analyses within every sample: the analysis level's deviations are
// all 0, its start scale falls back to √MSA = 0, the first pass keeps 0 and
// the sample means stay put; the levels above are untouched by it.
TEST(RobustAnova, EveryAnalysisEqual) {
  std::vector<std::string> log;
  RecordFailures failures(log);
  AnalysedElement e(2, 2, 2, {10, 10, 14, 14, 20, 20, 24, 24});
  AnovaObserver observer;
  const RobustResult r = e.robust(observer);

  EXPECT_EQ(r.meanSquares.analysis.value, 0.0f);
  EXPECT_EQ(r.components.sigmaAnalysis.value, 0.0f);
  EXPECT_GT(r.components.sigmaSampling.value, 0.0f);
  EXPECT_GT(r.components.sigmaGeochem.value, 0.0f);
  const float sampleMeans[] = {10, 14, 20, 24};
  for (int32_t g = 0; g < 4; ++g) EXPECT_EQ(e.ws.sampleMeans()[g].value, sampleMeans[g]) << g;
  EXPECT_EQ(r.mean.value, 17.0f);
  EXPECT_TRUE(log.empty());
}

// Every value the same: every level falls back to a classical mean square
// of 0; the geochem level's relative change then divides by its zero
// scale, before the mean is ready, and the zero total fails the 3 shares.
TEST(RobustAnova, AllValuesEqual) {
  std::vector<std::string> log;
  RecordFailures failures(log);
  AnalysedElement e(2, 2, 2, std::vector<float>(8, 7.0f));
  log.clear();  // the classical analysis's own failures
  EventLog observer(log);
  const RobustResult r = e.robust(observer);

  EXPECT_EQ(r.mean.value, 7.0f);
  const VarianceComponents& vc = r.components;
  for (Real v : {r.meanSquares.geochem, r.meanSquares.sampling, r.meanSquares.analysis, vc.sigmaGeochem,
                 vc.sigmaSampling, vc.sigmaAnalysis, vc.shareGeochem, vc.shareSampling, vc.shareAnalysis,
                 vc.totalSigma})
    EXPECT_EQ(v.value, 0.0f);
  const std::vector<std::string> order = {"fail 4/2", "mean",     "sigmas", "shares(",  "fail 4/2", "share",
                                          "fail 4/2", "share",    "fail 4/2", "share",  ")",        "total"};
  EXPECT_EQ(log, order);
}

// A size of 1 makes one level's groups single values: its factor c is 0,
// its scale divisor 0 (a division by zero), and its mean square 0. With one
// site the geochem level's relative change divides by the zero scale too.
TEST(RobustAnova, LevelOfSingleValues) {
  struct Case {
    const char* name;
    int32_t sites, samples, analyses;
    Real MeanSquares::*zero;
    size_t failures;
  };
  const Case cases[] = {
      {"one analysis per sample", 3, 2, 1, &MeanSquares::analysis, 1},
      {"one sample per site", 3, 1, 2, &MeanSquares::sampling, 1},
      {"one site", 1, 2, 2, &MeanSquares::geochem, 2},
  };
  std::vector<float> values;
  for (int v = 1; v <= 12; ++v) values.push_back(static_cast<float>(v * v % 17));
  for (const auto& c : cases) {
    std::vector<std::string> log;
    RecordFailures failures(log);
    AnalysedElement e(c.sites, c.samples, c.analyses, values);
    log.clear();
    AnovaObserver observer;
    const RobustResult r = e.robust(observer);
    EXPECT_EQ(log, std::vector<std::string>(c.failures, "fail 4/2")) << c.name;
    EXPECT_EQ((r.meanSquares.*c.zero).value, 0.0f) << c.name;
    EXPECT_GT(r.components.totalSigma.value, 0.0f) << c.name;
  }
}

// The robust analysis starts from the classical sample means only: what the
// classical analysis left in the site means is never read.
TEST(RobustAnova, IgnoresClassicalSiteMeans) {
  std::vector<std::string> log;
  RecordFailures failures(log);
  const std::vector<float> values = {10, 12, 14, 16, 20, 22, 24, 26, 15, 17, 19, 61};
  AnalysedElement clean(3, 2, 2, values);
  AnalysedElement poisoned(3, 2, 2, values);
  for (int32_t i = 0; i < 3; ++i) poisoned.ws.siteMeans()[i] = Real{1e30f};
  AnovaObserver observer;
  const RobustResult a = clean.robust(observer);
  const RobustResult b = poisoned.robust(observer);
  EXPECT_EQ(bitsOf(a.mean), bitsOf(b.mean));
  EXPECT_EQ(bitsOf(a.components.totalSigma), bitsOf(b.components.totalSigma));
  EXPECT_EQ(bitsOf(a.meanSquares.geochem), bitsOf(b.meanSquares.geochem));
  EXPECT_TRUE(log.empty());
}

// The largest pooled list, 240 × 5 × 5 = 6000 values, seeded. Doubling every
// value is exact in every formula (the rounding of a stored value does not
// depend on its binary exponent), so every location and sigma doubles and
// every share stays as it was, bit for bit.
TEST(RobustAnova, FullPooledListScalesExactly) {
  std::mt19937 rng(6000);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  std::vector<float> values, doubled;
  for (int32_t i = 0; i < 240; ++i) {
    const float site = 50.0f + 4.0f * noise(rng);
    for (int32_t j = 0; j < 5; ++j) {
      const float sample = site + 2.0f * noise(rng);
      for (int32_t k = 0; k < 5; ++k) {
        const float x = std::round((sample + noise(rng)) * 64.0f) / 64.0f;
        values.push_back(x);
        doubled.push_back(2.0f * x);
      }
    }
  }
  std::vector<std::string> log;
  RecordFailures failures(log);
  AnalysedElement e(240, 5, 5, values);
  AnalysedElement d(240, 5, 5, doubled);
  AnovaObserver observer;
  const RobustResult r = e.robust(observer);
  const RobustResult r2 = d.robust(observer);

  EXPECT_EQ(r2.mean.value, 2.0f * r.mean.value);
  EXPECT_EQ(r2.components.sigmaGeochem.value, 2.0f * r.components.sigmaGeochem.value);
  EXPECT_EQ(r2.components.sigmaSampling.value, 2.0f * r.components.sigmaSampling.value);
  EXPECT_EQ(r2.components.sigmaAnalysis.value, 2.0f * r.components.sigmaAnalysis.value);
  EXPECT_EQ(bitsOf(r2.components.shareGeochem), bitsOf(r.components.shareGeochem));
  EXPECT_EQ(bitsOf(r2.components.shareAnalysis), bitsOf(r.components.shareAnalysis));
  EXPECT_EQ(r.clipped.analysis, r2.clipped.analysis);
  EXPECT_NEAR(r.components.sigmaAnalysis.value, 1.0f, 0.1f);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace nestanova
