// The values that the robust analysis down-weighted, named by site and
// position.
#include "summary/figures/down_weighted.h"

#include "summary_support.h"

namespace nestanova::summary {
namespace {

using namespace summary_testing;

TEST_F(SummaryTest, DownWeightedValuesByPlace) {
  // outlier.dat: the sample 19, 61 at site 3 has mean 40, and both its
  // analyses lie 21 away from it, beyond the bound; the robust analysis
  // sigma is 2.0323691, so each residual is ±21 / 2.0323691. Nothing else
  // is clipped. In survey.dat the Zn value 277.3 (site 8, sample 2,
  // analysis 2) is a transcription slip: it and its partner 123.6 lie
  // ±76.85 from their sample mean, the largest residuals of the element.
  fixture("outlier.dat");
  fs::copy_file(fs::path(NESTANOVA_SUMMARY_FIXTURES) / "../../examples/survey.dat", dir_ / "survey.dat");
  const struct {
    const char *arguments, *line;
  } cases[] = {
      {"--design 3x2x2 outlier.dat", "down-weighted, analysis: site 3, sample 2, analysis 1: 19, residual -10.33"},
      {"--design 3x2x2 outlier.dat", "down-weighted, analysis: site 3, sample 2, analysis 2: 61, residual 10.33"},
      {"--design 12x2x2 --elements 2 survey.dat",
       "down-weighted, analysis: site 8, sample 2, analysis 2: 277.3, residual 14.91"},
      {"--design 12x2x2 --elements 2 survey.dat",
       "down-weighted, analysis: site 8, sample 2, analysis 1: 123.6, residual -14.91"},
  };
  for (const auto& c : cases) {
    // The values as nestanova stores them; in double the same places and
    // residuals (a value is written as the reader gave it).
    const RunResult run = summary(std::string(c.arguments) + " --format table --outliers --arithmetic single");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(c.line), std::string::npos) << c.line << "\n" << run.out;
  }
  for (const auto& c : cases) {
    const std::string line(c.line);
    const std::string place = line.substr(0, line.rfind(": ") + 2), residual = line.substr(line.rfind(", residual"));
    const RunResult run = summary(std::string(c.arguments) + " --format table --outliers");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(place), std::string::npos) << place << "\n" << run.out;
    EXPECT_NE(run.out.find(residual), std::string::npos) << residual << "\n" << run.out;
  }

  const std::string json = summary("--design 3x2x2 --format json outlier.dat").out;
  EXPECT_NE(json.find("\"down_weighted\": [\n"
                      "        {\"level\": \"analysis\", \"site\": \"3\", \"site_number\": 3, \"sample\": 2, "
                      "\"analysis\": 1, \"value\": 19, \"residual\": -10.33"),
            std::string::npos)
      << json;
  const size_t first = json.find("{\"level\"");
  EXPECT_NE(json.find("\"analysis\": 2, \"value\": 61, \"residual\": 10.33", first), std::string::npos);
  EXPECT_EQ(json.find("{\"level\"", json.find("{\"level\"", first + 1) + 1), std::string::npos) << "only two";

  // The Zn slip's sample has the largest residuals of all levels of its
  // element.
  const std::string zn = summary("--design 12x2x2 --elements 2 --format json survey.dat").out;
  const std::string zinc = zn.substr(zn.find("\"element\": 2"));
  double largest = 0.0;
  std::string where;
  for (size_t at = zinc.find("{\"level\""); at != std::string::npos; at = zinc.find("{\"level\"", at + 1)) {
    const std::string entry = zinc.substr(at, zinc.find('}', at) - at);
    const double residual = std::stod(entry.substr(entry.find("\"residual\": ") + 12));
    if (std::fabs(residual) > largest) {
      largest = std::fabs(residual);
      where = entry;
    }
  }
  EXPECT_NE(where.find("\"level\": \"analysis\", \"site\": \"8\", \"site_number\": 8, \"sample\": 2,"),
            std::string::npos)
      << where;
  EXPECT_GT(largest, 14.9);
}

