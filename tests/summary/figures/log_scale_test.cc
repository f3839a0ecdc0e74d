// The log scale: ln x, the uncertainty factors and the relative standard
// uncertainties, and the values that have no logarithm.
#include "summary/figures/log_scale.h"

#include "summary_support.h"

namespace nestanova::summary {
namespace {

using namespace summary_testing;

TEST(LogScale, FactorAndRelativeUncertainty) {
  const struct {
    double coverage, sigma, factor, relative;
  } cases[] = {
      {2.0, 0.1, 1.2214028, 10.025052},  // e^0.2; 100 √(e^0.01 − 1)
      {1.0, 0.0, 1.0, 0.0},              // no spread: a factor of 1
      {2.0, std::log(2.0) / 2, 2.0, 35.724579},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(uncertaintyFactor(c.coverage, c.sigma), c.factor, 1e-7) << c.sigma;
    EXPECT_NEAR(relativeStandardUncertainty(c.sigma), c.relative, 1e-6) << c.sigma;
  }
}

TEST_F(SummaryTest, LogScaleFiguresFromAHandCalculation) {
  // ln of 1, 2, 2, 4 | 4, 8, 8, 16 is ln 2 × (0, 1 | 1, 2 || 2, 3 | 3, 4):
  // MSA = 0.5, MSS = 1, MSG = 8 in units of (ln 2)², so σ_anal = ln 2 · √0.5,
  // σ_samp = ln 2 / 2 and σ_meas = ln 2 · √0.75. With k = 2 the sampling
  // factor is e^(ln 2) = 2, the analysis factor 2^√2 and the measurement
  // factor 2^√3; u' = 100 √(exp(σ²) − 1), and U% = 2 u'_meas.
  data("l.dat", "1 2 2 4\r\n4 8 8 16\r\n");
  const RunResult run = summary("--design 2x2x2 --log l.dat");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto row = csvRows(run.out).at(0);
  const double ln2 = std::log(2.0);
  const auto relative = [](double sigma) { return 100.0 * std::sqrt(std::expm1(sigma * sigma)); };
  const std::pair<const char*, double> expected[] = {
      {"sigma_sampling", ln2 / 2},
      {"sigma_analysis", ln2 * std::sqrt(0.5)},
      {"sigma_measurement", ln2 * std::sqrt(0.75)},
      {"F_U_sampling", 2.0},
      {"F_U_analysis", std::pow(2.0, std::sqrt(2.0))},
      {"F_U_measurement", std::pow(2.0, std::sqrt(3.0))},
      {"u_rel_sampling", relative(ln2 / 2)},
      {"u_rel_analysis", relative(ln2 * std::sqrt(0.5))},
      {"u_rel_measurement", relative(ln2 * std::sqrt(0.75))},
      {"U_percent", 2.0 * relative(ln2 * std::sqrt(0.75))},
  };
  for (const auto& [column, value] : expected) EXPECT_NEAR(std::stod(row.at(column)), value, 1e-6 * value) << column;

  // The table and JSON carry the factors; linear data has no such column.
  EXPECT_NE(summary("--design 2x2x2 --log --format table l.dat").out.find("\nF_U sampling "), std::string::npos);
  EXPECT_NE(summary("--design 2x2x2 --log --format json l.dat").out.find("\"F_U\": {\"sampling\": " + row.at("F_U_sampling")),
            std::string::npos);
  const RunResult linear = summary("--design 2x2x2 l.dat");
  EXPECT_EQ(linear.out.find("F_U"), std::string::npos);
  EXPECT_EQ(summary("--design 2x2x2 --format table l.dat").out.find("F_U"), std::string::npos);
}

TEST_F(SummaryTest, LogScaleNeedsPositiveValues) {
  const struct {
    const char *bytes, *message;
  } cases[] = {
      {"1 2 0 4\r\n4 8 8 16\r\n", "f.dat: element 1, site 1, sample 2, analysis 1: --log needs values above 0, not 0\n"},
      {"1 2 2 4\r\n4 8 8 -1.5\r\n",
       "f.dat: element 1, site 2, sample 2, analysis 2: --log needs values above 0, not -1.5\n"},
      {"1 2 2 4\r\n4 8 8 16\r\n1 2 2 4\r\n4 -0 8 16\r\n",  // a zero is read as +0
       "f.dat: element 2, site 2, sample 1, analysis 2: --log needs values above 0, not 0\n"},
  };
  for (const auto& c : cases) {
    data("f.dat", c.bytes);
    const RunResult run = summary("--design 2x2x2 --log f.dat");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace nestanova::summary
