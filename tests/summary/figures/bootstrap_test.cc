// nestanova-summary's bootstrap (bootstrap.cc): the percentile ranks, the
// draws, and the intervals of whole runs.
#include "summary/figures/bootstrap.h"
#include "summary_support.h"

namespace {

using namespace summary_testing;
using nestanova::summary::drawBelow;
using nestanova::summary::percentileInterval;
using nestanova::summary::resampleGenerator;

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

TEST(SummaryBootstrap, DrawsCoverEveryIndexOnly) {
  std::mt19937_64 generator = resampleGenerator(1, 1, 0);
  std::vector<int> seen(7);
  for (int i = 0; i < 7000; ++i) {
    const uint32_t d = drawBelow(generator, 7);
    ASSERT_LT(d, 7u);
    ++seen[d];
  }
  for (const int count : seen) EXPECT_GT(count, 800);
  EXPECT_EQ(drawBelow(generator, 1), 0u);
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

TEST_F(SummaryTest, BootstrapOfIdenticalSites) {
  // Every resample is the element itself: the intervals shrink to the
  // element's own robust sigmas, and every resample leaves the geochem sigma
  // empty, since the robust site means never spread.
  data("f.dat", "10 12 14 16\r\n10 12 14 16\r\n10 12 14 16\r\n");
  const RunResult run = summary("--design 3x2x2 --bootstrap 50 f.dat");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto robust = csvRows(run.out).at(1);
  for (const char* figure : {"sigma_sampling", "sigma_analysis", "sigma_measurement"}) {
    EXPECT_EQ(robust.at(std::string(figure) + "_low"), robust.at(figure)) << figure;
    EXPECT_EQ(robust.at(std::string(figure) + "_high"), robust.at(figure)) << figure;
  }
  EXPECT_EQ(robust.at("sigma_geochem_low"), "");
  EXPECT_EQ(robust.at("sigma_total_high"), "");
  EXPECT_NE(robust.at("notes").find("geochem sigma interval: 50 of 50 resamples left out"), std::string::npos)
      << robust.at("notes");
}

}  // namespace
