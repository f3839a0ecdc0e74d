// nestanova-summary's run of a command (command.cc): what it checks once the
// data file has been read.
#include "summary_support.h"

namespace {

using namespace summary_testing;

TEST_F(SummaryTest, MoreNamesOrAChartedElementBeyondTheFile) {
  fixture("twosites.dat");
  const struct {
    const char* arguments;
    const char* complaint;
  } cases[] = {
      {"--names Cu,Zn", "--names gives 2 names, but the file holds 1 elements"},
      {"--format svg --element 2", "--element 2, but the file holds 1 elements"},
  };
  for (const auto& c : cases) {
    const RunResult run = summary(std::string("--design 2x2x2 ") + c.arguments + " twosites.dat");
    EXPECT_EQ(run.status, 1) << c.arguments;
    EXPECT_EQ(run.err, std::string("nestanova-summary: twosites.dat: ") + c.complaint + "\n");
    EXPECT_EQ(run.out, "");
  }
}

// Seven elements analysed on several threads, with their resamples: the
// same output for any number of threads, fewer than the elements or more
// (the elements then share out the cores for their resamples), with an
// element whose shares divide by zero (all its values equal), in every
// format.
TEST_F(SummaryTest, ElementsOnAnyNumberOfThreads) {
  std::string bytes;
  for (int e = 1; e <= 7; ++e)
    for (int site = 0; site < 3; ++site) {
      for (int v = 0; v < 4; ++v)
        bytes += std::to_string(e == 4 ? 7 : 10 + e * 3 + site * (e % 3 + 1) + v * v % 5) + (v < 3 ? " " : "\r\n");
    }
  data("seven.dat", bytes);
  for (const char* format : {"csv", "json", "table"}) {
    const std::string options = std::string("--design 3x2x2 --names a,b,c,d,e,f,g --bootstrap 40 --format ") + format;
    const RunResult one = summary(options + " --threads 1 seven.dat");
    ASSERT_EQ(one.status, 0) << one.err;
    for (const char* threads : {"2", "3", "8", "16"})
      EXPECT_EQ(summary(options + " --threads " + threads + " seven.dat").out, one.out) << threads << " threads";
  }
}

}  // namespace
