// nestanova-summary's bootstrap (bootstrap.cc): the percentile ranks, the
// draws, and the intervals of whole runs.
#include "summary/figures/bootstrap.h"
#include "summary_support.h"

namespace {

using namespace summary_testing;
using nestanova::summary::percentileInterval;

// --- bootstrap -----------------------------------------------------------------

TEST(SummaryBootstrap, PercentileAtNearestRanks) {
  std::vector<float> thousand;
  for (int i = 1000; i >= 1; --i) thousand.push_back(static_cast<float>(i));
  EXPECT_EQ(percentileInterval(thousand), (std::pair{25.0f, 975.0f}));
  std::vector<float> ten = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  EXPECT_EQ(percentileInterval(ten), (std::pair{1.0f, 10.0f}));
  std::vector<double> one = {0x1.8p-3};
  EXPECT_EQ(percentileInterval(one), (std::pair{0x1.8p-3, 0x1.8p-3}));
  std::vector<double> none;
  EXPECT_EQ(percentileInterval(none), std::nullopt);
}

// Other confidences take their ranks the same way: ⌈γ × B⌉ and ⌈(1 − γ) × B⌉.
TEST(SummaryBootstrap, PercentileRanksOfAConfidence) {
  struct Case {
    double confidence;
    int low, high;  // 1-based ranks of 1000 values
  };
  for (const Case c : {Case{90, 50, 950}, Case{99, 5, 995}, Case{99.9, 1, 1000}, Case{80.2, 99, 901}, Case{50, 250, 750}}) {
    std::vector<double> values;
    for (int i = 1000; i >= 1; --i) values.push_back(i);
    EXPECT_EQ(percentileInterval(values, c.confidence), (std::pair{double(c.low), double(c.high)})) << c.confidence;
  }
}

TEST_F(SummaryTest, BootstrapIsReproducibleForASeed) {
  fixture("outlier.dat");
  const RunResult a = summary("--design 3x2x2 --bootstrap 200 --seed 42 outlier.dat");
  const RunResult b = summary("--design 3x2x2 --bootstrap 200 --seed 42 outlier.dat");
  const RunResult c = summary("--design 3x2x2 --bootstrap 200 --seed 43 outlier.dat");
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out, c.out);
  // Each resample's draws depend on its index alone: any number of threads
  // gives the same intervals.
  for (const char* threads : {"1", "3", "16"})
    EXPECT_EQ(summary(std::string("--design 3x2x2 --bootstrap 200 --seed 42 --threads ") + threads + " outlier.dat").out,
              a.out)
        << threads << " threads";
  const auto robust = csvRows(a.out).at(1);
  for (const char* figure : {"sigma_sampling", "sigma_analysis", "sigma_measurement"}) {
    const double low = std::stod(robust.at(std::string(figure) + "_low"));
    const double high = std::stod(robust.at(std::string(figure) + "_high"));
    EXPECT_LE(low, high) << figure;
  }
  EXPECT_EQ(csvRows(a.out).at(0).at("sigma_total_low"), "");  // the classical intervals have no total
}

// The bootstrap's intervals follow --confidence: the same resamples (the
// same seed) at 90 % give intervals inside those at 95 %.
TEST_F(SummaryTest, BootstrapFollowsTheConfidence) {
  fixture("outlier.dat");
  const auto at90 = csvRows(summary("--design 3x2x2 --bootstrap 400 --confidence 90 outlier.dat").out).at(1);
  const auto at95 = csvRows(summary("--design 3x2x2 --bootstrap 400 outlier.dat").out).at(1);
  for (const char* figure : {"bootstrap_sigma_sampling", "bootstrap_sigma_analysis", "bootstrap_sigma_measurement"}) {
    EXPECT_GE(std::stod(at90.at(std::string(figure) + "_low")), std::stod(at95.at(std::string(figure) + "_low")));
    EXPECT_LE(std::stod(at90.at(std::string(figure) + "_high")), std::stod(at95.at(std::string(figure) + "_high")));
  }
  EXPECT_NE(summary("--design 3x2x2 --bootstrap 400 --confidence 90 --format json outlier.dat")
                .out.find("\"bootstrap\": {\"resamples\": 400, \"seed\": 1, \"confidence\": 90}"),
            std::string::npos);
}

TEST_F(SummaryTest, BootstrapOfIdenticalSites) {
  // Every resample is the element itself: the intervals shrink to the
  // element's own robust sigmas. The robust site means never spread: in
  // double the geochem sigma of each resample is 0, while nestanova's
  // analysis leaves it empty in every resample (with --arithmetic single,
  // whose bootstrap intervals are the robust line's intervals).
  data("f.dat", "10 12 14 16\r\n10 12 14 16\r\n10 12 14 16\r\n");
  for (const bool single : {false, true}) {
    SCOPED_TRACE(single ? "single" : "double");
    const RunResult run = summary(std::string("--design 3x2x2 --bootstrap 50 ") + (single ? "--arithmetic single " : "") +
                                  "f.dat");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto robust = csvRows(run.out).at(1);
    const std::string prefix = single ? "" : "bootstrap_";
    for (const char* figure : {"sigma_sampling", "sigma_analysis", "sigma_measurement"}) {
      EXPECT_EQ(robust.at(prefix + figure + "_low"), robust.at(figure)) << figure;
      EXPECT_EQ(robust.at(prefix + figure + "_high"), robust.at(figure)) << figure;
    }
    if (single) {
      EXPECT_EQ(robust.at("sigma_geochem_low"), "");
      EXPECT_EQ(robust.at("sigma_total_high"), "");
      EXPECT_NE(robust.at("notes").find("geochem sigma interval: 50 of 50 resamples left out"), std::string::npos)
          << robust.at("notes");
    } else {
      EXPECT_EQ(robust.at("bootstrap_sigma_geochem_low"), "0");
      EXPECT_EQ(robust.at("bootstrap_sigma_geochem_high"), "0");
      EXPECT_EQ(robust.at("bootstrap_sigma_total_high"), robust.at("sigma_total"));
    }
  }
}

}  // namespace
