// End-to-end runs of the built program: scripted answers on a redirected
// standard input, in a fresh directory; the report file and the console are
// compared byte for byte, line ends included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "program_harness.h"

namespace {

using nestanova_test::crlf;
using nestanova_test::kConsolePrologue;
using nestanova_test::reportFile;
using nestanova_test::RedirectedResult;
using RunResult = RedirectedResult;


class RunTest : public nestanova_test::RedirectedRunTest {};

const std::vector<std::string> kFirstExampleBlock = {
    " --- element           1",
    " Classical results: Mean =   18.000000",
    " Sums of Squares are -   200.00000   32.00000   8.000000",
    " Sigma values(geochem, sampling, analysis)     -     6.782    2.646    1.414",
    " Percent variance(geochem, sampling, analysis) -     83.64    12.73     3.64",
    " sigma (total) -    7.416",
    " Robust results:",
    " mean =   18.000000",
    " Sigma values (geochem, sampling,analysis)      -     7.687    2.999    1.603",
    " Percent variances (geochem, sampling,analysis) -     83.64    12.73     3.64",
    " sigma (total) -    8.405",
    " ",
};

TEST_F(RunTest, WholeRunOfTheFirstExample) {
  data("two.dat", crlf({"10 12 14 16", "20 22 24 26"}));
  const RunResult r = run(crlf({"two.dat", "1", "2 2 2"}));
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(results(), reportFile(kFirstExampleBlock));
  EXPECT_EQ(r.console, kConsolePrologue + crlf({" --- element           1"}));
  EXPECT_EQ(r.errors, "");
}

TEST_F(RunTest, FlooredComponentAndOutlierExamples) {
  // Element 1: the classical example with a floored sampling component;
  // element 2: three sites with one gross outlier, read right after it.
  data("mixed.dat", crlf({"10 14 11 13", "20 24 21 23", "0 0 0 0"}));
  data("outlier.dat", crlf({"10 12 14 16", "20 22 24 26", "15 17 19 61"}));
  RunResult r = run(crlf({"mixed.dat", "1", "2 2 2"}));
  EXPECT_EQ(r.status, 0) << r.errors;
  const std::string floored = results();
  EXPECT_NE(floored.find(" Classical results: Mean =   17.000000\r\n"
                         " Sums of Squares are -   200.00000  0.0000000E+00  20.000000\r\n"
                         " Sigma values(geochem, sampling, analysis)     -     7.071    0.000    2.236\r\n"
                         " Percent variance(geochem, sampling, analysis) -     90.91     0.00     9.09\r\n"
                         " sigma (total) -    7.416\r\n"),
            std::string::npos)
      << floored;

  r = run(crlf({"outlier.dat", "1", "3 2 2"}));
  EXPECT_EQ(r.status, 0) << r.errors;
  const std::string outlier = results();
  EXPECT_NE(outlier.find("\r\n mean =   21.3333"), std::string::npos) << outlier;
  EXPECT_NE(outlier.find(" Sigma values (geochem, sampling,analysis)      -     3.138   11.318    2.032\r\n"
                         " Percent variances (geochem, sampling,analysis) -      6.93    90.16     2.91\r\n"
                         " sigma (total) -   11.920\r\n \r\n\x1a"),
            std::string::npos)
      << outlier;
}

TEST_F(RunTest, ElementCountZeroWritesNoRecord) {
  data("two.dat", crlf({"10 12 14 16", "20 22 24 26"}));
  // No results.lis before: an empty one is made.
  RunResult r = run(crlf({"two.dat", "0", "2 2 2"}));
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(std::filesystem::exists(dir_ / "results.lis"));
  EXPECT_EQ(results(), "");
  EXPECT_EQ(r.console, kConsolePrologue);
  // An existing results.lis keeps its old contents.
  data("results.lis", "old report\r\n");
  r = run(crlf({"two.dat", "-3", "2 2 2"}));
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(results(), "old report\r\n");
  // No element: a design too large to be stored is never laid out.
  r = run(crlf({"two.dat", "0", "2147483647 2147483647 2"}));
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(results(), "old report\r\n");
  // A run that writes a record replaces it entirely.
  r = run(crlf({"two.dat", "1", "2 2 2"}));
  EXPECT_EQ(results(), reportFile(kFirstExampleBlock));
}

TEST_F(RunTest, ElementsFollowEachOtherAndSitesMaySpanLines) {
  // Element 1 as two lines of one site each, with extra numbers and a
  // comment after a site's values; element 2 spreads its first site over two
  // lines. Both are the first example.
  data("two.dat", crlf({"10 12 14 16 99 99", "20 22 24 26 , end of element 1", "10 12", "14 16", "20,22,24,26"}));
  const RunResult r = run(crlf({"  two.dat", "2", "2", "2 2"}));
  EXPECT_EQ(r.status, 0) << r.errors;
  std::vector<std::string> second = kFirstExampleBlock;
  second[0] = " --- element           2";
  std::vector<std::string> both = kFirstExampleBlock;
  both.insert(both.end(), second.begin(), second.end());
  EXPECT_EQ(results(), reportFile(both));
  EXPECT_EQ(r.console, kConsolePrologue + crlf({" --- element           1", " --- element           2"}));
}

TEST_F(RunTest, SingleSiteStopsAtTheGeochemMeanSquare) {
  data("one.dat", crlf({"10 12 14 16"}));
  const RunResult r = run(crlf({"one.dat", "1", "1 2 2"}));
  // Standard input is redirected: no question, the run stops at the first failure.
  EXPECT_EQ(r.status, 4);
  // 13 and 16 show the digits of the decimal steps: 13 + 0.0000005 rounds up
  // to 13.00000095, and 16 scaled to 0.16 by two truncating divisions by ten
  // is 0.15999999642.
  EXPECT_EQ(results(), reportFile({" --- element           1", " Classical results: Mean =   13.000001",
                               " Sums of Squares are -   0.0000000E+00  15.999999   4.000000"}));
  EXPECT_NE(r.errors.find("\r\n\r\nRuntime Error(s) detected --\r\n"
                          "Class 4 -- FLOATING POINT DOMAIN ERROR subclass 2\r\naddress "),
            std::string::npos)
      << r.errors;
}

TEST_F(RunTest, MissingDataFileStopsBeforeTheReportFile) {
  const RunResult r = run(crlf({"  nothere.dat  ", "1", "2 2 2"}));
  EXPECT_EQ(r.status, 10);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "results.lis"));
  EXPECT_NE(r.errors.find("Class 10 -- FILE PROGRAMMING ERROR subclass 78\r\n"
                          "  The most recent file error involved: nothere.dat\r\n"),
            std::string::npos)
      << r.errors;
}

