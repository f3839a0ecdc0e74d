// The sigma chart: each robust sigma and the ends of its interval where the
// value axis says; an empty interval draws no bar, an empty sigma no point.
#include "summary/output/sigma_interval_chart.h"

#include "summary_markup_support.h"

namespace {

using namespace nestanova::summary;
using summary_testing::Markup;
using summary_testing::valueAt;

TEST(SigmaIntervalChart, BarsSpanTheIntervalsOnTheAxis) {
  SigmaIntervalInput input{"Element 1", "sigma (ppm)", "95 % interval, 1000 resamples", {}};
  input.sigmas = {{"geochem", 7.686871, 6.78233, std::pair{0.0, 16.5}},
                  {"sampling", 2.9986079, 2.6457512, std::pair{1.5, 4.25}},
                  {"analysis", std::nullopt, 1.4142135, std::nullopt}};
  const Markup chart(sigmaIntervalSvg(input));
  ASSERT_TRUE(chart.wellFormed());
  EXPECT_GE(std::stod(chart.strings("//s:g[@class='axes']/s:text[@text-anchor='end']").back()), 16.5);
  const double tolerance = std::fabs(valueAt(chart, 0.06) - valueAt(chart, 0));
  const struct {
    const char* level;
    double low, high;
  } bars[] = {{"geochem", 0.0, 16.5}, {"sampling", 1.5, 4.25}};
  for (const auto& b : bars) {
    const std::string bar = "//s:g[@data-level='" + std::string(b.level) + "']/s:line[@class='interval']";
    EXPECT_NEAR(valueAt(chart, chart.number(bar + "/@y1")), b.low, tolerance) << b.level;
    EXPECT_NEAR(valueAt(chart, chart.number(bar + "/@y2")), b.high, tolerance) << b.level;
  }
  // No interval and no robust sigma for analysis: only the classical point.
  EXPECT_EQ(chart.count("//s:g[@data-level='analysis']/s:line"), 0u);
  EXPECT_EQ(chart.count("//s:g[@data-level='analysis']/s:polygon"), 0u);
  EXPECT_EQ(chart.count("//s:g[@data-level='analysis']/s:circle"), 1u);
  EXPECT_EQ(chart.count("//s:text[.='95 % interval, 1000 resamples']"), 1u);
}

}  // namespace
