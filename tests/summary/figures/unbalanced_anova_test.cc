// The classical analysis for unequal replication against a hand calculation
// in exact rationals, by the other route: sums of squares from the totals
// (Σ T_i² / n_i − T² / N, ...) instead of the deviations from the means;
// and, for a balanced design, against nestanova's own classical analysis.
#include "summary/figures/unbalanced_anova.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>

#include "anova/anova.h"
#include "anova/workspace.h"
#include "summary/figures/nested_components.h"
#include "summary/output/render.h"
#include "summary_support.h"
#include "base/real.h"

namespace nestanova::summary {
namespace {

/// An exact fraction, always reduced, denominator above 0.
struct Rational {
  __int128 n = 0, d = 1;
  // Left implicit so that plain integers mix into the sums: in Tij + x the int x becomes x/1. The
  // default 0/1 lets every running total start from an unset Rational.
  Rational(__int128 num = 0, __int128 den = 1) : n(num), d(den) {
    if (d < 0) n = -n, d = -d;
    // Euclid's algorithm leaves the greatest common divisor in a: 6/4 ends with a = 2 and becomes
    // 3/2, 0/5 ends with a = 5 and becomes 0/1. The operators all return through this constructor,
    // so each intermediate result is reduced at once; that keeps the cross products small, as
    // nothing checks __int128 for overflow.
    __int128 a = n < 0 ? -n : n, b = d;
    while (b != 0) a = std::exchange(b, a % b);
    if (a > 1) n /= a, d /= a;
  }
  // Rounding enters a hand calculation only here, so take the value as late as possible.
  long double value() const { return static_cast<long double>(n) / static_cast<long double>(d); }
};
Rational operator+(Rational a, Rational b) { return {a.n * b.d + b.n * a.d, a.d * b.d}; }
Rational operator-(Rational a, Rational b) { return {a.n * b.d - b.n * a.d, a.d * b.d}; }
Rational operator*(Rational a, Rational b) { return {a.n * b.n, a.d * b.d}; }
Rational operator/(Rational a, Rational b) { return {a.n * b.d, a.d * b.n}; }
// The sign of n decides alone, because the constructor keeps d above 0.
Rational atLeastZero(Rational a) { return a.n < 0 ? Rational{} : a; }

/// The whole analysis of integer values by hand, in the textbook's steps.
struct HandCalculation {
  Rational mean, ssGeochem, ssSampling, ssAnalysis, n0, n0Prime, n0Second;
  Rational msGeochem, msSampling, msAnalysis, varianceGeochem, varianceSampling, varianceAnalysis;
};

// Gathers raw totals in one pass over sites, samples and values, then takes the sums of squares as
// differences of those totals. The input needs at least two sites, a site with two samples and a
// sample with two values; otherwise one of the degrees of freedom is 0 and a division by it has no
// meaningful result.
HandCalculation byHand(const std::vector<std::vector<std::vector<int>>>& sites) {
  Rational T, squares, sampleTerms, siteTerms, N, withinSites, squaredSamples, squaredSites;
  int64_t a = 0, B = 0;
  for (const auto& site : sites) {
    ++a;
    Rational Ti, ni, nijSquares;
    for (const auto& sample : site) {
      ++B;
      Rational Tij;
      for (const int x : sample) Tij = Tij + x, squares = squares + Rational(x) * x;
      const Rational nij(static_cast<int64_t>(sample.size()));
      sampleTerms = sampleTerms + Tij * Tij / nij;
      Ti = Ti + Tij, ni = ni + nij, nijSquares = nijSquares + nij * nij;
    }
    siteTerms = siteTerms + Ti * Ti / ni;
    T = T + Ti, N = N + ni;
    // For a cost-saving site with samples of 2 and 1 values this adds (4 + 1) / 3 = 5/3; four such
    // sites give 20/3.
    withinSites = withinSites + nijSquares / ni;
    squaredSamples = squaredSamples + nijSquares;
    squaredSites = squaredSites + ni * ni;
  }
  HandCalculation h;
  h.mean = T / N;
  h.ssGeochem = siteTerms - T * T / N;
  h.ssSampling = sampleTerms - siteTerms;
  h.ssAnalysis = squares - sampleTerms;
  // Sites less one, samples less sites, values less samples: the cost-saving design has 4, 8 and
  // 12 of them, so 3, 4 and 4.
  const Rational dfA(a - 1), dfB(B - a), dfE = N - B;
  h.msGeochem = h.ssGeochem / dfA, h.msSampling = h.ssSampling / dfB, h.msAnalysis = h.ssAnalysis / dfE;
  // These are the factors of the variance components in the expected mean squares: sampling holds
  // analysis + n0 · sampling, geochem holds analysis + n0' · sampling + n0'' · geochem. With
  // unequal replication n0 and n0' differ, so the sampling part must be rescaled before it is
  // subtracted.
  h.n0 = (N - withinSites) / dfB;
  h.n0Prime = (withinSites - squaredSamples / N) / dfA;
  h.n0Second = (N - squaredSites / N) / dfA;
  h.varianceAnalysis = h.msAnalysis;
  h.varianceSampling = atLeastZero(h.msSampling - h.msAnalysis) / h.n0;
  // The sampling difference goes in with its sign, before any cut at zero. In the thousandths data
  // below the mean squares are 20.2, 1.8 and 2.5 with n0'/n0 = 1 and n0'' = 4, so this gives (20.2
  // − 2.5 + 0.7) / 4 = 4.6; with the difference cut to 0 first it would be 4.425.
  h.varianceGeochem =
      atLeastZero(h.msGeochem - h.msAnalysis - h.n0Prime / h.n0 * (h.msSampling - h.msAnalysis)) / h.n0Second;
  return h;
}

NestedLists asValues(const std::vector<std::vector<std::vector<int>>>& sites) {
  NestedLists out;
  for (const auto& site : sites) {
    auto& samples = out.emplace_back();
    // The iterator pair converts each int to the list's own value type.
    for (const auto& sample : site) samples.emplace_back(sample.begin(), sample.end());
  }
  return out;
}

// Rounds a long double straight to single precision, with no stop at double, so that the result
// can be compared for equality. The overflow flag is not looked at: the figures here are far from
// the limits.
float stored(long double v) {
  bool overflow = false;
  return roundToStored(v, overflow);
}

void expectClose(long double got, Rational want, const char* what) {
  // The relative part allows a few units in the last place of a double; the absolute part keeps
  // the tolerance above 0 where the wanted figure is 0. For 100 the tolerance is 1.01e-13.
  EXPECT_NEAR(static_cast<double>(got), static_cast<double>(want.value()), 1e-15 * std::fabs(static_cast<double>(want.value())) + 1e-15)
      << what;
}

/// One value removed from a balanced 3 × 2 × 2 element, and the cost-saving
/// design (only the first sample analysed twice) at four sites.
const std::vector<std::vector<std::vector<int>>> OneRemoved = {
    {{10, 12}, {14, 16}}, {{20, 22}, {26}}, {{15, 17}, {19, 23}}};
const std::vector<std::vector<std::vector<int>>> CostSaving = {
    {{41, 43}, {47}}, {{52, 51}, {49}}, {{38, 42}, {44}}, {{60, 57}, {55}}};

TEST(UnbalancedAnova, AgainstTheHandCalculation) {
  for (const auto* sites : {&OneRemoved, &CostSaving}) {
    SCOPED_TRACE(sites == &OneRemoved ? "one value removed" : "cost-saving design");
    const HandCalculation h = byHand(*sites);
    const UnbalancedAnova r = unbalancedAnova(asValues(*sites));
    expectClose(r.mean, h.mean, "mean");
    expectClose(r.ssGeochem, h.ssGeochem, "SS geochem");
    expectClose(r.ssSampling, h.ssSampling, "SS sampling");
    expectClose(r.ssAnalysis, h.ssAnalysis, "SS analysis");
    expectClose(r.n0, h.n0, "n0");
    expectClose(r.n0Prime, h.n0Prime, "n0'");
    expectClose(r.n0Second, h.n0Second, "n0''");
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(r.varianceGeochem && r.varianceSampling && r.varianceAnalysis);
    expectClose(*r.varianceGeochem, h.varianceGeochem, "variance geochem");
    expectClose(*r.varianceSampling, h.varianceSampling, "variance sampling");
    expectClose(*r.varianceAnalysis, h.varianceAnalysis, "variance analysis");

    // The output: each figure the hand calculation's, rounded once.
    const MethodSummary s = unbalancedSummary(r, FigureSettings{});
    // The total is summed as fractions and rounded once, not added up from rounded sigmas.
    const long double total = (h.varianceGeochem + h.varianceSampling + h.varianceAnalysis).value();
    EXPECT_EQ(*s.mean, stored(h.mean.value()));
    EXPECT_EQ(*s.sigmaGeochem, stored(std::sqrt(h.varianceGeochem.value())));
    EXPECT_EQ(*s.sigmaSampling, stored(std::sqrt(h.varianceSampling.value())));
    EXPECT_EQ(*s.sigmaAnalysis, stored(std::sqrt(h.varianceAnalysis.value())));
    EXPECT_EQ(*s.totalSigma, stored(std::sqrt(total)));
    EXPECT_EQ(*s.shareSampling, stored(100 * h.varianceSampling.value() / total));
    EXPECT_TRUE(s.notes.empty());
  }
  // The cost-saving design's coefficients, as the header has them.
  const HandCalculation h = byHand(CostSaving);
  // Cross-multiplied to stay in integers: n0 = (12 − 20/3) / 4 = 4/3, n0' = (20/3 − 20/12) / 3 =
  // 5/3 and n0'' = (12 − 36/12) / 3 = 3.
  EXPECT_EQ(h.n0.n * 3, h.n0.d * 4);
  EXPECT_EQ(h.n0Prime.n * 3, h.n0Prime.d * 5);
  EXPECT_EQ(h.n0Second.n, 3 * h.n0Second.d);
}

/// A balanced element: the coefficients become the design sizes and the
/// figures nestanova's classical analysis gives, to its single precision.
// Precise data: values near 10 000 that differ by thousandths, which
// binary32 cannot even hold (its spacing there is 2^-10, about 0.00098).
// The analysis in double, with its components in double, follows the exact
// calculation of the thousandths (the components do not move with the
// 10 000) to 1e-7 of each sigma; nestanova's single-precision analysis of
// the same values misses a sigma by more than 2 % (4.8 % here).
TEST(UnbalancedAnova, PreciseDataNeedDouble) {
  const std::vector<std::vector<std::vector<int>>> thousandths = {
      {{1, 3}, {2, 5}}, {{7, 6}, {9, 8}}, {{2, 2}, {4, 1}}, {{5, 8}, {6, 6}}, {{3, 4}, {3, 7}}};
  const HandCalculation h = byHand(thousandths);
  // The integers count thousandths, so their sigmas divided by 1000 are in the unit of the values
  // near 10 000.
  const double exact[] = {std::sqrt(static_cast<double>(h.varianceGeochem.value())) / 1000,
                          std::sqrt(static_cast<double>(h.varianceSampling.value())) / 1000,
                          std::sqrt(static_cast<double>(h.varianceAnalysis.value())) / 1000};
  NestedLists values;
  // Hides the function stored() for the rest of this test.
  std::vector<float> stored;
  for (const auto& site : thousandths) {
    auto& samples = values.emplace_back();
    for (const auto& sample : site) {
      auto& analyses = samples.emplace_back();
      for (const int d : sample) {
        analyses.push_back(10000.0 + d / 1000.0);
        // Each offset d from 1 to 9 lands on d steps of 2^-10: 10000.001 becomes 10000.0009765625.
        // The spread between the values thus shrinks by about 2.3 % before any arithmetic is done.
        stored.push_back(static_cast<float>(analyses.back()));
      }
    }
  }
  const UnbalancedAnova anova = unbalancedAnova(values);
  const NestedVariances v = componentsOfMeanSquares(unbalancedMeanSquares(anova), unbalancedLayout(anova));
  const double ours[] = {std::sqrt(*v.geochem), std::sqrt(*v.sampling), std::sqrt(*v.analysis)};
  // The sampling mean square, 1.8, is below the analysis one, 2.5, so the exact sampling sigma is
  // 0. The tolerance at level 1 is then 0 as well, and the computed sigma must be exactly 0.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(ours[k], exact[k], 1e-7 * exact[k]) << "level " << k;

  const Design design{1, 5, 2, 2};
  auto ws = std::make_unique<Workspace>();
  ws->fitDesign(design);
  // The index runs through the values in the order they were pushed: site, then sample, then
  // analysis fastest.
  for (int32_t i = 0, at = 0; i < 5; ++i)
    for (int32_t j = 0; j < 2; ++j)
      for (int32_t k = 0; k < 2; ++k) ws->observation(i, j, k) = Real{stored[static_cast<size_t>(at++)]};
  AnovaObserver quiet;
  const ClassicalResult single = classicalAnova(design, *ws, quiet);
  const float singles[] = {single.components.sigmaGeochem.value, single.components.sigmaSampling.value,
                           single.components.sigmaAnalysis.value};
  double worst = 0;
  // With an exact sampling sigma of 0, a single-precision sigma of 0 gives 0/0, a NaN. std::max
  // keeps its first argument when the comparison is false, so worst has to stand first; the other
  // way round the NaN would be carried on.
  for (int k = 0; k < 3; ++k) worst = std::max(worst, std::fabs(singles[k] - exact[k]) / exact[k]);
  EXPECT_GT(worst, 0.02);
}

TEST(UnbalancedAnova, BalancedIsTheClassicalAnalysis) {
  // The mean squares are 247, 187 and about 148.7, so all three components are above 0 (geochem
  // (247 − 187) / 4 = 15). The tolerance below is purely relative and would demand equality at 0.
  const std::vector<std::vector<std::vector<int>>> balanced = {
      {{10, 12}, {14, 16}}, {{20, 22}, {24, 26}}, {{15, 17}, {19, 61}}};
  const UnbalancedAnova r = unbalancedAnova(asValues(balanced));
  // With 2 × 2 values at each of 3 sites: n0 = (12 − 6) / 3, n0' = (6 − 2) / 2 and n0'' = (12 − 4)
  // / 2.
  EXPECT_EQ(r.n0, 2.0L);
  EXPECT_EQ(r.n0Prime, 2.0L);
  EXPECT_EQ(r.n0Second, 4.0L);
  EXPECT_EQ(r.dfGeochem, 2);
  EXPECT_EQ(r.dfSampling, 3);
  EXPECT_EQ(r.dfAnalysis, 6);

  Design design{1, 3, 2, 2};
  Workspace ws;
  ws.fitDesign(design);
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 2; ++j)
      for (int32_t k = 0; k < 2; ++k) ws.observation(i, j, k) =
            Real(static_cast<float>(balanced[static_cast<size_t>(i)][static_cast<size_t>(j)][static_cast<size_t>(k)]));
  AnovaObserver quiet;
  const ClassicalResult c = classicalAnova(design, ws, quiet);
  const MethodSummary s = unbalancedSummary(r, FigureSettings{});
  // The first entry names std::pair; the type of the other braced entries follows from it.
  for (const auto& [ours, theirs] : {std::pair{*s.mean, c.grandMean.value},
                                     {*s.sigmaGeochem, c.components.sigmaGeochem.value},
                                     {*s.sigmaSampling, c.components.sigmaSampling.value},
                                     {*s.sigmaAnalysis, c.components.sigmaAnalysis.value},
                                     {*s.totalSigma, c.components.totalSigma.value}})
    EXPECT_NEAR(ours, theirs, 4e-7f * std::fabs(theirs)) << std::hexfloat << ours << " " << theirs;
}

TEST(UnbalancedAnova, LevelsWithoutDegreesOfFreedom) {
  // A level without degrees of freedom also empties the levels above it, whose components need its
  // mean square. One sample per site leaves geochem one degree of freedom, yet no geochem sigma.
  // The note names only the level where the cause lies.
  const struct {
    const char* name;
    std::vector<std::vector<std::vector<int>>> sites;
    bool geochem, sampling, analysis;
    std::vector<std::string> notes;
  } cases[] = {
      {"one site", {{{10, 12}, {15}}}, false, true, true,
       {"geochem mean square: no degrees of freedom (one site)"}},
      {"one sample per site", {{{10, 12}}, {{20, 23, 21}}}, false, false, true,
       {"sampling mean square: no degrees of freedom (no site has two samples)"}},
      {"one value per sample", {{{10}, {12}}, {{20}}}, false, false, false,
       {"analysis mean square: no degrees of freedom (no sample has two values)"}},
  };
  for (const auto& c : cases) {
    const MethodSummary s = unbalancedSummary(unbalancedAnova(asValues(c.sites)), FigureSettings{});
    EXPECT_EQ(s.sigmaGeochem.has_value(), c.geochem) << c.name;
    EXPECT_EQ(s.sigmaSampling.has_value(), c.sampling) << c.name;
    EXPECT_EQ(s.sigmaAnalysis.has_value(), c.analysis) << c.name;
    // The total needs all three components, the measurement sigma only sampling and analysis.
    EXPECT_FALSE(s.totalSigma.has_value()) << c.name;
    EXPECT_EQ(s.measurementSigma.has_value(), c.sampling && c.analysis) << c.name;
    EXPECT_TRUE(s.mean.has_value()) << c.name;
    EXPECT_EQ(s.notes, c.notes) << c.name;
  }
}

}  // namespace
}  // namespace nestanova::summary

