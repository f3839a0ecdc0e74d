// Confidence intervals of the classical sigma values, against hand
// calculations from the printed chi-square and F tables.
#include "summary/figures/confidence_intervals.h"

#include "summary/figures/robust_intervals.h"
#include "summary_support.h"

namespace nestanova::summary {
namespace {

using namespace summary_testing;

TEST(ConfidenceIntervals, HandCalculations) {
  // Table values: χ²(0.975; 8) = 17.535, χ²(0.025; 8) = 2.180,
  // χ²(0.95; 6) = 12.592, χ²(0.05; 6) = 1.635, χ²(0.975; 3) = 9.348,
  // χ²(0.025; 3) = 0.2158, χ²(0.975; 6) = 14.449, χ²(0.025; 6) = 1.237,
  // χ²(0.975; 11) = 21.920, χ²(0.025; 11) = 3.816, χ²(0.975; 12) = 23.337,
  // χ²(0.025; 12) = 4.404, F(0.975; 11, 12) = 3.321, F(0.025; 11, 12) = 0.2916,
  // χ²(0.975; 7) = 16.013, χ²(0.025; 7) = 1.690.
  const struct {
    const char* name;
    std::vector<MeanSquareTerm> terms;
    double confidence, low, high;
  } cases[] = {
      // √(8 · 4 / 17.535), √(8 · 4 / 2.180)
      {"analysis: MSA 4 on 8, 95 %", {{1.0, 4.0, 8.0}}, 95, 1.35091, 3.83154},
      // √(6 · 4 / 12.592), √(6 · 4 / 1.635)
      {"analysis: MSA 4 on 6, 90 %", {{1.0, 4.0, 6.0}}, 90, 1.38059, 3.83086},
      // θ = 6; G = 0.6791, 0.5848; H = 12.902, 3.8491; with χ²(0.975; 9)
      // = 19.023, G* = 0.3348: 6 − √(3.3955² + 0.5848² + 0.3348 · 5 · 1),
      // 6 + √(64.51² + 3.849²)
      {"measurement: 5 on 3 plus 1 on 6", {{0.5, 10.0, 3.0}, {0.5, 2.0, 6.0}}, 95, 1.52305, 8.40387},
      // θ = 24; G1 = 0.4982, H2 = 1.7249, G12 = −0.0976, so L = 11.524;
      // H1 = 1.8828, G2 = 0.4858, H12 = −0.1218, so U = 71.040
      {"geochem: (MSG 100 on 11 − MSS 4 on 12) / 4", {{0.25, 100.0, 11.0}, {-0.25, 4.0, 12.0}}, 95, 3.39471,
       8.42852},
      // The cost-saving layout (n0 4/3, n0' 5/3, n0'' 3): θ = (MSG − 1.25 MSS
      // + 0.25 MSA) / 3 = 8.833 from MSG 30 on 7, MSS 3 on 8, MSA 1 on 8;
      // χ²(0.975; 15) = 27.488, F(0.975; 7, 8) = 4.529, F(0.025; 7, 8) =
      // 0.2041 give G* = 0.2142, so L = 2.530 and U = 40.193.
      {"geochem of three mean squares", {{1.0 / 3, 30.0, 7.0}, {-1.25 / 3, 3.0, 8.0}, {0.25 / 3, 1.0, 8.0}}, 95,
       1.59070, 6.33976},
      // θ = 4 − 1 < 0: the lower bound is 0.
      {"sampling: (MSS 10 on 3 − MSA 2 on 6) / 2", {{0.5, 10.0, 3.0}, {-0.5, 2.0, 6.0}}, 95, 0.0, 8.26897},
  };
  for (const auto& c : cases) {
    const Interval<double> interval = combinationSigmaInterval(c.terms, c.confidence);
    ASSERT_TRUE(interval) << c.name;
    EXPECT_NEAR(interval->first, c.low, 2e-4 * (1.0 + c.low)) << c.name;
    EXPECT_NEAR(interval->second, c.high, 2e-4 * c.high) << c.name;
  }
}

TEST(ConfidenceIntervals, DifferenceWithAKnownSecondTermIsExact) {
  // With MS2 known (ν2 → ∞) the interval of c1·MS1 − c2·MS2 is the
  // chi-square interval of c1·MS1 shifted by c2·MS2.
  const MeanSquareTerm first{0.5, 40.0, 5.0};
  const auto exact = combinationSigmaInterval({&first, 1}, 95);
  const MeanSquareTerm difference[] = {first, {-0.5, 2.0, 1e9}};
  const auto shifted = combinationSigmaInterval(difference, 95);
  ASSERT_TRUE(exact && shifted);
  const double a = exact->first * exact->first - 1.0, b = exact->second * exact->second - 1.0;
  EXPECT_NEAR(shifted->first, std::sqrt(a), 1e-5);
  EXPECT_NEAR(shifted->second, std::sqrt(b), 1e-5);
}

TEST(ConfidenceIntervals, NothingWithoutDegreesOfFreedom) {
  EXPECT_FALSE(combinationSigmaInterval(std::vector<MeanSquareTerm>{{1.0, 4.0, 0.0}}, 95));
  EXPECT_FALSE(combinationSigmaInterval(std::vector<MeanSquareTerm>{{1.0, 4.0, 3.0}, {-1.0, 1.0, 0.0}}, 95));
  // A term of coefficient 0 takes no part, whatever its freedom.
  EXPECT_EQ(combinationSigmaInterval(std::vector<MeanSquareTerm>{{1.0, 4.0, 8.0}, {0.0, 9.0, 0.0}}, 95),
            combinationSigmaInterval(std::vector<MeanSquareTerm>{{1.0, 4.0, 8.0}}, 95));
  // An empty mean square (one site) leaves only the geochem interval empty.
  const SigmaIntervals ci = sigmaIntervals({std::nullopt, 12.0f, 4.0f}, balancedLayout({0, 1, 2, 2}), 95);
  EXPECT_FALSE(ci.sigmaGeochem);
  EXPECT_TRUE(ci.sigmaSampling && ci.sigmaAnalysis && ci.measurementSigma);
}

TEST_F(SummaryTest, ClassicalIntervalsOfAnUnbalancedElement) {
  // The cost-saving layout at 4 sites: the analysis mean square 3.75 has
  // 4 degrees of freedom, so its interval is √(4 · 3.75 / 11.143) ..
  // √(4 · 3.75 / 0.4844); the geochem variance needs all three mean
  // squares (n0' ≠ n0) and still gets its interval.
  data("cost.csv", "target,S1A1,S1A2,S2A1\r\nP,41,43,47\r\nQ,52,51,49\r\nR,38,42,44\r\nS,60,57,55\r\n");
  const auto row = csvRows(summary("cost.csv").out).at(0);
  EXPECT_NEAR(std::stod(row.at("sigma_analysis_low")), 1.16022, 1e-4);
  EXPECT_NEAR(std::stod(row.at("sigma_analysis_high")), 5.56462, 1e-3);
  const double sigma = std::stod(row.at("sigma_geochem"));
  EXPECT_LT(std::stod(row.at("sigma_geochem_low")), sigma);
  EXPECT_GT(std::stod(row.at("sigma_geochem_high")), sigma);
}

TEST_F(SummaryTest, ClassicalIntervalsInEveryFormat) {
  // MSA = 1 on 8 degrees of freedom, MSS = 0: the analysis and the
  // measurement sigma share the interval √(8 / 17.535) .. √(8 / 2.180).
  data("t.dat", "1 2 3 3 2 1\r\n5 6 7 7 6 5\r\n");
  const RunResult csv = summary("--design 2x2x3 t.dat");
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto rows = csvRows(csv.out);
  for (const char* figure : {"sigma_analysis", "sigma_measurement"}) {
    EXPECT_NEAR(std::stod(rows[0].at(std::string(figure) + "_low")), 0.675457, 1e-5) << figure;
    EXPECT_NEAR(std::stod(rows[0].at(std::string(figure) + "_high")), 1.915771, 1e-5) << figure;
  }
  EXPECT_EQ(rows[0].at("confidence"), "95");
  // The robust intervals come from the robust mean squares on fewer
  // effective degrees of freedom: at the same confidence, wider in ratio.
  EXPECT_EQ(rows[1].at("confidence"), "95");
  const auto ratio = [](const std::map<std::string, std::string>& row) {
    return std::stod(row.at("sigma_analysis_high")) / std::stod(row.at("sigma_analysis_low"));
  };
  EXPECT_GT(ratio(rows[1]), ratio(rows[0]));
  // With --arithmetic single they come only from the bootstrap.
  const auto single = csvRows(summary("--design 2x2x3 --arithmetic single t.dat").out);
  EXPECT_EQ(single[1].at("confidence"), "");
  EXPECT_EQ(single[1].at("sigma_analysis_low"), "");

  const RunResult json = summary("--design 2x2x3 --format json t.dat");
  EXPECT_NE(json.out.find("\"analysis\": [" + rows[0].at("sigma_analysis_low") + ", " +
                          rows[0].at("sigma_analysis_high") + "]"),
            std::string::npos)
      << json.out;
  const RunResult table = summary("--design 2x2x3 --format table --confidence 90 t.dat");
  EXPECT_NE(table.out.find("\n90 % sigma analysis "), std::string::npos) << table.out;
}

}  // namespace
// Nothing is clipped in twosites.dat, so each robust mean square is the
// classical one ÷ 0.7785 and the Welch–Satterthwaite degrees of freedom of
// the robust measurement variance are the classical ones times the
// efficiency of the robust scale; the robust intervals follow --confidence.
TEST_F(SummaryTest, RobustFreedomAndIntervalsFromTheRobustMeanSquares) {
  fixture("twosites.dat");
  const auto rows = csvRows(summary("--design 2x2x2 --coverage t twosites.dat").out);
  ASSERT_EQ(rows.size(), 2u);
  const double classical = std::stod(rows[0].at("coverage_freedom")), robust = std::stod(rows[1].at("coverage_freedom"));
  EXPECT_NEAR(robust, nestanova::summary::huberScaleEfficiency(1.5) * classical, 1e-12 * classical);

  const auto at90 = csvRows(summary("--design 2x2x2 --confidence 90 twosites.dat").out).at(1);
  const auto at95 = csvRows(summary("--design 2x2x2 twosites.dat").out).at(1);
  EXPECT_EQ(at90.at("confidence"), "90");
  for (const char* figure : {"sigma_sampling", "sigma_analysis", "sigma_measurement"}) {
    EXPECT_GE(std::stod(at90.at(std::string(figure) + "_low")), std::stod(at95.at(std::string(figure) + "_low")));
    EXPECT_LT(std::stod(at90.at(std::string(figure) + "_high")), std::stod(at95.at(std::string(figure) + "_high")));
  }
}

}  // namespace nestanova::summary
