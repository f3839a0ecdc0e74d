// The classical nested ANOVA: the worked examples as the report shows them,
// floored components, the rounding of running sums after each addition, and
// the failures of degenerate designs in the order the report meets them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anova/anova.h"
#include "base/failure.h"
#include "test_support.h"

namespace nestanova {
namespace {

/// A workspace laid out for a sites × samples × analyses design and filled
/// site by site, sample by sample.
struct Element {
  Design design;
  Workspace ws;
  Element(int32_t sites, int32_t samples, int32_t analyses, const std::vector<float>& values)
      : design{1, sites, samples, analyses} {
    fillElement(ws, design, values);
  }
};

TEST(ClassicalAnova, WorkedExample) {
  std::vector<std::string> log;
  RecordFailures failures(log);
  EventLog observer(log);
  Element e(2, 2, 2, {10, 12, 14, 16, 20, 22, 24, 26});
  const ClassicalResult r = classicalAnova(e.design, e.ws, observer);

  EXPECT_EQ(r.grandMean.value, 18.0f);
  EXPECT_EQ(r.sumsOfSquares.geochem.value, 200.0f);
  EXPECT_EQ(r.sumsOfSquares.sampling.value, 32.0f);
  EXPECT_EQ(r.sumsOfSquares.analysis.value, 8.0f);
  EXPECT_EQ(r.meanSquares.geochem.value, 200.0f);
  EXPECT_EQ(r.meanSquares.sampling.value, 16.0f);
  EXPECT_EQ(r.meanSquares.analysis.value, 2.0f);
  expectShown(r.components, {6782, 2646, 1414}, {8364, 1273, 364}, 7416);
  EXPECT_NEAR(r.components.totalVariance.value, 55.0f, 1e-5f);

  // Left in the workspace for the robust analysis.
  const float sampleMeans[] = {11, 15, 21, 25};
  for (int32_t g = 0; g < 4; ++g) EXPECT_EQ(e.ws.sampleMeans()[g].value, sampleMeans[g]) << g;
  EXPECT_EQ(e.ws.siteMeans()[0].value, 13.0f);
  EXPECT_EQ(e.ws.siteMeans()[1].value, 23.0f);

  const std::vector<std::string> order = {"mean", "sums", "sigmas", "shares(", "share", "share", "share", ")",
                                          "total"};
  EXPECT_EQ(log, order);
}

TEST(ClassicalAnova, SamplingComponentFloored) {
  std::vector<std::string> log;
  RecordFailures failures(log);
  AnovaObserver observer;
  Element e(2, 2, 2, {10, 14, 11, 13, 20, 24, 21, 23});
  const ClassicalResult r = classicalAnova(e.design, e.ws, observer);

  EXPECT_EQ(r.sumsOfSquares.geochem.value, 200.0f);
  EXPECT_EQ(r.sumsOfSquares.sampling.value, 0.0f);
  EXPECT_EQ(r.sumsOfSquares.analysis.value, 20.0f);
  EXPECT_EQ(r.meanSquares.sampling.value, 0.0f);
  EXPECT_EQ(r.meanSquares.analysis.value, 5.0f);
  EXPECT_EQ(r.components.sigmaSampling.value, 0.0f);
  expectShown(r.components, {7071, 0, 2236}, {9091, 0, 909}, 7416);
  EXPECT_TRUE(log.empty());
}

// Each running sum is stored after every addition, so the order of the
// values changes a mean. With ties away from zero:
//   2^24 + 1 = 16777217 (halfway) -> 16777218;  + 1 -> 16777220;  / 3 -> 5592406.5
//   1 + 1 = 2;  + 2^24 -> 16777218 exactly;                        / 3 -> 5592406
TEST(ClassicalAnova, RunningSumsRoundAfterEachAddition) {
  std::vector<std::string> log;
  RecordFailures failures(log);
  AnovaObserver observer;
  const float big = 0x1p24f;
  Element e(2, 1, 3, {big, 1, 1, 1, 1, big});
  classicalAnova(e.design, e.ws, observer);
  EXPECT_EQ(e.ws.sampleMeans()[0].value, 5592406.5f) << std::hexfloat << e.ws.sampleMeans()[0].value;
  EXPECT_EQ(e.ws.sampleMeans()[1].value, 5592406.0f) << std::hexfloat << e.ws.sampleMeans()[1].value;
}

TEST(ClassicalAnova, AllValuesEqual) {
  std::vector<std::string> log;
  RecordFailures failures(log);
  EventLog observer(log);
  Element e(3, 2, 2, std::vector<float>(12, 7.0f));
  const ClassicalResult r = classicalAnova(e.design, e.ws, observer);

  EXPECT_EQ(r.grandMean.value, 7.0f);
  EXPECT_EQ(r.sumsOfSquares.geochem.value, 0.0f);
  EXPECT_EQ(r.sumsOfSquares.sampling.value, 0.0f);
  EXPECT_EQ(r.sumsOfSquares.analysis.value, 0.0f);
  const VarianceComponents& vc = r.components;
  for (Real v : {vc.sigmaGeochem, vc.sigmaSampling, vc.sigmaAnalysis, vc.totalVariance, vc.shareGeochem,
                 vc.shareSampling, vc.shareAnalysis, vc.totalSigma})
    EXPECT_EQ(v.value, 0.0f);
  // Each share is its own division by zero, reported as it is computed.
  const std::vector<std::string> order = {"mean",     "sums",  "sigmas",   "shares(", "fail 4/2", "share",
                                          "fail 4/2", "share", "fail 4/2", "share",   ")",        "total"};
  EXPECT_EQ(log, order);
}

TEST(ClassicalAnova, SingleSiteFailsAfterMeanAndSums) {
  std::vector<std::string> log;
  RecordFailures failures(log);
  EventLog observer(log);
  Element e(1, 2, 2, {10, 12, 14, 16});
  const ClassicalResult r = classicalAnova(e.design, e.ws, observer);

  EXPECT_EQ(r.grandMean.value, 13.0f);
  EXPECT_EQ(r.meanSquares.geochem.value, 0.0f);
  EXPECT_EQ(r.meanSquares.sampling.value, 16.0f);
  EXPECT_EQ(r.meanSquares.analysis.value, 2.0f);
  EXPECT_EQ(r.components.sigmaGeochem.value, 0.0f);
  const std::vector<std::string> order = {"mean", "sums", "fail 4/2", "sigmas", "shares(", "share", "share",
                                          "share", ")", "total"};
  EXPECT_EQ(log, order);
}

// Degenerate designs: each division by a zero size or by zero degrees of
// freedom is reported, and the run goes on with a quotient of 0.
TEST(ClassicalAnova, DegenerateDesigns) {
  struct Case {
    const char* name;
    int32_t sites, samples, analyses;
    Real MeanSquares::*zero;  // a mean square that the failure leaves at 0
    int failures;
  };
  const Case cases[] = {
      {"one sample per site", 2, 1, 2, &MeanSquares::sampling, 1},
      {"one analysis per sample", 2, 2, 1, &MeanSquares::analysis, 1},
      // The 4 sample means divide by a = 0 and so do the sampling and
      // geochem sigma values (by a and r × a); the analysis degrees of
      // freedom are 2 × (2 × −1) = −4, not 0; the zero total fails the 3
      // shares.
      {"no analyses", 2, 2, 0, &MeanSquares::analysis, 4 + 2 + 3},
      // The grand mean, the sampling and analysis mean squares (0 degrees of
      // freedom; geochem has −1), and the 3 shares.
      {"no sites", 0, 2, 2, &MeanSquares::analysis, 1 + 2 + 3},
  };
  std::vector<float> values;
  for (int v = 1; v <= 16; ++v) values.push_back(static_cast<float>(v * v));
  for (const auto& c : cases) {
    std::vector<std::string> log;
    RecordFailures failures(log);
    AnovaObserver observer;
    Element e(c.sites, c.samples, c.analyses, values);
    const ClassicalResult r = classicalAnova(e.design, e.ws, observer);
    const std::vector<std::string> expected(static_cast<size_t>(c.failures), "fail 4/2");
    EXPECT_EQ(log, expected) << c.name;
    EXPECT_EQ((r.meanSquares.*c.zero).value, 0.0f) << c.name;
  }
}

// componentsFromMeanSquares on its own, with mean squares chosen so that the
// sigma values are whole numbers or floored.
TEST(ComponentsFromMeanSquares, Table) {
  struct Case {
    const char* name;
    MeanSquares ms;
    int32_t samples, analyses;
    long long sigmas[3];  // as shown with 3 decimals
    long long shares[3];  // as shown with 2 decimals
    long long total;
  };
  const Case cases[] = {
      {"whole sigmas", {Real{166}, Real{22}, Real{4}}, 2, 2, {6000, 3000, 2000}, {7347, 1837, 816}, 7000},
      {"geochem below sampling", {Real{10}, Real{22}, Real{4}}, 2, 2, {0, 3000, 2000}, {0, 6923, 3077}, 3606},
      {"sampling below analysis", {Real{166}, Real{3}, Real{4}}, 2, 2, {6384, 0, 2000}, {9106, 0, 894}, 6690},
      {"equal mean squares", {Real{4}, Real{4}, Real{4}}, 2, 2, {0, 0, 2000}, {0, 0, 10000}, 2000},
      {"geochem by r × a", {Real{156}, Real{21}, Real{1}}, 3, 5, {3000, 2000, 1000}, {6429, 2857, 714}, 3742},
  };
  for (const auto& c : cases) {
    std::vector<std::string> log;
    RecordFailures failures(log);
    AnovaObserver observer;
    const VarianceComponents vc = componentsFromMeanSquares(c.ms, c.samples, c.analyses, observer);
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(log.empty());
    expectShown(vc, c.sigmas, c.shares, c.total);
  }
}

}  // namespace
}  // namespace nestanova
