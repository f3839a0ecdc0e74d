// An element of the report as the inputs of its charts: each clipped value
// placed at its site by index, and a report of 10^5 sites made in time
// proportional to its size.
#include "summary/output/report_charts.h"

#include <chrono>
#include <random>

#include "site_entries.h"
#include "summary_support.h"

namespace {

using namespace nestanova::summary;
using namespace summary_testing;

// The analysis numbers the sites it used (those with a value); the chart
// draws every site of the file. A site without a value in between shifts
// the places of the sites after it.
TEST(ReportCharts, AClippedValueStandsAtItsSiteOfTheFile) {
  ElementReport element;
  element.values = sitesOf({{"A", {1.0f, 2.0f}}, {"B", {std::nullopt, std::nullopt}}, {"C", {3.0f, 4.0f}}, {"D", {5.0f, 6.0f}}});
  element.sites = {"A", "C", "D"};
  element.downWeighted = {{Level::analysis, 3, 1, 2, 6.0f, 4.5},
                          {Level::geochem, 1, 0, 0, 1.5f, -3.0},
                          {Level::sampling, 2, 1, 0, 3.5f, 2.0},
                          {Level::analysis, 4, 1, 1, 9.0f, 9.0},   // beyond the sites analysed: not drawn
                          {Level::analysis, 0, 1, 1, 9.0f, 9.0}};  // no site
  SummaryReport report;
  const DuplicateChartInput input = duplicateChartInput(report, element, listedDownWeighted(report, element));
  ASSERT_EQ(input.clipped.size(), 3u);
  EXPECT_EQ(input.clipped[0].site, 4);  // D
  EXPECT_EQ(input.clipped[0].analysis, 2);
  EXPECT_EQ(input.clipped[1].site, 1);  // A
  EXPECT_EQ(input.clipped[2].site, 3);  // C
  EXPECT_EQ(input.sites.size(), 4u);
}

// The report of one element of 10^5 sites against the CSV of the same file,
// side by side: within 30 times its time (about 4 times when this was
// written; a search of every site for each clipped value made it about 90).
// The one timed test of the tool: its bound is wide, for sanitizer builds and
// a busy machine, and still far below the quadratic cost.
TEST_F(SummaryTest, AReportOfManySitesInTimeProportionalToItsSize) {
  constexpr int Sites = 100000;
  std::mt19937 random(20);
  std::normal_distribution<double> spread(0.0, 1.0);
  std::string bytes;
  bytes.reserve(Sites * 32);
  char value[32];
  for (int site = 0; site < Sites; ++site) {
    const double mean = 100 + 10 * spread(random);
    for (int v = 0; v < 4; ++v) {
      std::snprintf(value, sizeof value, "%.3f%s", mean + 3 * spread(random), v < 3 ? " " : "\r\n");
      bytes += value;
    }
  }
  data("sites.dat", bytes);
  const auto seconds = [&](const std::string& format) {
    const auto start = std::chrono::steady_clock::now();
    const std::string command = "cd '" + dir_.string() + "' && '" NESTANOVA_SUMMARY_BINARY "' --design " +
                                std::to_string(Sites) + "x2x2 --format " + format + " sites.dat >/dev/null 2>err";
    EXPECT_EQ(std::system(command.c_str()), 0) << format << ": " << readFile(dir_ / "err");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  const double csv = seconds("csv");
  const double html = seconds("html");
  EXPECT_LT(html, 30 * csv) << "html " << html << " s, csv " << csv << " s";
}

}  // namespace
