// The duplicate chart: every present value drawn where the value axis says,
// at its own site and sample; missing values left out; the robust mean and
// the clipped values where they belong; labels thinned and slanted when
// they would not fit.
#include "summary/output/duplicate_chart.h"

#include <cmath>
#include <span>
#include <string>

#include "summary_markup_support.h"

namespace {

using namespace nestanova::summary;
using summary_testing::Markup;
using summary_testing::valueAt;

/// Sites of `samples` × `analyses` values: site i, labelled "S<i + 1>"
/// (filled with 'x' to `labelLength`, or cut to it), cell c holds 10 × (i + 1) + c.
DuplicateChartInput grid(int sites, int samples, int analyses, size_t labelLength = 0) {
  DuplicateChartInput input;
  input.title = "Element 1 (Cu)";
  input.valueLabel = "Cu (ppm)";
  input.samples = samples;
  input.analyses = analyses;
  input.sites = Sites(static_cast<size_t>(samples * analyses));
  for (int i = 0; i < sites; ++i) {
    std::string label = "S" + std::to_string(i + 1);
    if (labelLength > 0) label.resize(labelLength, 'x');
    const std::span<Cell> cells = input.sites.cells(input.sites.add(label));
    for (int c = 0; c < samples * analyses; ++c) cells[static_cast<size_t>(c)] = static_cast<float>(10 * (i + 1) + c);
  }
  return input;
}

/// The centre of a marker: a circle's centre, or the middle of a polygon's
/// bounding box (squares and diamonds are symmetric).
std::pair<double, double> centre(const Markup& chart, const std::string& path) {
  if (chart.count(path + "/self::s:circle") == 1)
    return {chart.number(path + "/@cx"), chart.number(path + "/@cy")};
  const std::vector<std::string> points = chart.strings(path + "/@points");
  EXPECT_EQ(points.size(), 1u) << path;
  double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
  std::istringstream in(points.empty() ? "" : points[0]);
  std::string pair;
  while (in >> pair) {
    const double x = std::stod(pair.substr(0, pair.find(','))), y = std::stod(pair.substr(pair.find(',') + 1));
    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  }
  return {(left + right) / 2, (top + bottom) / 2};
}

std::string samplePath(int site, int sample) {
  return "//s:g[@class='sample'][@data-site='" + std::to_string(site) + "'][@data-sample='" + std::to_string(sample) +
         "']";
}

TEST(DuplicateChart, EveryValueAtItsSiteSampleAndHeight) {
  const struct {
    int sites, samples, analyses;
  } designs[] = {{2, 2, 2}, {12, 2, 2}, {5, 3, 3}, {1, 1, 1}, {8, 5, 2}};
  for (const auto& d : designs) {
    SCOPED_TRACE(std::to_string(d.sites) + "x" + std::to_string(d.samples) + "x" + std::to_string(d.analyses));
    const DuplicateChartInput input = grid(d.sites, d.samples, d.analyses);
    const Markup chart(duplicateChartSvg(input));
    ASSERT_TRUE(chart.wellFormed());
    EXPECT_EQ(chart.count("//s:g[@class='sample']"), static_cast<size_t>(d.sites * d.samples));
    // Coordinates carry one decimal: a point may lie 0.05 units off.
    const double tolerance = std::fabs(valueAt(chart, 0.06) - valueAt(chart, 0));
    double previousX = -1;
    for (int i = 0; i < d.sites; ++i) {
      for (int j = 0; j < d.samples; ++j) {
        const std::string path = samplePath(i + 1, j + 1);
        ASSERT_EQ(chart.count(path + "/*[not(self::s:line)]"), static_cast<size_t>(d.analyses));
        for (int k = 0; k < d.analyses; ++k) {
          const auto [x, y] = centre(chart, path + "/*[not(self::s:line)][" + std::to_string(k + 1) + "]");
          const auto value = static_cast<float>(*input.sites[static_cast<size_t>(i)].cells[static_cast<size_t>(j * d.analyses + k)]);
          EXPECT_NEAR(valueAt(chart, y), value, tolerance) << path;
          EXPECT_GT(x, previousX) << path;  // sites left to right, samples side by side
          if (k == d.analyses - 1) previousX = x;
        }
      }
    }
    // The site labels under the axis, in order, and the axis title.
    const std::vector<std::string> labels = chart.strings("//s:g[@class='sites']/s:text[not(@transform)]");
    ASSERT_EQ(labels.size(), static_cast<size_t>(d.sites));
    EXPECT_EQ(labels.front(), "S1");
    EXPECT_EQ(chart.strings("//s:g[@class='axes']/s:text[last()]"), std::vector<std::string>{"site"});
  }
}

TEST(DuplicateChart, MissingValuesAreLeftOut) {
  DuplicateChartInput input = grid(3, 2, 2);
  input.sites.cells(0)[1].reset();                           // one analysis of site 1, sample 1
  for (int c = 2; c < 4; ++c) input.sites.cells(1)[static_cast<size_t>(c)].reset();  // sample 2 of site 2
  for (int c = 2; c < 4; ++c) input.sites.cells(2)[static_cast<size_t>(c)].reset();  // and of site 3
  const Markup chart(duplicateChartSvg(input));
  ASSERT_TRUE(chart.wellFormed());
  EXPECT_EQ(chart.count(samplePath(1, 1) + "/*[not(self::s:line)]"), 1u);
  EXPECT_EQ(chart.count(samplePath(1, 1) + "/s:line"), 0u);  // no line joins a single point
  EXPECT_EQ(chart.count(samplePath(2, 2)), 0u);
  EXPECT_EQ(chart.count(samplePath(3, 2)), 0u);
  EXPECT_EQ(chart.count(samplePath(3, 1) + "/*[not(self::s:line)]"), 2u);
}

TEST(DuplicateChart, NoValuesAtAllStillDrawsTheAxes) {
  DuplicateChartInput input = grid(2, 2, 1);
  for (Cell& cell : input.sites.allCells()) cell.reset();
  const Markup chart(duplicateChartSvg(input));
  ASSERT_TRUE(chart.wellFormed());
  EXPECT_EQ(chart.count("//s:g[@class='sample']"), 0u);
  EXPECT_EQ(chart.strings("//s:g[@class='axes']/s:text[@text-anchor='end']").front(), "0");
  EXPECT_EQ(chart.strings("//s:g[@class='legend']/s:text"), (std::vector<std::string>{"sample 1", "sample 2"}));
}

TEST(DuplicateChart, RobustMeanAndClippedValuesWhereTheyBelong) {
  DuplicateChartInput input = grid(4, 2, 2);
  input.sites.cells(2)[3] = 250.0f;  // site 3, sample 2, analysis 2: a slip
  input.robustMean = 27.5f;
  input.clipped = {{Level::analysis, 3, 2, 2, 250.0f, 9.5},
                   {Level::sampling, 1, 1, 0, 10.5f, -2.5},
                   {Level::geochem, 4, 0, 0, 41.5f, 1.8}};
  input.numbers = {1, 2, 3};
  const Markup chart(duplicateChartSvg(input));
  ASSERT_TRUE(chart.wellFormed());
  EXPECT_NEAR(valueAt(chart, chart.number("//s:line[@class='robust-mean']/@y1")), 27.5, 0.05);

  // Analysis: a ring centred on the point itself.
  const auto slip = centre(chart, samplePath(3, 2) + "/*[not(self::s:line)][2]");
  const auto ring = centre(chart, "//s:g[@data-mark='1']/s:circle");
  EXPECT_NEAR(ring.first, slip.first, 0.1);
  EXPECT_NEAR(ring.second, slip.second, 0.1);
  // Sample mean: at its sample's x and the mean's height.
  const auto sample = centre(chart, samplePath(1, 1) + "/*[not(self::s:line)][1]");
  const auto diamond = centre(chart, "//s:g[@data-mark='2']/s:polygon");
  EXPECT_NEAR(diamond.first, sample.first, 0.1);
  EXPECT_NEAR(valueAt(chart, diamond.second), 10.5, 0.1);
  // Site mean: midway between the site's samples.
  const double left = centre(chart, samplePath(4, 1) + "/*[not(self::s:line)][1]").first;
  const double right = centre(chart, samplePath(4, 2) + "/*[not(self::s:line)][1]").first;
  const auto square = centre(chart, "//s:g[@data-mark='3']/s:polygon");
  EXPECT_NEAR(square.first, (left + right) / 2, 0.1);
  EXPECT_NEAR(valueAt(chart, square.second), 41.5, 0.1);
  // Numbered, and named in the legend.
  EXPECT_EQ(chart.strings("//s:g[@class='clipped']/s:text"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(chart.strings("//s:g[@class='legend']/s:text"),
            (std::vector<std::string>{"sample 1", "sample 2", "robust mean", "clipped analysis", "clipped sample mean",
                                      "clipped site mean"}));
}

TEST(DuplicateChart, SiteLabelsThinnedAndSlantedWhenCrowded) {
  const struct {
    int sites;
    size_t labelLength;
    size_t labelsShown;
    bool slanted;
  } cases[] = {
      {12, 3, 12, false},     // "S12" fits its band
      {12, 20, 12, true},     // long labels slant
      {50, 3, 25, false},     // one label per 14 units: every other site
      {100, 3, 50, false},    // two rows of 50 sites, each labelled as 50 sites are
      {100, 12, 50, true},    // and slanting when the labels are long
      {1000, 3, 500, false},  // twenty rows of 50
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sites);
    const DuplicateChartInput input = grid(c.sites, 2, 1, c.labelLength);
    const Markup chart(duplicateChartSvg(input));
    ASSERT_TRUE(chart.wellFormed());
    const std::string labels = "//s:g[@class='sites']/s:text[starts-with(., 'S')]";
    EXPECT_EQ(chart.count(labels), c.labelsShown);
    EXPECT_EQ(chart.count(labels + "[@transform]"), c.slanted ? c.labelsShown : 0u);
  }
}

TEST(DuplicateChart, LabelsFromAnyDataFileStayMarkup) {
  DuplicateChartInput input = grid(2, 1, 1);
  input.title = "Element 1 (<b>&\"Zn\xff)";
  Sites sites(1);
  sites.cells(sites.add("</text><script>"))[0] = input.sites.cells(0)[0];
  sites.cells(sites.add(input.sites.label(1)))[0] = input.sites.cells(1)[0];
  input.sites = sites;
  const std::string svg = duplicateChartSvg(input);
  const Markup chart(svg);
  ASSERT_TRUE(chart.wellFormed());
  EXPECT_EQ(chart.strings("//s:title"), (std::vector<std::string>{"Element 1 (<b>&\"Zn\xef\xbf\xbd)"}));
  EXPECT_EQ(chart.count("//s:script"), 0u);
  EXPECT_EQ(chart.count("//s:text[.='</text><script>']"), 1u);
}

/// `sites` sites of 2 × 2 values spread as a survey's, with every tenth
/// value clipped at one level or another and every third of those numbered.
DuplicateChartInput survey(int sites) {
  DuplicateChartInput input = grid(sites, 2, 2);
  uint32_t state = 12345;
  const auto next = [&] { return (state = state * 1103515245u + 12345u) >> 8 & 0xffff; };
  for (Cell& cell : input.sites.allCells()) cell = 50.0f + static_cast<float>(next() % 400) / 10.0f;
  size_t numbered = 0;
  for (int i = 0; i < sites; ++i)
    for (int c = 0; c < 4; ++c) {
      if (next() % 10 != 0) continue;
      const int sample = c / 2 + 1, analysis = c % 2 + 1;
      const float value = static_cast<float>(*input.sites[static_cast<size_t>(i)].cells[static_cast<size_t>(c)]);
      const Level level = c == 3 ? Level::geochem : c == 2 ? Level::sampling : Level::analysis;
      input.clipped.push_back({level, i + 1, level == Level::geochem ? 0 : sample,
                               level == Level::analysis ? analysis : 0, value, 3.0});
      input.numbers.push_back(input.clipped.size() % 3 == 0 ? ++numbered : 0);
    }
  return input;
}

// From 12 to 500 sites: no number covers another, a point or a mark; every
// number is on the chart or named as left to the list; the outlines enclose
// their points and lie under every point.
TEST(DuplicateChart, ScalesFromAFewSitesToManyWithoutOverlaps) {
  const struct {
    int sites;
    size_t rows;
  } cases[] = {{12, 1}, {200, 4}, {500, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sites);
    const DuplicateChartInput input = survey(c.sites);
    const DuplicateChartGeometry g = duplicateChartGeometry(input);
    EXPECT_EQ(g.rows, c.rows);
    EXPECT_LE(g.sitesPerRow, 50u);
    EXPECT_EQ(g.points.size(), static_cast<size_t>(c.sites) * 4);
    std::vector<ChartBox> labels;
    size_t numbered = 0;
    for (const auto& m : g.marks) {
      if (input.numbers[m.clipped] > 0) ++numbered;
      if (input.clipped[m.clipped].level == Level::analysis) {
        EXPECT_GT(m.radius, g.pointSize / 2 * 1.25);
      }
      if (!m.label) continue;
      EXPECT_GT(input.numbers[m.clipped], 0u);
      for (const ChartBox& other : labels) EXPECT_FALSE(m.label->overlaps(other)) << input.numbers[m.clipped];
      for (const auto& p : g.points) EXPECT_FALSE(m.label->overlaps(p.box)) << input.numbers[m.clipped];
      for (const auto& other : g.marks) EXPECT_FALSE(m.label->overlaps(other.box)) << input.numbers[m.clipped];
      EXPECT_GE(m.label->left, 0);
      EXPECT_LE(m.label->right, g.width);
      labels.push_back(*m.label);
    }
    EXPECT_GT(numbered, 0u);
    EXPECT_EQ(labels.size() + g.unplaced.size(), numbered);
    EXPECT_GT(labels.size(), numbered / 2);  // most find room

    const Markup chart(duplicateChartSvg(input));
    ASSERT_TRUE(chart.wellFormed());
    // Every number shown is one placed, and only those.
    EXPECT_EQ(chart.count("//*[@data-mark]/self::s:text | //s:g[@data-mark]/s:text"), labels.size());
    // The outlines are not filled and come before every point, so that none
    // hides a point (on a chart of many sites a ring is an ink dot with a
    // white dot inside, under the points).
    EXPECT_EQ(chart.count("//*[@class='clipped']/descendant-or-self::*[self::s:circle or self::s:polygon or "
                          "(self::s:path and not(@stroke-linecap))][not(@fill='none')]"),
              0u);
    EXPECT_EQ(chart.count("//*[@class='sample' or @class='series']/preceding::*[@class='clipped']"),
              chart.count("//*[@class='clipped']"));
    EXPECT_EQ(chart.count("//*[@class='clipped']/preceding::*[@class='sample' or @class='series']"), 0u);
  }
}

// On the log scale the value axis names the values, not their logarithms,
// and every point stands at its value on it.
TEST(DuplicateChart, ALogAxisInTheValuesUnits) {
  DuplicateChartInput input = grid(12, 2, 2);
  for (Cell& cell : input.sites.allCells()) cell = std::log(*cell);  // 10 .. 123 as ln x
  input.logScale = true;
  const Markup chart(duplicateChartSvg(input));
  ASSERT_TRUE(chart.wellFormed());
  EXPECT_EQ(chart.strings("//s:g[@class='axes']/s:text[@text-anchor='end']"),
            (std::vector<std::string>{"10", "20", "50", "100", "200"}));
  const std::string first = samplePath(1, 1) + "/*[not(self::s:line)][1]";
  const std::string last = samplePath(12, 2) + "/*[not(self::s:line)][2]";
  EXPECT_NEAR(summary_testing::logValueAt(chart, centre(chart, first).second), 10.0, 0.1);
  EXPECT_NEAR(summary_testing::logValueAt(chart, centre(chart, last).second), 123.0, 1.0);
}

}  // namespace