TEST_F(SummaryTest, DownWeightedNamedByTheirSiteLabels) {
  // The outlier example as a lab's table: its sites are named A, B, C.
  data("lab.csv", "site,S1A1,S1A2,S2A1,S2A2\r\nA,10,12,14,16\r\nB,20,22,24,26\r\nC,15,17,19,61\r\n");
  const RunResult table = summary("--format table --outliers lab.csv");
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.out.find("\ndown-weighted, analysis: site C, sample 2, analysis 2: 61, residual 10.33"),
            std::string::npos)
      << table.out;
  const RunResult json = summary("--format json lab.csv");
  EXPECT_NE(json.out.find("\"site\": \"C\", \"site_number\": 3, \"sample\": 2, \"analysis\": 2, \"value\": 61"),
            std::string::npos)
      << json.out;
}

TEST_F(SummaryTest, DownWeightedAgreeWithTheClippedCounts) {
  // The list is built from the trace, the counts by the estimator itself:
  // for every element and level of the survey, on both scales, they agree.
  fs::copy_file(fs::path(NESTANOVA_SUMMARY_FIXTURES) / "../../examples/survey.dat", dir_ / "survey.dat");
  for (const char* scale : {"", "--log "}) {
    const auto rows = csvRows(summary(std::string(scale) + "--design 12x2x2 survey.dat").out);
    const std::string json = summary(std::string(scale) + "--design 12x2x2 --format json survey.dat").out;
    ASSERT_EQ(rows.size(), 6u);
    for (size_t e = 0; e < 3; ++e) {
      const size_t from = json.find("\"element\": " + std::to_string(e + 1));
      const size_t to = json.find("\"element\": " + std::to_string(e + 2));
      const std::string element = json.substr(from, to == std::string::npos ? std::string::npos : to - from);
      for (const char* level : {"geochem", "sampling", "analysis"}) {
        size_t listed = 0;
        for (size_t at = element.find(std::string("{\"level\": \"") + level); at != std::string::npos;
             at = element.find(std::string("{\"level\": \"") + level, at + 1))
          ++listed;
        EXPECT_EQ(std::to_string(listed), rows[2 * e + 1].at(std::string("clipped_") + level))
            << scale << "element " << e + 1 << ", " << level;
      }
    }
  }
}

TEST_F(SummaryTest, NothingDownWeighted) {
  // Two sites: no residual ever reaches the bound.
  fixture("twosites.dat");
  EXPECT_NE(summary("--design 2x2x2 --format json twosites.dat").out.find("\"down_weighted\": []"), std::string::npos);
  const RunResult table = summary("--design 2x2x2 --format table --outliers twosites.dat");
  EXPECT_NE(table.out.find("\ndown-weighted: none\n"), std::string::npos) << table.out;
  EXPECT_EQ(summary("--design 2x2x2 --format table twosites.dat").out.find("down-weighted"), std::string::npos);
}