namespace summary_testing {
namespace {

/// The cost-saving design as a lab exports it, through the whole program:
/// the hand calculation's figures, in double with robust figures beside
/// them, and with --arithmetic single each rounded to single precision, the
/// robust figures left empty with a note.
TEST_F(SummaryTest, CostSavingDesignFromACsvExport) {
  using namespace nestanova::summary;
  // The same values as CostSaving, which the hand calculation below uses; change both together.
  // There is no S2A2 column at all, and the program still reports those cells as missing.
  data("cost.csv", "target,S1A1,S1A2,S2A1\r\nP,41,43,47\r\nQ,52,51,49\r\nR,38,42,44\r\nS,60,57,55\r\n");
  const HandCalculation h = byHand(CostSaving);
  const long double hand[] = {h.mean.value(), std::sqrt(h.varianceGeochem.value()),
                              std::sqrt(h.varianceSampling.value()), std::sqrt(h.varianceAnalysis.value())};
  const char* figures[] = {"mean", "sigma_geochem", "sigma_sampling", "sigma_analysis"};

  // The first row holds the classical figures, the second the robust ones.
  const auto rows = csvRows(summary("cost.csv").out);
  ASSERT_EQ(rows.size(), 2u);
  for (size_t f = 0; f < 4; ++f) {
    const double ours = std::stod(rows[0].at(figures[f]));
    EXPECT_NEAR(ours, static_cast<double>(hand[f]), 1e-14 * ours) << figures[f];
    EXPECT_NE(rows[1].at(figures[f]), "") << figures[f];
  }
  EXPECT_EQ(rows[0].at("notes"), "missing cells: S2A2 of every site");
  EXPECT_EQ(rows[1].at("notes"), "missing cells: S2A2 of every site");
  EXPECT_NE(rows[1].at("sigma_total"), "");
  EXPECT_NE(rows[1].at("U"), "");

  const auto single = csvRows(summary("--arithmetic single cost.csv").out);
  ASSERT_EQ(single.size(), 2u);
  // Compares text, so the way the number is written is checked along with its value.
  for (size_t f = 0; f < 4; ++f) EXPECT_EQ(single[0].at(figures[f]), shortest(stored(hand[f]))) << figures[f];
  EXPECT_EQ(single[0].at("notes"), "missing cells: S2A2 of every site");
  for (const char* figure : {"mean", "sigma_geochem", "sigma_sampling", "sigma_analysis", "sigma_total", "U"})
    EXPECT_EQ(single[1].at(figure), "") << figure;
  // Four sites of 2 × 2 cells make 16, and S2A2 is missing at each of the four.
  EXPECT_EQ(single[1].at("notes"),
            "missing cells: S2A2 of every site; robust analysis: for balanced data only (4 of 16 cells are missing)");
}

}  // namespace
}  // namespace summary_testing
