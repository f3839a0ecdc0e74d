// nestanova-summary's bootstrap (bootstrap.cc): the percentile ranks, the
// draws, the threads that share the resamples, and the intervals of whole
// runs.
#include "summary/figures/bootstrap.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <stdexcept>
#include <thread>

#include "summary_support.h"

namespace {

using namespace summary_testing;
using nestanova::summary::BootstrapIntervals;
using nestanova::summary::percentileInterval;
using nestanova::summary::ResampleAnalysis;
using nestanova::summary::ResampleAnalysisMaker;
using nestanova::summary::ResampleFigures;
using nestanova::summary::resampleSites;
using nestanova::summary::SpareCores;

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

// The two ranks are found by selection where that gives what sorting gives:
// lists full of ties, with infinities, and, sorted instead, with a NaN or a
// −0 beside a 0, against the sorted list at the nearest ranks.
TEST(SummaryBootstrap, PercentileBySelectionAsBySorting) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  std::mt19937 random(5);
  struct Case {
    std::vector<double> pool;  // the values the list is drawn from
    size_t size;
    size_t low, high;  // 0-based ranks at 95 %
  };
  const Case cases[] = {
      {{1, 2, 3}, 1000, 24, 974},
      {{0.5, -inf, inf, 7}, 1000, 24, 974},
      {{4, 4, 1, 9, 2.5}, 40, 0, 38},
      {{3, 1, 2}, 7, 0, 6},
      {{nan, 1, 2, 3}, 1000, 24, 974},
      {{-0.0, 0.0, 1}, 1000, 24, 974},
      {{-0.0, 0.0}, 40, 0, 38},
  };
  for (const Case& c : cases) {
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<double> values;
      for (size_t i = 0; i < c.size; ++i) values.push_back(c.pool[random() % c.pool.size()]);
      std::vector<double> sorted = values;
      std::sort(sorted.begin(), sorted.end());
      const auto interval = percentileInterval(values);
      ASSERT_TRUE(interval);
      const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
      EXPECT_TRUE(same(interval->first, sorted[c.low]) && same(interval->second, sorted[c.high]))
          << c.size << " values from " << c.pool.size() << ", trial " << trial << ": " << interval->first << " "
          << interval->second;
    }
  }
}

