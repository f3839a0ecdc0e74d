// The robust nested analysis for any replication:
// - on balanced designs, to the bit the double port of nestanova's balanced
//   steps (written out again here, step by step, as the oracle), and close
//   to nestanova's own single-precision analysis;
// - on clean normal data, unbiased as the classical analysis is (seeded);
// - against an outlier at each level, as resistant on unbalanced designs as
//   on balanced ones (seeded);
// - on the cost-saving design, lost cells and one analysis per sample.
#include "summary/figures/robust_nested_anova.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <random>
#include <sstream>
#include <vector>

#include "anova/anova.h"
#include "anova/workspace.h"
#include "summary/figures/nested_components.h"
#include "summary/figures/robust_intervals.h"
#include "summary_support.h"

namespace nestanova::summary {
namespace {

using summary_testing::hex;

// ---------------------------------------------------------------------------
// The oracle: nestanova's balanced robust analysis, step by step, in double.

double portMedian(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t h = v.size() / 2;
  return v.size() % 2 == 0 ? (v[h] + v[h - 1]) * 0.5 : v[h];
}

/// Huber's proposal 2 on G groups of n: the group size's factor, the
/// winsorised residuals from the locations the pass starts with, the scale
/// from β × G × (n − 1), the locations moved by the mean winsorised residual;
/// stopped by the rule, a cycle of two passes or the 10 000th pass.
void portHuber(const std::vector<double>& v, size_t G, size_t n, std::vector<double>& loc, double& s, bool exact) {
  const double c = std::sqrt((static_cast<double>(n) - 1.0) / static_cast<double>(n)) * 1.5;
  const double divisor = 0.7785 * static_cast<double>(G * (n - 1));
  std::vector<double> before[2] = {loc, {}};
  double beforeScale[2] = {s, 0.0};
  for (int pass = 1;; ++pass) {
    const double previous = s, b = s * c;
    double ss = 0.0;
    for (size_t g = 0; g < G; ++g) {
      double sum = 0.0;
      for (size_t m = 0; m < n; ++m) {
        const double e = std::max(std::min(v[g * n + m] - loc[g], b), -b);
        sum += e;
        ss += e * e;
      }
      loc[g] += sum / static_cast<double>(n);
    }
    s = std::sqrt(ss / divisor);
    if (exact ? s == previous : (s == 0.0 || std::fabs(s - previous) / s < 1e-7)) return;
    if (pass == 10000) return;
    if (pass >= 2 && s == beforeScale[pass % 2] && loc == before[pass % 2]) return;
    beforeScale[pass % 2] = s;
    before[pass % 2] = loc;
  }
}

struct PortResult {
  double mean, msGeochem, msSampling, msAnalysis;
};

/// x holds S × R × A values, sample-major; `classical` the fallbacks.
PortResult balancedPort(const std::vector<double>& x, size_t S, size_t R, size_t A, const NestedMeanSquares& classical) {
  std::vector<double> sampleMeans(S * R), pooled;
  for (size_t g = 0; g < S * R; ++g) {
    double sum = 0.0;
    for (size_t k = 0; k < A; ++k) sum += x[g * A + k];
    sampleMeans[g] = sum / static_cast<double>(A);
  }
  for (size_t g = 0; g < S * R; ++g)
    for (size_t k = 0; k < A; ++k) pooled.push_back(std::fabs(x[g * A + k] - sampleMeans[g]));
  double s = portMedian(pooled);
  if (!(s > 0.0)) s = std::sqrt(*classical.analysis);
  portHuber(x, S * R, A, sampleMeans, s, true);
  PortResult r{};
  r.msAnalysis = s * s;

  std::vector<double> siteMeans(S);
  pooled.clear();
  for (size_t i = 0; i < S; ++i)
    siteMeans[i] = portMedian({sampleMeans.begin() + static_cast<long>(i * R), sampleMeans.begin() + static_cast<long>(i * R + R)});
  for (size_t i = 0; i < S; ++i)
    for (size_t j = 0; j < R; ++j) pooled.push_back(std::fabs(sampleMeans[i * R + j] - siteMeans[i]));
  s = portMedian(pooled) * 1.483;
  if (!(s > 0.0)) s = std::sqrt(*classical.sampling / static_cast<double>(A));
  portHuber(sampleMeans, S, R, siteMeans, s, true);
  r.msSampling = static_cast<double>(A) * s * s;

  std::vector<double> m{portMedian(siteMeans)};
  pooled.clear();
  for (size_t i = 0; i < S; ++i) pooled.push_back(std::fabs(siteMeans[i] - m[0]));
  s = portMedian(pooled) * 1.483;
  if (!(s > 0.0)) s = std::sqrt(*classical.geochem / static_cast<double>(R * A));
  portHuber(siteMeans, 1, S, m, s, false);
  r.msGeochem = s * s * static_cast<double>(A) * static_cast<double>(R);
  r.mean = m[0];
  return r;
}

/// The classical balanced mean squares, from the textbook sums.
NestedMeanSquares classicalBalanced(const std::vector<double>& x, size_t S, size_t R, size_t A) {
  std::vector<double> sm(S * R, 0.0), site(S, 0.0);
  double grand = 0.0;
  for (size_t g = 0; g < S * R; ++g) {
    for (size_t k = 0; k < A; ++k) sm[g] += x[g * A + k] / static_cast<double>(A);
    site[g / R] += sm[g] / static_cast<double>(R);
  }
  for (const double v : site) grand += v / static_cast<double>(S);
  double ssa = 0, sss = 0, ssg = 0;
  for (size_t g = 0; g < S * R; ++g) {
    for (size_t k = 0; k < A; ++k) ssa += (x[g * A + k] - sm[g]) * (x[g * A + k] - sm[g]);
    sss += static_cast<double>(A) * (sm[g] - site[g / R]) * (sm[g] - site[g / R]);
  }
  for (const double v : site) ssg += static_cast<double>(R * A) * (v - grand) * (v - grand);
  return {ssg / static_cast<double>(S - 1), sss / static_cast<double>(S * (R - 1)),
          ssa / static_cast<double>(S * R * (A - 1))};
}

NestedLists nested(const std::vector<double>& x, size_t S, size_t R, size_t A) {
  NestedLists v(S, std::vector<std::vector<double>>(R));
  for (size_t i = 0; i < S; ++i)
    for (size_t j = 0; j < R; ++j) v[i][j].assign(x.begin() + static_cast<long>((i * R + j) * A),
                                                  x.begin() + static_cast<long>((i * R + j + 1) * A));
  return v;
}

/// Random balanced data of several kinds: plain normal, coarsely rounded
/// (ties, and medians of 0 that fall back on the classical mean squares),
/// every sample's analyses equal, and normal with gross outliers.
std::vector<double> randomData(std::mt19937_64& gen, size_t count, int kind) {
  std::normal_distribution<double> z;
  std::vector<double> x(count);
  const double site = 100.0 + 10.0 * z(gen);
  for (size_t i = 0; i < count; ++i) {
    double v = site + 3.0 * z(gen);
    if (kind == 1) v = std::round(v);
    if (kind == 2) v = std::round(site);
    if (kind == 3 && i % 7 == 3) v += 80.0 * z(gen);
    x[i] = v;
  }
  return x;
}

TEST(RobustNestedAnova, BalancedIsTheDoublePortToTheBit) {
  std::mt19937_64 gen(20261225);
  for (int round = 0; round < 400; ++round) {
    const size_t S = 2 + gen() % 14, R = 2 + gen() % 3, A = 2 + gen() % 3;
    const int kind = static_cast<int>(gen() % 4);
    std::vector<double> x = randomData(gen, S * R * A, kind);
    // Sites apart from one another, so that the geochem level has a spread.
    for (size_t i = 0; i < x.size(); ++i) x[i] += 5.0 * static_cast<double>(i / (R * A));
    const NestedMeanSquares classical = classicalBalanced(x, S, R, A);
    const PortResult port = balancedPort(x, S, R, A, classical);
    const RobustNestedAnova r = robustNestedAnova(nested(x, S, R, A), classical);
    SCOPED_TRACE(::testing::Message() << "design " << S << "x" << R << "x" << A << ", kind " << kind);
    ASSERT_TRUE(r.meanSquares.geochem && r.meanSquares.sampling && r.meanSquares.analysis);
    EXPECT_EQ(hex(r.mean), hex(port.mean));
    EXPECT_EQ(hex(*r.meanSquares.analysis), hex(port.msAnalysis));
    EXPECT_EQ(hex(*r.meanSquares.sampling), hex(port.msSampling));
    EXPECT_EQ(hex(*r.meanSquares.geochem), hex(port.msGeochem));
    // And the components are the balanced ones: (MSG − MSS) / (R A), (MSS − MSA) / A.
    EXPECT_EQ(hex(*r.variances.geochem),
              hex(std::max(port.msGeochem - port.msSampling, 0.0) / static_cast<double>(R * A)));
    EXPECT_EQ(hex(*r.variances.sampling),
              hex(std::max(port.msSampling - port.msAnalysis, 0.0) / static_cast<double>(A)));
  }
}

// Data whose analysis level ends in a cycle of two passes, found by a
// search with the port: one site whose samples' locations come back after
// 4 to 16 passes. The iteration ends in the port's state, to the bit.
TEST(RobustNestedAnova, ACycleOfTwoPassesEndsAsThePortsDoes) {
  const struct {
    size_t R, A;
    std::vector<double> x;
  } cases[] = {
      {3, 2, {0.2, 0.3, 0.3, 5, 0.7, 7}},
      {4, 3, {2, 56, 50, 6, 0.3, 6, 0.7, 0.2, 50.2, 0.3, 53, 0.2}},
      {4, 3, {0, 0.6, 53, 54, 0.3, 8, 50.7, 3, 0, 0, 5, 0.4}},
      {2, 2, {0.1, 0.8, 0.2, 0.3}},
      {3, 2, {0.3, 5, 6, 4, 3, 0.8}},
  };
  for (const auto& c : cases) {
    const NestedMeanSquares classical = classicalBalanced(c.x, 1, c.R, c.A);
    const PortResult port = balancedPort(c.x, 1, c.R, c.A, classical);
    const RobustNestedAnova r = robustNestedAnova(nested(c.x, 1, c.R, c.A), classical);
    ASSERT_TRUE(r.meanSquares.analysis && r.meanSquares.sampling);
    EXPECT_EQ(hex(*r.meanSquares.analysis), hex(port.msAnalysis)) << c.x[0];
    EXPECT_EQ(hex(*r.meanSquares.sampling), hex(port.msSampling)) << c.x[0];
  }
}

// The double port follows nestanova's own single-precision analysis, to
// the precision of single precision, on data that single precision holds.
TEST(RobustNestedAnova, BalancedFollowsNestanovasAnalysis) {
  std::mt19937_64 gen(7);
  for (int round = 0; round < 60; ++round) {
    const int32_t S = 3 + static_cast<int32_t>(gen() % 10), R = 2, A = 2;
    std::vector<float> values;
    std::vector<double> x;
    std::normal_distribution<double> z;
    for (int32_t i = 0; i < S * R * A; ++i) {
      const float v = static_cast<float>(std::round((50.0 + 4.0 * i / (R * A) + z(gen)) * 64.0) / 64.0);
      values.push_back(v);
      x.push_back(v);
    }
    Design design{1, S, R, A};
    auto ws = std::make_unique<Workspace>();
    ws->fitDesign(design);
    size_t at = 0;
    for (int32_t i = 0; i < S; ++i)
      for (int32_t j = 0; j < R; ++j)
        for (int32_t k = 0; k < A; ++k) ws->observation(i, j, k) = Real{values[at++]};
    AnovaObserver quiet;
    const ClassicalResult classical = classicalAnova(design, *ws, quiet);
    const RobustResult single = robustAnova(design, *ws, classical.meanSquares, quiet);
    const RobustNestedAnova r = robustNestedAnova(nested(x, static_cast<size_t>(S), 2, 2),
                                                  classicalBalanced(x, static_cast<size_t>(S), 2, 2));
    const auto close = [](double a, float b) { return std::fabs(a - b) <= 2e-4 * std::fabs(a) + 1e-9; };
    EXPECT_TRUE(close(r.mean, single.mean.value)) << r.mean << " " << single.mean.value;
    EXPECT_TRUE(close(*r.meanSquares.analysis, single.meanSquares.analysis.value));
    EXPECT_TRUE(close(*r.meanSquares.sampling, single.meanSquares.sampling.value));
    EXPECT_TRUE(close(*r.meanSquares.geochem, single.meanSquares.geochem.value));
  }
}

// The outlier file examples/outlier.dat (3 × 2 × 2, the 61 at site 3,
// sample 2): its two residuals are clipped at the analysis level and the
// spread moves to the sampling level, as nestanova reports it.
TEST(RobustNestedAnova, OutlierFile) {
  const std::vector<double> x = {10, 12, 14, 16, 20, 22, 24, 26, 15, 17, 19, 61};
  const RobustNestedAnova r = robustNestedAnova(nested(x, 3, 2, 2), classicalBalanced(x, 3, 2, 2));
  EXPECT_NEAR(r.mean, 21.333, 5e-4);
  EXPECT_NEAR(std::sqrt(*r.variances.geochem), 3.138, 5e-4);
  EXPECT_NEAR(std::sqrt(*r.variances.sampling), 11.318, 5e-4);
  EXPECT_NEAR(std::sqrt(*r.variances.analysis), 2.032, 5e-4);
  ASSERT_EQ(r.clipped.analysis, 2);
  ASSERT_EQ(r.downWeighted.size(), 2u);
  EXPECT_EQ(r.downWeighted[0].level, RobustLevel::analysis);
  EXPECT_EQ(r.downWeighted[1].site, 2);
  EXPECT_EQ(r.downWeighted[1].sample, 1);
  EXPECT_EQ(r.downWeighted[1].analysis, 1);
  EXPECT_EQ(r.downWeighted[1].value, 61.0);
  EXPECT_NEAR(r.downWeighted[1].residual, 21.0 / std::sqrt(*r.meanSquares.analysis), 1e-12);
  EXPECT_NEAR(r.downWeighted[0].residual, -r.downWeighted[1].residual, 1e-12);
}

// ---------------------------------------------------------------------------
// Unbalanced designs.

/// A data set of the normal nested model at `sites` sites, sample j of a
/// site with analyses[j] analyses: {2, 1} is the cost-saving design.
NestedLists drawn(std::mt19937_64& gen, size_t sites, const std::vector<int>& analyses, double sg, double ss,
                   double sa) {
  std::normal_distribution<double> z;
  NestedLists v(sites);
  for (auto& site : v) {
    const double g = 50.0 + sg * z(gen);
    for (const int count : analyses) {
      const double s = g + ss * z(gen);
      auto& sample = site.emplace_back();
      for (int k = 0; k < count; ++k) sample.push_back(s + sa * z(gen));
    }
  }
  return v;
}

/// A balanced 2 × 2 design with each cell lost with a chance of 1 in 6
/// (never a whole site).
NestedLists lostCells(std::mt19937_64& gen, size_t sites, double sg, double ss, double sa) {
  std::normal_distribution<double> z;
  NestedLists v(sites);
  for (auto& site : v) {
    const double g = 50.0 + sg * z(gen);
    for (int j = 0; j < 2; ++j) {
      const double s = g + ss * z(gen);
      std::vector<double> sample;
      for (int k = 0; k < 2; ++k) {
        const double x = s + sa * z(gen);
        if (gen() % 6 != 0) sample.push_back(x);
      }
      if (!sample.empty()) site.push_back(sample);
    }
    if (site.empty()) site.push_back({g});
  }
  return v;
}

/// The classical mean squares and layout for unequal replication, by the
/// textbook's sums about the weighted means.
struct Classical {
  NestedMeanSquares ms;
  NestedLayout layout;
};
Classical classicalOf(const NestedLists& v) {
  double N = 0, B = 0, a = static_cast<double>(v.size()), total = 0, within = 0, nij2 = 0, ni2 = 0;
  for (const auto& site : v) {
    double ni = 0, sq = 0;
    for (const auto& sample : site) {
      B += 1;
      ni += static_cast<double>(sample.size());
      sq += static_cast<double>(sample.size() * sample.size());
      for (const double x : sample) total += x;
    }
    N += ni, within += sq / ni, nij2 += sq, ni2 += ni * ni;
  }
  const double mean = total / N;
  double ssg = 0, sss = 0, ssa = 0;
  for (const auto& site : v) {
    double ni = 0, st = 0;
    for (const auto& sample : site) {
      double t = 0;
      for (const double x : sample) t += x;
      const double m = t / static_cast<double>(sample.size());
      for (const double x : sample) ssa += (x - m) * (x - m);
      ni += static_cast<double>(sample.size());
      st += t;
    }
    const double sm = st / ni;
    for (const auto& sample : site) {
      double t = 0;
      for (const double x : sample) t += x;
      const double m = t / static_cast<double>(sample.size());
      sss += static_cast<double>(sample.size()) * (m - sm) * (m - sm);
    }
    ssg += ni * (sm - mean) * (sm - mean);
  }
  Classical c;
  c.layout = {(N - within) / (B - a), (within - nij2 / N) / (a - 1), (N - ni2 / N) / (a - 1), {a - 1, B - a, N - B}};
  if (a > 1) c.ms.geochem = ssg / (a - 1);
  if (B > a) c.ms.sampling = sss / (B - a);
  if (N > B) c.ms.analysis = ssa / (N - B);
  return c;
}

// Nothing clipped at the two lower levels of a cost-saving data set: the
// analysis level's mean square is the classical one ÷ 0.7785 (each pair's
// two residuals are ±half its difference), and the sampling level's scale
// is the pooled spread of the two sample means about their plain mean,
// Σ_i Σ_j (ȳ_ij − ȳ_i)² ÷ (0.7785 × sites), times n_S = 4/3.
TEST(RobustNestedAnova, CostSavingByHand) {
  const NestedLists v = {{{10.0, 10.4}, {11.0}}, {{20.0, 20.2}, {20.5}}, {{15.0, 15.6}, {14.6}},
                          {{12.0, 12.2}, {12.9}}, {{17.0, 17.4}, {16.4}}, {{25.0, 25.4}, {25.1}}};
  const Classical c = classicalOf(v);
  const RobustNestedAnova r = robustNestedAnova(v, c.ms);
  EXPECT_EQ(r.clipped.analysis, 0);
  EXPECT_EQ(r.clipped.sampling, 0);
  EXPECT_NEAR(*r.meanSquares.analysis, *c.ms.analysis / 0.7785, 1e-12);
  double spread = 0;
  for (const auto& site : v) {
    const double m1 = (site[0][0] + site[0][1]) / 2, m2 = site[1][0], m = (m1 + m2) / 2;
    spread += (m1 - m) * (m1 - m) + (m2 - m) * (m2 - m);
  }
  EXPECT_NEAR(*r.meanSquares.sampling, 4.0 / 3.0 * spread / (0.7785 * 6), 1e-12);
  EXPECT_DOUBLE_EQ(r.layout.n0, 4.0 / 3.0);
  EXPECT_DOUBLE_EQ(r.layout.n0Prime, 4.0 / 3.0);
  EXPECT_DOUBLE_EQ(r.layout.n0Second, 8.0 / 3.0);
  EXPECT_EQ(r.layout.freedom.geochem, 5);
  EXPECT_EQ(r.layout.freedom.sampling, 6);
  EXPECT_EQ(r.layout.freedom.analysis, 6);
  ASSERT_TRUE(r.variances.geochem && r.variances.sampling && r.variances.analysis);
}

// One analysis per sample, two or three samples at a site, one site with a
// single sample: no analysis level, and σ²g = (MSG − MSS) ÷ g all the same,
// g the harmonic mean of the samples per site.
TEST(RobustNestedAnova, OneAnalysisPerSample) {
  const NestedLists v = {{{10}, {12}}, {{20}, {23}, {21}}, {{15}}, {{30}, {28}}, {{18}, {17}}};
  const RobustNestedAnova r = robustNestedAnova(v, classicalOf(v).ms);
  EXPECT_FALSE(r.meanSquares.analysis);
  EXPECT_FALSE(r.variances.analysis);
  EXPECT_FALSE(r.variances.sampling);
  ASSERT_TRUE(r.meanSquares.sampling && r.meanSquares.geochem && r.variances.geochem);
  EXPECT_EQ(r.layout.n0, 1.0);
  EXPECT_EQ(r.layout.n0Prime, 1.0);
  const double g = 5.0 / (1.0 / 2 + 1.0 / 3 + 1.0 / 1 + 1.0 / 2 + 1.0 / 2);
  EXPECT_NEAR(r.layout.n0Second, g, 1e-12);
  EXPECT_NEAR(*r.variances.geochem, std::max(*r.meanSquares.geochem - *r.meanSquares.sampling, 0.0) / g, 1e-9);
  EXPECT_EQ(r.layout.freedom.sampling, 5);
}

// Levels without degrees of freedom are empty, never a division by zero;
// a lone value is its own mean.
TEST(RobustNestedAnova, LevelsWithoutFreedom) {
  struct Case {
    const char* name;
    NestedLists values;
    bool geochem, sampling, analysis;
  };
  const Case cases[] = {
      {"one value", {{{7}}}, false, false, false},
      {"one site", {{{1, 2}, {4, 6}}}, false, true, true},
      {"one sample per site", {{{1, 2}}, {{5, 6}}, {{9, 9.5}}}, true, false, true},
      {"no sample with two values", {{{1}, {2}}, {{5}, {7}}}, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RobustNestedAnova r = robustNestedAnova(c.values, classicalOf(c.values).ms);
    EXPECT_EQ(r.meanSquares.geochem.has_value(), c.geochem);
    EXPECT_EQ(r.meanSquares.sampling.has_value(), c.sampling);
    EXPECT_EQ(r.meanSquares.analysis.has_value(), c.analysis);
    EXPECT_TRUE(std::isfinite(r.mean));
  }
  EXPECT_EQ(robustNestedAnova({{{7}}}, {}).mean, 7.0);
}

// On clean normal data the robust components of unbalanced designs agree
// with the classical ones within sampling error: over 600 seeded data sets
// of 20 sites, the mean difference robust − classical of each component lies
// within four standard errors of that mean difference, and 5 % of the true
// component, of 0. The 5 % is the small-sample bias of Huber's scale, whose
// consistency factor is asymptotic: about +0.7/ν of a variance on ν degrees
// of freedom, as large in the balanced design as in the others (+1.3 % of
// σ²a at its 40, +3.6 % at the cost-saving design's 20).
TEST(RobustNestedAnova, CleanDataAgreesWithClassical) {
  const double truth[3] = {4.0, 1.0, 1.0};
  for (const int kind : {0, 1, 2}) {
    const bool cost = kind == 0;
    SCOPED_TRACE(kind == 0 ? "cost-saving" : kind == 1 ? "lost cells" : "balanced");
    std::mt19937_64 gen(cost ? 11 : 12);
    double sum[3] = {}, squares[3] = {};
    const int sets = 600;
    for (int t = 0; t < sets; ++t) {
      const NestedLists v = kind == 1 ? lostCells(gen, 20, 2, 1, 1)
                                       : drawn(gen, 20, cost ? std::vector{2, 1} : std::vector{2, 2}, 2, 1, 1);
      const Classical c = classicalOf(v);
      const NestedVariances cv = componentsOfMeanSquares(c.ms, c.layout);
      const NestedVariances rv = robustNestedAnova(v, c.ms).variances;
      const double d[3] = {*rv.geochem - *cv.geochem, *rv.sampling - *cv.sampling, *rv.analysis - *cv.analysis};
      for (int k = 0; k < 3; ++k) sum[k] += d[k], squares[k] += d[k] * d[k];
    }
    for (int k = 0; k < 3; ++k) {
      const double mean = sum[k] / sets, sd = std::sqrt(squares[k] / sets - mean * mean);
      EXPECT_LT(std::fabs(mean), 4.0 * sd / std::sqrt(double(sets)) + 0.05 * truth[k]) << "component " << k;
    }
  }
}

// An outlier at each level moves the robust figures of unbalanced designs
// about as little as those of the balanced design it was cut from: over 200
// seeded 8 × 2 × 2 data sets, the median ratio contaminated ÷ clean of the
// level's robust sigma stays within 1.3 × that of the balanced design (and
// below 1.6), while the classical sigma of the level grows at least 3-fold.
TEST(RobustNestedAnova, OutlierResistanceLikeBalanced) {
  enum Cut { Balanced, CostSaving, LostCell };
  const char* levels[] = {"analysis", "sampling", "geochem"};
  for (int level = 0; level < 3; ++level) {
    double medians[3][2];  // per cut: robust, classical
    for (const Cut cut : {Balanced, CostSaving, LostCell}) {
      std::mt19937_64 gen(100 + static_cast<unsigned>(level));
      std::vector<double> robust, classical;
      for (int t = 0; t < 200; ++t) {
        NestedLists v = drawn(gen, 8, {2, 2}, 2, 1, 1);
        if (cut == CostSaving) for (auto& site : v) site[1].pop_back();
        if (cut == LostCell) v[5][0].pop_back();
        NestedLists bad = v;
        if (level == 0) bad[2][0][0] += 40;
        if (level == 1) for (double& x : bad[3][1]) x += 40;
        if (level == 2) for (auto& sample : bad[6]) for (double& x : sample) x += 80;
        const auto sigma = [&](const NestedVariances& nv) {
          return std::sqrt(level == 0 ? *nv.analysis : level == 1 ? *nv.sampling : *nv.geochem);
        };
        const Classical cv = classicalOf(v), cb = classicalOf(bad);
        robust.push_back(sigma(robustNestedAnova(bad, cb.ms).variances) / sigma(robustNestedAnova(v, cv.ms).variances));
        classical.push_back(sigma(componentsOfMeanSquares(cb.ms, cb.layout)) /
                            sigma(componentsOfMeanSquares(cv.ms, cv.layout)));
      }
      medians[cut][0] = medianOf(robust);
      medians[cut][1] = medianOf(classical);
    }
    SCOPED_TRACE(levels[level]);
    for (const Cut cut : {Balanced, CostSaving, LostCell}) {
      EXPECT_GT(medians[cut][1], 3.0) << "cut " << cut;
      EXPECT_LT(medians[cut][0], 1.6) << "cut " << cut;
      EXPECT_LT(medians[cut][0], 1.3 * medians[Balanced][0]) << "cut " << cut;
    }
  }
}

// Precise data: values near 10 000 that differ by thousandths, which
// binary32 cannot hold. In double the robust figures are those of the
// thousandths themselves (a shift moves no robust sigma), to 1e-7 of each.
TEST(RobustNestedAnova, PreciseDataKeepTheirSpread) {
  std::mt19937_64 gen(5);
  for (int round = 0; round < 20; ++round) {
    NestedLists near10k, small;
    for (int i = 0; i < 8; ++i) {
      auto& site = near10k.emplace_back();
      auto& plain = small.emplace_back();
      const int siteShift = static_cast<int>(gen() % 5);
      for (const int analyses : {2, 1}) {
        auto& sample = site.emplace_back();
        auto& plainSample = plain.emplace_back();
        for (int k = 0; k < analyses; ++k) {
          const int d = siteShift + static_cast<int>(gen() % 4);
          sample.push_back(10000.0 + d / 1000.0);
          plainSample.push_back(d / 1000.0);
        }
      }
    }
    const NestedVariances a = robustNestedAnova(near10k, classicalOf(near10k).ms).variances;
    const NestedVariances b = robustNestedAnova(small, classicalOf(small).ms).variances;
    for (const auto& [x, y] : {std::pair{a.geochem, b.geochem}, std::pair{a.sampling, b.sampling},
                               std::pair{a.analysis, b.analysis}}) {
      ASSERT_TRUE(x && y);
      EXPECT_NEAR(std::sqrt(*x), std::sqrt(*y), 1e-7 * std::sqrt(*y) + 1e-12);
    }
  }
}

// ---------------------------------------------------------------------------
// The helpers.

TEST(RobustNestedAnova, MediansAndHarmonicMeans) {
  EXPECT_EQ(medianOf({3, 1, 2}), 2.0);
  EXPECT_EQ(medianOf({4, 1, 3, 2}), 2.5);
  EXPECT_EQ(medianOf({2, 2, 1, 2}), 2.0);
  EXPECT_EQ(medianOf({-1, -3}), -2.0);
  EXPECT_EQ(medianOf({5}), 5.0);
  EXPECT_DOUBLE_EQ(harmonicMean({2, 1}, {1, 1}), 4.0 / 3.0);
  EXPECT_DOUBLE_EQ(harmonicMean({2, 1}, {3, 1}), 4.0 / 2.5);
  // Equal counts give the count itself, which Σw ÷ Σ(w ÷ x) need not.
  for (const double n : {3.0, 7.0, 49.0, 98.0})
    EXPECT_EQ(harmonicMean(std::vector<double>(49, n), std::vector<double>(49, 0.1)), n);
}

TEST(NestedComponents, FromMeanSquares) {
  struct Case {
    NestedMeanSquares ms;
    NestedLayout layout;
    std::optional<double> g, s, a;
  };
  const Case cases[] = {
      {{20, 10, 2}, {2, 2, 4, {}}, 2.5, 4, 2},
      {{20, 10, std::nullopt}, {1, 1, 2.5, {}}, 4, std::nullopt, std::nullopt},
      {{5, 10, 2}, {2, 2, 4, {}}, 0, 4, 2},
      {{20, 1, 2}, {2, 2, 4, {}}, 4.75, 0, 2},
      // The cost-saving coefficients: (30 − 10 − (5/4 − 1)(10 − 2)) ÷ 3.
      {{30, 10, 2}, {4.0 / 3, 5.0 / 3, 3, {}}, 6, 6, 2},
      {{30, 10, std::nullopt}, {4.0 / 3, 5.0 / 3, 3, {}}, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const NestedVariances v = componentsOfMeanSquares(c.ms, c.layout);
    EXPECT_EQ(v.geochem.has_value(), c.g.has_value());
    if (v.geochem && c.g) {
      EXPECT_NEAR(*v.geochem, *c.g, 1e-12);
    }
    EXPECT_EQ(v.sampling, c.s);
    EXPECT_EQ(v.analysis, c.a);
  }
}

// The efficiency against a plain numerical integration of the normal
// density (Simpson's rule on [0, k] and [k, 12], where the integrands are
// smooth).
TEST(RobustIntervals, ScaleEfficiencyByIntegration) {
  const auto integrate = [](auto f, double from, double to) {
    const int n = 20000;
    const double h = (to - from) / n;
    double sum = 0;
    for (int i = 0; i <= n; ++i) {
      const double z = from + i * h, w = i == 0 || i == n ? 1 : i % 2 ? 4 : 2;
      sum += w * 2.0 * f(z) * std::exp(-z * z / 2) / std::sqrt(2 * M_PI);
    }
    return sum * h / 3;
  };
  for (const double k : {1.0, 1.5, 2.0}) {
    const auto square = [](double z) { return z * z; };
    const double inner = integrate(square, 0, k), outer = integrate([](double) { return 1.0; }, k, 12);
    const double beta = inner + k * k * outer;
    const double second = integrate([](double z) { return z * z * z * z; }, 0, k) + k * k * k * k * outer;
    EXPECT_NEAR(huberScaleEfficiency(k), 2 * inner * inner / (second - beta * beta), 1e-9) << "k " << k;
  }
  EXPECT_NEAR(huberScaleEfficiency(1.5), 0.7252, 5e-5);
  EXPECT_NEAR(huberScaleEfficiency(8.0), 1.0, 1e-9);
}

// With n0' = n0 (one analysis per sample) the geochem interval takes no
// part of MS analysis, so it is had without one, and is the same with one.
TEST(RobustIntervals, GeochemIntervalWithoutAnalysisMeanSquare) {
  const NestedLayout layout{1, 1, 2.5, {7, 9, 3}};
  const SigmaIntervals without = sigmaIntervals({20, 10, std::nullopt}, layout, 95);
  const SigmaIntervals with = sigmaIntervals({20, 10, 4}, layout, 95);
  ASSERT_TRUE(without.sigmaGeochem);
  EXPECT_EQ(without.sigmaGeochem, with.sigmaGeochem);
  EXPECT_FALSE(without.sigmaSampling);
  EXPECT_FALSE(without.sigmaAnalysis);
  EXPECT_FALSE(sigmaIntervals({20, 10, std::nullopt}, {4.0 / 3, 5.0 / 3, 3, {7, 8, 8}}, 95).sigmaGeochem);
}

}  // namespace
}  // namespace nestanova::summary
