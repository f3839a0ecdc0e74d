// Axis ticks: worked cases, and a seeded sweep of ranges over many decades
// checked for what every axis must give: the data inside, whole steps of
// 1, 2 or 5 × 10^k, not too many of them, and labels that read back exactly.
#include "summary/output/axis_ticks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using nestanova::summary::niceTicks;

TEST(NiceTicks, WorkedCases) {
  const struct {
    double low, high;
    int maxSteps;
    std::vector<std::string> labels;
  } cases[] = {
      {11.5, 53.6, 6, {"10", "20", "30", "40", "50", "60"}},
      {0, 100, 5, {"0", "20", "40", "60", "80", "100"}},
      {0.0012, 0.0041, 6, {"0.001", "0.002", "0.003", "0.004", "0.005"}},
      {0.0012, 0.0041, 12, {"0.0010", "0.0015", "0.0020", "0.0025", "0.0030", "0.0035", "0.0040", "0.0045"}},
      {7, 7, 5, {"6.6", "6.8", "7.0", "7.2", "7.4"}},
      {0, 0, 5, {"0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
      {-3.2, 4.1, 5, {"-4", "-2", "0", "2", "4", "6"}},
      {2e7, 9e7, 4, {"2e+07", "4e+07", "6e+07", "8e+07", "1e+08"}},
      {-0.4, 0.3, 1, {"-0.5", "0", "0.5"}},  // around 0 one step cannot do
      {0.3, 0.9, 6, {"0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9"}},  // 0.3 / 0.1 is not 3 in binary
      {-5, -5, 5, {"-5.4", "-5.2", "-5.0", "-4.8", "-4.6"}},
      {1e-6, 3e-6, 4, {"1e-06", "1.5e-06", "2e-06", "2.5e-06", "3e-06"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + " .. " + std::to_string(c.high));
    EXPECT_EQ(niceTicks(c.low, c.high, c.maxSteps).labels, c.labels);
  }
}

TEST(NiceTicks, EveryRangeGetsAnHonestAxis) {
  std::mt19937_64 generator(20261222);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> decade(-12, 30), steps(1, 10);
  for (int n = 0; n < 20000; ++n) {
    const double scale = std::pow(10.0, decade(generator));
    double low = unit(generator) * scale, high = low + std::fabs(unit(generator)) * scale * (n % 7 == 0 ? 1e-5 : 1);
    if (n % 11 == 0) high = low;
    const int maxSteps = steps(generator);
    const auto ticks = niceTicks(low, high, maxSteps);
    SCOPED_TRACE(testing::Message() << std::hexfloat << low << " " << high << " " << maxSteps);
    ASSERT_GE(ticks.values.size(), 2u);
    ASSERT_LE(ticks.values.size() - 1, static_cast<size_t>(std::max(maxSteps, 2)));
    ASSERT_LE(ticks.low, low);
    ASSERT_GE(ticks.high, high);
    if (high > low) {  // no more than one step beyond the data at either end
      ASSERT_GT(ticks.values[1], low);
      ASSERT_LT(ticks.values[ticks.values.size() - 2], high);
    }
    const double step = ticks.values[1] - ticks.values[0];
    // The values are doubles: their difference may fall a little short of the step.
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step * (1 + 1e-6))));
    ASSERT_TRUE(std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6 || std::fabs(mantissa - 5) < 1e-6)
        << step;
    for (size_t i = 0; i < ticks.values.size(); ++i) {
      ASSERT_EQ(std::stod(ticks.labels[i]), ticks.values[i]) << ticks.labels[i];
      if (i > 0) {
        ASSERT_NEAR(ticks.values[i] - ticks.values[i - 1], step, step * 1e-9 + std::fabs(ticks.values[i]) * 1e-15);
      }
    }
  }
}


namespace log_axis {

using nestanova::summary::logTicks;

// A log axis: each tick stands at the logarithm of the number it names, the
// data lie inside the axis, and the ticks rise.
TEST(LogTicks, TicksStandAtTheValuesTheyName) {
  const struct {
    double low, high;
    int maxSteps;
    std::vector<std::string> labels;
  } cases[] = {
      {3, 180, 6, {"2", "5", "10", "20", "50", "100", "200"}},
      {3, 1800, 6, {"1", "10", "100", "1000", "10000"}},      // 1, 2, 5 would be too many
      {0.02, 9e5, 4, {"0.01", "1", "100", "10000", "1000000"}},  // every other power
      {12, 19, 6, {"12", "14", "16", "18", "20"}},  // within a decade: the values' own ticks, placed at their logarithms
      {0.4, 3.5, 6, {"1", "2", "3", "4"}},          // 0 has no logarithm and is left out
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + " .. " + std::to_string(c.high));
    const auto ticks = logTicks(std::log(c.low), std::log(c.high), c.maxSteps);
    EXPECT_EQ(ticks.labels, c.labels);
    ASSERT_EQ(ticks.values.size(), ticks.labels.size());
    for (size_t i = 0; i < ticks.values.size(); ++i) {
      EXPECT_NEAR(ticks.values[i], std::log(std::stod(ticks.labels[i])), 1e-12) << ticks.labels[i];
      if (i > 0) {
        EXPECT_LT(ticks.values[i - 1], ticks.values[i]);
      }
    }
    EXPECT_LE(ticks.low, std::log(c.low));
    EXPECT_GE(ticks.high, std::log(c.high));
    EXPECT_LE(ticks.low, ticks.values.front());
    EXPECT_GE(ticks.high, ticks.values.back());
  }
}

}  // namespace log_axis
}  // namespace