/// A cheap stand-in for an element's analysis, whose figures depend on the
/// drawn sites alone: an empty analysis sigma where the first two draws are
/// the same site. Counts the analyses made in `made`; with `awaitHelper`,
/// the first analysis made (the calling thread's) starts only once a second
/// one has been made, or after 10 s.
ResampleAnalysisMaker countingMaker(std::atomic<int>& made, bool awaitHelper = false) {
  return [&made, awaitHelper]() -> ResampleAnalysis {
    const bool first = ++made == 1;
    return [&made, wait = first && awaitHelper](std::span<const uint32_t> drawn) mutable {
      for (int i = 0; wait && made < 2 && i < 10000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      wait = false;
      double sum = 0;
      for (const uint32_t site : drawn) sum += site;
      ResampleFigures f;
      f.geochem = sum;
      f.sampling = drawn[0] + 0.25 * drawn[1];
      if (drawn[0] != drawn[1]) f.analysis = drawn[1];
      return f;
    };
  };
}

bool sameIntervals(const BootstrapIntervals& a, const BootstrapIntervals& b) {
  return a.sigmaGeochem == b.sigmaGeochem && a.sigmaSampling == b.sigmaSampling &&
         a.sigmaAnalysis == b.sigmaAnalysis && a.totalSigma == b.totalSigma &&
         a.measurementSigma == b.measurementSigma && a.notes == b.notes;
}

// The calling thread takes a helper for a spare core while blocks are left
// for it, never more helpers than there are spare cores, and each helper
// gives its core back; the intervals are those of the calling thread alone.
TEST(SummaryBootstrap, SpareCoresShareTheResamples) {
  std::atomic<int> made{0};
  const BootstrapIntervals alone = resampleSites(6, 1000, 9, 2, nullptr, 95, countingMaker(made));
  EXPECT_EQ(made, 1);
  ASSERT_EQ(alone.notes.size(), 3u);  // the analysis sigma of some resamples, total and measurement of all
  EXPECT_TRUE(alone.sigmaGeochem && alone.sigmaSampling && alone.sigmaAnalysis);
  for (const int cores : {0, 1, 3, 14}) {
    made = 0;
    SpareCores spare(cores);
    EXPECT_TRUE(sameIntervals(resampleSites(6, 1000, 9, 2, &spare, 95, countingMaker(made, cores > 0)), alone))
        << cores;
    EXPECT_GE(made, std::min(cores, 1) + 1) << cores;
    EXPECT_LE(made, cores + 1) << cores;
    int back = 0;
    while (spare.take()) ++back;
    EXPECT_EQ(back, cores);
  }
  // Few resamples take fewer helpers, each with two resamples or more to
  // do; the intervals stay those of one thread.
  for (const int resamples : {1, 2, 17}) {
    std::atomic<int> shared{0}, own{0};
    SpareCores spare(14);
    EXPECT_TRUE(sameIntervals(resampleSites(5, resamples, 3, 1, &spare, 95, countingMaker(shared)),
                              resampleSites(5, resamples, 3, 1, nullptr, 95, countingMaker(own))))
        << resamples;
    EXPECT_LE(shared, 1 + resamples / 2) << resamples;
  }
}

// A helper that cannot get its storage leaves its share to the others; any
// other failure of a helper reaches the calling thread. Either way the
// helper's core is given back, and no more helpers are taken for the element.
TEST(SummaryBootstrap, FailuresOfHelpers) {
  std::atomic<int> made{0};
  const BootstrapIntervals alone = resampleSites(6, 500, 4, 1, nullptr, 95, countingMaker(made));
  const ResampleAnalysisMaker counting = countingMaker(made);
  std::atomic<int> calls{0};
  const ResampleAnalysisMaker shortOfStorage = [&]() -> ResampleAnalysis {
    if (calls++ > 0) throw std::bad_alloc();
    return counting();
  };
  // The calling thread's analysis waits (up to 10 s) until a helper has
  // taken a resample, so that a helper's failure is met however the
  // threads are scheduled.
  std::atomic<bool> helperRan{false};
  const ResampleAnalysisMaker failing = [&]() -> ResampleAnalysis {
    if (calls++ == 0)
      return [&helperRan, own = counting()](std::span<const uint32_t> drawn) {
        for (int i = 0; i < 10000 && !helperRan; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return own(drawn);
      };
    return [&helperRan](std::span<const uint32_t>) -> ResampleFigures {
      helperRan = true;
      throw std::runtime_error("helper failed");
    };
  };
  SpareCores spare(4);
  const auto coresBack = [&spare] {
    int back = 0;
    while (spare.take()) ++back;
    for (int i = 0; i < back; ++i) spare.giveBack();
    return back;
  };
  // At most the four first helpers, and one more whose core the calling
  // thread took back just as the first failure came.
  EXPECT_TRUE(sameIntervals(resampleSites(6, 500, 4, 1, &spare, 95, shortOfStorage), alone));
  EXPECT_EQ(coresBack(), 4);
  EXPECT_LE(calls, 1 + 4 + 1);
  calls = 0;
  EXPECT_THROW(resampleSites(6, 500, 4, 1, &spare, 95, failing), std::runtime_error);
  EXPECT_EQ(coresBack(), 4);
  EXPECT_LE(calls, 1 + 4 + 1);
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

// The draws and ranks of a seed stay put: the intervals of an element of 8
// sites at seed 7, as nestanova-summary has written them since its stream
// became counter-based, in double and in nestanova's arithmetic.
TEST_F(SummaryTest, BootstrapIntervalsOfASeedStayPut) {
  data("p.dat",
       "10.1 10.4 11.2 10.9\r\n12.0 12.3 11.1 11.5\r\n9.8 9.5 10.6 10.2\r\n14.2 14.0 13.1 13.9\r\n"
       "11.0 11.4 10.2 17.5\r\n10.7 10.5 11.9 11.6\r\n13.3 13.0 12.2 12.8\r\n9.9 10.3 9.1 9.4\r\n");
  struct Case {
    const char* arithmetic;
    const char* prefix;  // of the bootstrap's columns
    std::map<std::string, std::string> ends;
  };
  const Case cases[] = {
      {"double", "bootstrap_",
       {{"sigma_geochem_low", "0"}, {"sigma_geochem_high", "1.948315455240667"},
        {"sigma_sampling_low", "0.5230043606315529"}, {"sigma_sampling_high", "1.3891570879026098"},
        {"sigma_analysis_low", "0.26428366846650186"}, {"sigma_analysis_high", "0.4623959607690981"},
        {"sigma_total_low", "0.9589865106427365"}, {"sigma_total_high", "2.0883391639983024"},
        {"sigma_measurement_low", "0.6310372628434953"}, {"sigma_measurement_high", "1.4420674505155722"}}},
      {"single", "",
       {{"sigma_geochem_low", "0"}, {"sigma_geochem_high", "1.9483154"},
        {"sigma_sampling_low", "0.5230046"}, {"sigma_sampling_high", "1.3891574"},
        {"sigma_analysis_low", "0.2642836"}, {"sigma_analysis_high", "0.46239585"},
        {"sigma_total_low", "0.95898616"}, {"sigma_total_high", "2.088339"},
        {"sigma_measurement_low", "0.6310375615209631"}, {"sigma_measurement_high", "1.4420677076625814"}}},
  };
  for (const Case& c : cases) {
    for (const char* threads : {"1", "4"}) {
      const RunResult run = summary(std::string("--design 8x2x2 --bootstrap 500 --seed 7 --threads ") + threads +
                                    " --arithmetic " + c.arithmetic + " p.dat");
      ASSERT_EQ(run.status, 0) << run.err;
      const auto robust = csvRows(run.out).at(1);
      for (const auto& [column, end] : c.ends)
        EXPECT_EQ(robust.at(c.prefix + column), end) << c.arithmetic << " " << column << ", " << threads << " threads";
    }
  }
}

// Elements of unequal cost on more threads and on fewer than there are
// elements: the cores of the threads that run out of elements go to the
// bootstraps still running, and every output is that of one thread.
TEST_F(SummaryTest, BootstrapOfManyElementsOnAnyThreads) {
  // Element k has 4 + 6k sites (a wide table: raw data has one design).
  std::mt19937 random(11);
  std::uniform_real_distribution<double> noise(0.0, 3.0);
  std::string table = "element,site,S1A1,S1A2,S2A1,S2A2\n";
  for (int e = 0; e < 5; ++e)
    for (int site = 0; site < 4 + 6 * e; ++site) {
      table += "E" + std::to_string(e) + ",S" + std::to_string(site);
      for (int cell = 0; cell < 4; ++cell) table += "," + std::to_string(10 * (e + 1) + site % 5 + noise(random));
      table += "\n";
    }
  data("many.csv", table);
  for (const char* arithmetic : {"double", "single"}) {
    const std::string common = std::string("--bootstrap 300 --seed 5 --format json --arithmetic ") + arithmetic;
    const RunResult one = summary(common + " --threads 1 many.csv");
    ASSERT_EQ(one.status, 0) << one.err;
    for (const char* threads : {"2", "3", "7", "16"})
      EXPECT_EQ(summary(common + " --threads " + threads + " many.csv").out, one.out)
          << arithmetic << ", " << threads << " threads";
  }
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
