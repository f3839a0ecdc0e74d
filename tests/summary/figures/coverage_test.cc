// The coverage factor from the degrees of freedom: Student t quantiles,
// Welch–Satterthwaite degrees of freedom, and --coverage t end to end.
#include "summary/figures/coverage.h"

#include "summary_support.h"

namespace nestanova::summary {
namespace {

using namespace summary_testing;

TEST(Coverage, StudentQuantilesAgreeWithTheTables) {
  // Two-sided quantiles from the printed t table, to its three decimals.
  const struct {
    double freedom, confidence, k;
  } cases[] = {{8, 95, 2.306}, {12, 95, 2.179}, {1, 95, 12.706}, {8, 99, 3.355}, {30, 90, 1.697}, {1e7, 95, 1.960}};
  for (const auto& c : cases) {
    const auto k = studentCoverage(c.freedom, c.confidence);
    ASSERT_TRUE(k) << c.freedom;
    EXPECT_NEAR(*k, c.k, 5e-4) << c.freedom << " at " << c.confidence << " %";
  }
  // No distribution without degrees of freedom.
  EXPECT_FALSE(studentCoverage(0.0, 95));
}

TEST(Coverage, WelchSatterthwaiteFreedom) {
  const MeanSquareTerm four8{1.0, 4.0, 8.0};
  const struct {
    const char* name;
    std::vector<MeanSquareTerm> terms;
    std::optional<double> freedom;
  } cases[] = {
      {"one term keeps its own", {four8}, 8.0},
      {"two equal terms add", {four8, four8}, 16.0},
      // (5 + 1)² ÷ (5²/3 + 1²/6) = 36 ÷ 8.5
      {"MSS 10 over 3, MSA 2 over 6, halves", {{0.5, 10.0, 3.0}, {0.5, 2.0, 6.0}}, 36.0 / 8.5},
      {"a term of 0 adds nothing", {four8, {0.0, 7.0, 0.0}}, 8.0},
      {"a term without freedom", {four8, {1.0, 2.0, 0.0}}, std::nullopt},
      {"nothing to spread", {{1.0, 0.0, 8.0}}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto freedom = effectiveFreedom(c.terms);
    ASSERT_EQ(freedom.has_value(), c.freedom.has_value()) << c.name;
    if (freedom) {
      EXPECT_NEAR(*freedom, *c.freedom, 1e-12) << c.name;
    }
  }
}

TEST(Coverage, MeasurementTermsOfANestedLayout) {
  const NestedLayout layout = balancedLayout({0, 3, 2, 2});
  EXPECT_EQ(layout.n0, 2.0);
  EXPECT_EQ(layout.n0Prime, 2.0);
  EXPECT_EQ(layout.n0Second, 4.0);
  EXPECT_EQ(layout.freedom.geochem, 2.0);
  EXPECT_EQ(layout.freedom.sampling, 3.0);
  EXPECT_EQ(layout.freedom.analysis, 6.0);
  const auto both = measurementTerms(10.0, 2.0, layout);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].coefficient * both[0].meanSquare, 5.0);
  EXPECT_EQ(both[0].freedom, 3.0);
  EXPECT_EQ(both[1].coefficient * both[1].meanSquare, 1.0);
  EXPECT_EQ(both[1].freedom, 6.0);
  // Below MSA the sampling sigma is 0: the analysis mean square alone.
  const auto alone = measurementTerms(1.0, 2.0, layout);
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].meanSquare, 2.0);
  EXPECT_EQ(alone[0].freedom, 6.0);
}

TEST_F(SummaryTest, CoverageFromTheDegreesOfFreedom) {
  // Each site's two samples have equal means (2 and 6), so MSS = 0 < MSA:
  // the measurement variance is MSA = 1 alone, with 2 × 2 × (3 − 1) = 8
  // degrees of freedom, and k = t(0.975, 8) = 2.306, so U = 2.306.
  data("t.dat", "1 2 3 3 2 1\r\n5 6 7 7 6 5\r\n");
  const struct {
    const char* options;
    const char *k, *freedom;
    double u;
  } cases[] = {{"--coverage t", "2.306", "8", 2.306}, {"--coverage t --confidence 99", "3.355", "8", 3.355},
               {"--coverage 3", "3", "", 3.0}};
  for (const auto& c : cases) {
    const RunResult run = summary(std::string(c.options) + " --design 2x2x3 t.dat");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto row = csvRows(run.out).at(0);
    EXPECT_NEAR(std::stod(row.at("coverage")), std::stod(c.k), 5e-4) << c.options;
    EXPECT_EQ(row.at("coverage_freedom"), c.freedom) << c.options;
    EXPECT_NEAR(std::stod(row.at("U")), c.u, 5e-4) << c.options;
  }
  const RunResult table = summary("--coverage t --format table --design 2x2x3 t.dat");
  EXPECT_NE(table.out.find("\nk (t, 95 %)  "), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("\ndegrees of freedom  "), std::string::npos) << table.out;
}

TEST_F(SummaryTest, CoverageOfAnUnbalancedElement) {
  // The cost-saving layout at 4 sites (S2A2 never analysed): the unbalanced
  // analysis has n0 = 4/3 and 4 degrees of freedom at both the sampling and
  // the analysis level. σ²_anal = 3.75 and σ²_samp = 4.625 give
  // MSS = 4/3 · 4.625 + 3.75, and the terms MSS/n0 = 7.4375 and
  // (1 − 1/n0) · MSA = 0.9375: ν = 8.375² ÷ ((7.4375² + 0.9375²) / 4) = 4.9926.
  data("cost.csv", "target,S1A1,S1A2,S2A1\r\nP,41,43,47\r\nQ,52,51,49\r\nR,38,42,44\r\nS,60,57,55\r\n");
  const auto row = csvRows(summary("--coverage t cost.csv").out).at(0);
  EXPECT_NEAR(std::stod(row.at("coverage_freedom")), 8.375 * 8.375 / ((7.4375 * 7.4375 + 0.9375 * 0.9375) / 4), 1e-5);
  EXPECT_NEAR(std::stod(row.at("coverage")), 2.5717, 1e-4);  // t(0.975, 4.9926), between 2.776 (4) and 2.571 (5)
}

TEST_F(SummaryTest, CoverageWithoutSpreadIsEmptyWithANote) {
  // No measurement variance at all: no degrees of freedom, no k, no U.
  data("flat.dat", "5 5 5 5\r\n7 7 7 7\r\n");
  const auto row = csvRows(summary("--coverage t --design 2x2x2 flat.dat").out).at(0);
  EXPECT_EQ(row.at("coverage"), "");
  EXPECT_EQ(row.at("U"), "");
  EXPECT_NE(row.at("notes").find("coverage: no degrees of freedom"), std::string::npos) << row.at("notes");
}

}  // namespace
}  // namespace nestanova::summary
