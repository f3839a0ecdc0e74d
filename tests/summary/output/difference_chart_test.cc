// The duplicate-difference chart: each site's difference of its sample
// means at its mean, the control lines at k × √2 of the analysis and of the
// measurement spread of a sample mean, the sites beyond marked.
#include "summary/output/difference_chart.h"

#include <cmath>

#include "site_entries.h"
#include "summary/output/report_charts.h"
#include "summary_markup_support.h"
#include "summary_support.h"

namespace {

using namespace nestanova::summary;
using namespace summary_testing;

// Builds one element by hand, checks the numbers differenceChartInput takes from it, then draws
// that same input and checks that the SVG agrees.
TEST(DifferenceChart, DifferencesAndControlLinesFromTheElement) {
  SummaryReport report;
  report.design.sites = 4;
  report.design.samples = 2;
  report.design.analyses = 2;
  ElementReport element;
  element.element = 1;
  element.name = "Zn";
  element.unit = "ppm";
  // Cells run sample by sample: with 2 × 2 values, the first two are sample 1's analyses and the
  // last two sample 2's.
  element.values = sitesOf({{"A", {10.0f, 12.0f, 14.0f, 16.0f}},      // means 11 and 15: difference 4 at 13
                            {"B", {20.0f, 20.0f, 21.0f, 21.0f}},      // 1 at 20.5
                            {"C", {30.0f, std::nullopt, 60.0f, 62.0f}},  // 30 and 61: 31 at 45.5
                            {"D", {5.0f, 5.0f, std::nullopt, std::nullopt}}});  // one sample: not drawn
  element.robust.sigmaSampling = 3.0f;
  element.robust.sigmaAnalysis = 2.0f;
  element.robust.coverage = 2.0;
  element.robustFitness.fit = true;
  const auto input = differenceChartInput(report, element);
  ASSERT_TRUE(input);
  // D has no second sample mean to subtract, so it drops out and the others keep their order.
  ASSERT_EQ(input->sites.size(), 3u);
  const struct {
    const char* label;
    // The mean is that of the two sample means, not of the single values: C gives (30 + 61) / 2 =
    // 45.5, although its three values average about 50.7.
    double mean, difference;
  } expected[] = {{"A", 13, 4}, {"B", 20.5, 1}, {"C", 45.5, 31}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(input->sites[i].label, expected[i].label);
    EXPECT_DOUBLE_EQ(input->sites[i].mean, expected[i].mean);
    EXPECT_DOUBLE_EQ(input->sites[i].difference, expected[i].difference);
  }
  // A mean of two analyses has variance 4 / 2 = 2, and a difference of two such means twice that,
  // so the limit is 2 × √4 = 4. The measurement limit adds the sampling variance 9 before
  // doubling: 2 × √22.
  EXPECT_DOUBLE_EQ(*input->analysisLimit, 2 * std::sqrt(2 * 4.0 / 2));         // 2.83
  EXPECT_DOUBLE_EQ(*input->measurementLimit, 2 * std::sqrt(2 * (9.0 + 4.0 / 2)));  // 9.38
  EXPECT_EQ(input->differenceLabel, "|difference| (ppm)");

  const Markup chart(differenceChartSvg(*input));
  ASSERT_TRUE(chart.wellFormed());
  // Only C's 31 exceeds the measurement limit of about 9.38; A's 4 and B's 1 stay below it.
  EXPECT_EQ(chart.strings("//s:g[@class='beyond-labels']/s:text/@data-site"), std::vector<std::string>{"C"});
  EXPECT_EQ(chart.strings("//s:line[@class='limit']/@data-limit"),
            (std::vector<std::string>{"analysis", "measurement"}));
  // Reads the line's height back through the drawn value axis, so a scale that disagrees with the
  // line fails here.
  const double y = chart.number("//s:line[@data-limit='measurement']/@y1");
  EXPECT_NEAR(valueAt(chart, y), *input->measurementLimit, 0.05);

  // The values stay as they were; a design of one sample per site is enough to give no input.
  report.design.samples = 1;
  EXPECT_FALSE(differenceChartInput(report, element));
}

TEST_F(SummaryTest, TheDifferenceChartAloneAsSvg) {
  fs::copy_file(fs::path(NESTANOVA_EXAMPLES) / "survey.dat", dir_ / "survey.dat");
  const RunResult run =
      summary("--design 12x2x2 --names Cu,Zn,Pb --format svg --chart differences --element Zn survey.dat");
  ASSERT_EQ(run.status, 0) << run.err;
  const Markup chart(run.out);
  ASSERT_TRUE(chart.wellFormed());
  // The element is chosen by name, while the title also gives its place in --names, counted from
  // 1.
  EXPECT_EQ(chart.strings("/s:svg/s:title"), std::vector<std::string>{"Element 2 (Zn): differences of the duplicate samples"});
  // Site 8's slip: its samples' means differ far beyond what the measurement explains.
  EXPECT_EQ(chart.strings("//s:g[@class='beyond-labels']/s:text/@data-site"), std::vector<std::string>{"8"});
  // Exit status 2 is expected here even though an element is given.
  EXPECT_EQ(summary("--design 12x2x2 --chart pies --format svg --element 1 survey.dat").status, 2);
  EXPECT_EQ(summary("--design 12x2x2 --chart differences survey.dat").status, 2);  // needs --element
}

}  // namespace
