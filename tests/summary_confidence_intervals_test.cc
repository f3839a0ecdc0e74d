// Confidence intervals of the classical sigma values, against hand
// calculations from the printed chi-square and F tables.
#include "summary/confidence_intervals.h"

#include "summary_support.h"

namespace nestanova::summary {
namespace {

using namespace summary_testing;

TEST(ConfidenceIntervals, HandCalculations) {
  // Table values: χ²(0.975; 8) = 17.535, χ²(0.025; 8) = 2.180,
  // χ²(0.95; 6) = 12.592, χ²(0.05; 6) = 1.635, χ²(0.975; 3) = 9.348,
  // χ²(0.025; 3) = 0.2158, χ²(0.975; 6) = 14.449, χ²(0.025; 6) = 1.237,
  // χ²(0.975; 11) = 21.920, χ²(0.025; 11) = 3.816, χ²(0.975; 12) = 23.337,
  // χ²(0.025; 12) = 4.404, F(0.975; 11, 12) = 3.321, F(0.025; 11, 12) = 0.2916.
  const struct {
    const char* name;
    std::vector<MeanSquareTerm> terms;  ///< a difference when `difference`
    bool difference;
    double confidence, low, high;
  } cases[] = {
      // √(8 · 4 / 17.535), √(8 · 4 / 2.180)
      {"analysis: MSA 4 on 8, 95 %", {{1.0, 4.0, 8.0}}, false, 95, 1.35091, 3.83154},
      // √(6 · 4 / 12.592), √(6 · 4 / 1.635)
      {"analysis: MSA 4 on 6, 90 %", {{1.0, 4.0, 6.0}}, false, 90, 1.38059, 3.83086},
      // θ = 6; G = 0.6791, 0.5848; H = 12.902, 3.8491:
      // 6 − √(3.3955² + 0.5848²), 6 + √(64.51² + 3.849²)
      {"measurement: 5 on 3 plus 1 on 6", {{0.5, 10.0, 3.0}, {0.5, 2.0, 6.0}}, false, 95, 1.59830, 8.40387},
      // θ = 24; G1 = 0.4982, H2 = 1.7249, G12 = −0.0976, so L = 11.524;
      // H1 = 1.8828, G2 = 0.4858, H12 = −0.1218, so U = 71.040
      {"geochem: (MSG 100 on 11 − MSS 4 on 12) / 4", {{0.25, 100.0, 11.0}, {0.25, 4.0, 12.0}}, true, 95, 3.39471,
       8.42852},
      // θ = 4 − 1 < 0: the lower bound is 0.
      {"sampling: (MSS 10 on 3 − MSA 2 on 6) / 2", {{0.5, 10.0, 3.0}, {0.5, 2.0, 6.0}}, true, 95, 0.0, 8.26897},
  };
  for (const auto& c : cases) {
    const Interval<double> interval = c.difference
                                          ? differenceSigmaInterval(c.terms[0], c.terms[1], c.confidence)
                                          : sumSigmaInterval(c.terms, c.confidence);
    ASSERT_TRUE(interval) << c.name;
    EXPECT_NEAR(interval->first, c.low, 2e-4 * (1.0 + c.low)) << c.name;
    EXPECT_NEAR(interval->second, c.high, 2e-4 * c.high) << c.name;
  }
}

TEST(ConfidenceIntervals, DifferenceWithAKnownSecondTermIsExact) {
  // With MS2 known (ν2 → ∞) the interval of c1·MS1 − c2·MS2 is the
  // chi-square interval of c1·MS1 shifted by c2·MS2.
  const MeanSquareTerm first{0.5, 40.0, 5.0};
  const auto exact = sumSigmaInterval({&first, 1}, 95);
  const auto shifted = differenceSigmaInterval(first, {0.5, 2.0, 1e9}, 95);
  ASSERT_TRUE(exact && shifted);
  const double a = exact->first * exact->first - 1.0, b = exact->second * exact->second - 1.0;
  EXPECT_NEAR(shifted->first, std::sqrt(a), 1e-5);
  EXPECT_NEAR(shifted->second, std::sqrt(b), 1e-5);
}

TEST(ConfidenceIntervals, NothingWithoutDegreesOfFreedom) {
  EXPECT_FALSE(sumSigmaInterval(std::vector<MeanSquareTerm>{{1.0, 4.0, 0.0}}, 95));
  EXPECT_FALSE(differenceSigmaInterval({1.0, 4.0, 3.0}, {1.0, 1.0, 0.0}, 95));
  // An empty mean square (one site) leaves only the geochem interval empty.
  const ClassicalIntervals ci = classicalIntervals({std::nullopt, 12.0f, 4.0f}, balancedLayout({0, 1, 2, 2}), 95);
  EXPECT_FALSE(ci.sigmaGeochem);
  EXPECT_TRUE(ci.sigmaSampling && ci.sigmaAnalysis && ci.measurementSigma);
  EXPECT_TRUE(ci.notes.empty());
  // A layout whose geochem variance needs three mean squares (n0' ≠ n0):
  // no geochem interval, with a note.
  const ClassicalIntervals three =
      classicalIntervals({40.0f, 12.0f, 4.0f}, {4.0 / 3, 5.0 / 3, 3.0, {7, 8, 8}}, 95);
  EXPECT_FALSE(three.sigmaGeochem);
  EXPECT_TRUE(three.sigmaSampling);
  EXPECT_EQ(three.notes, std::vector<std::string>{"geochem interval: not given where the geochem variance needs three mean squares"});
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
  EXPECT_EQ(rows[1].at("confidence"), "");  // the robust intervals come only from the bootstrap
  EXPECT_EQ(rows[1].at("sigma_analysis_low"), "");

  const RunResult json = summary("--design 2x2x3 --format json t.dat");
  EXPECT_NE(json.out.find("\"analysis\": [" + rows[0].at("sigma_analysis_low") + ", " +
                          rows[0].at("sigma_analysis_high") + "]"),
            std::string::npos)
      << json.out;
  const RunResult table = summary("--design 2x2x3 --format table --confidence 90 t.dat");
  EXPECT_NE(table.out.find("\n90 % sigma analysis "), std::string::npos) << table.out;
}

}  // namespace
}  // namespace nestanova::summary