TEST(DownWeighted, LevelsAndPositionsOfATrace) {
  // A hand-made trace over a 2x2x2 workspace: each level clips what lies
  // beyond its bound from its group's start location, site means at the
  // geochem level, sample means at the sampling level, analyses below.
  Workspace ws;
  const Design design{1, 2, 2, 2};
  ws.fitDesign(design);
  const float x[8] = {1, 1, 1, 9, 5, 5, 5, 5};
  for (int32_t g = 0; g < 8; ++g) ws.observation(g / 4, (g / 2) % 2, g % 2) = Real{x[g]};
  const float sampleMeans[4] = {1, 5, 5, 8}, siteMeans[2] = {3, 6.5f};
  for (int32_t i = 0; i < 4; ++i) ws.sampleMeans()[i] = Real{sampleMeans[i]};
  for (int32_t i = 0; i < 2; ++i) ws.siteMeans()[i] = Real{siteMeans[i]};
  RobustTrace trace;
  trace.analysis = {Real{2.0f}, Real{4.0f}, {Real{1}, Real{5}, Real{5}, Real{5}}};
  trace.sampling = {Real{1.0f}, Real{2.0f}, {Real{3}, Real{6.5f}}};
  trace.geochem = {Real{5.0f}, Real{1.0f}, {Real{4.75f}}};  // nothing beyond ±5

  const auto values = downWeightedValues(design, ws, trace);
  const struct {
    Level level;
    int32_t site, sample, analysis;
    float value;
    double residual;
  } expected[] = {
      {Level::sampling, 1, 1, 0, 1, -1.0},  // 1 − 3 = −2, beyond ±1; in units of 2
      {Level::sampling, 1, 2, 0, 5, 1.0},
      {Level::sampling, 2, 1, 0, 5, -0.75},
      {Level::sampling, 2, 2, 0, 8, 0.75},
      {Level::analysis, 1, 2, 1, 1, -1.0},  // 1 − 5 = −4, beyond ±2; in units of 4
      {Level::analysis, 1, 2, 2, 9, 1.0},
  };
  ASSERT_EQ(values.size(), std::size(expected));
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(values[i].level, expected[i].level);
    EXPECT_EQ(values[i].site, expected[i].site);
    EXPECT_EQ(values[i].sample, expected[i].sample);
    EXPECT_EQ(values[i].analysis, expected[i].analysis);
    EXPECT_EQ(values[i].value, expected[i].value);
    EXPECT_EQ(values[i].residual, expected[i].residual);
  }
  // A residual exactly at the bound is not clipped; a final scale of 0
  // tells the residual as infinite.
  trace.analysis = {Real{4.0f}, Real{0.0f}, {Real{1}, Real{5}, Real{5}, Real{5}}};
  trace.sampling.bound = Real{10.0f};
  EXPECT_TRUE(downWeightedValues(design, ws, trace).empty());
  trace.analysis.bound = Real{3.0f};
  const auto infinite = downWeightedValues(design, ws, trace);
  ASSERT_EQ(infinite.size(), 2u);
  EXPECT_EQ(infinite[0].residual, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(infinite[1].residual, std::numeric_limits<double>::infinity());
}

}  // namespace
// An unbalanced element names its down-weighted values by the design's
// numbers, whatever cells are missing before them: site C has lost its
// first sample, so its one sample left is sample 2, and its outlier is
// analysis 2 of sample 2; site E lacks S1A1, so its S1A2 is analysis 2.
TEST_F(SummaryTest, DownWeightedValuesOfAnUnbalancedElement) {
  data("lost.csv",
       "site,S1A1,S1A2,S2A1,S2A2\n"
       "A,10.1,10.3,11.0,10.8\nB,12.2,12.0,12.9,13.1\nC,,,14.0,19.5\nD,9.4,9.5,9.9,9.7\n"
       "E,,11.4,11.9,12.2\nF,13.0,13.3,12.6,12.5\nG,10.8,10.6,11.5,11.2\nH,12.4,12.7,12.1,12.0\n");
  const RunResult run = summary("--format json lost.csv");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string json = run.out;
  EXPECT_NE(json.find("{\"level\": \"analysis\", \"site\": \"C\", \"site_number\": 3, \"sample\": 2, \"analysis\": 2, "
                      "\"value\": 19.5"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"level\": \"analysis\", \"site\": \"C\", \"site_number\": 3, \"sample\": 2, \"analysis\": 1, "),
            std::string::npos);
  // E's lone S1A2 has no residual at the analysis level: it is never listed there.
  EXPECT_EQ(json.find("\"site\": \"E\", \"site_number\": 5, \"sample\": 1, \"analysis\": 2"), std::string::npos);
}

}  // namespace nestanova::summary