/// Deviations that sum to zero: −m..m for an odd count, ±1 for an even one.
int deviation(int index, int count) { return count % 2 == 1 ? index - (count - 1) / 2 : (index % 2 ? 1 : -1); }

/// A design whose sites alternate between the levels 13 and 23, with sample
/// offsets 2 × deviation and analysis offsets 1 × deviation; for 2 × 2 it is
/// the first example. Every mean and sum of squares is exact.
std::string repeatedExample(int sites, int samples, int analyses) {
  std::ostringstream out;
  for (int i = 0; i < sites; ++i) {
    for (int j = 0; j < samples; ++j)
      for (int k = 0; k < analyses; ++k)
        out << (i % 2 ? 23 : 13) + 2 * deviation(j, samples) + deviation(k, analyses) << ' ';
    out << "\r\n";
  }
  return out.str();
}

TEST_F(RunTest, DesignsAtAndBeyondTheCapacities) {
  struct Case {
    int sites, samples, analyses;
    const char* sums;
  };
  const Case cases[] = {
      // 240 × 5 × 5: 6000 observations, the limit.
      {240, 5, 5, " Sums of Squares are -   150000.00   48000.00  12000.000"},
      // 1200 sites: beyond the site capacity.
      {1200, 2, 2, " Sums of Squares are -   120000.00  19200.000   4800.000"},
      // 300 × 6 × 6: beyond every capacity.
      {300, 6, 6, " Sums of Squares are -    270000.0   43200.00  10800.000"},
  };
  for (const auto& c : cases) {
    const std::string design = std::to_string(c.sites) + " " + std::to_string(c.samples) + " " +
                               std::to_string(c.analyses);
    data("big.dat", repeatedExample(c.sites, c.samples, c.analyses));
    const RunResult r = run(crlf({"big.dat", "1", design}));
    EXPECT_EQ(r.status, 0) << design << r.errors;
    const std::string lis = results();
    EXPECT_NE(lis.find(" Classical results: Mean =   18.000000\r\n" + std::string(c.sums) + "\r\n"),
              std::string::npos)
        << design << "\n" << lis;
    EXPECT_EQ(std::count(lis.begin(), lis.end(), '\n'), 12) << design;
  }
}

}  // namespace
