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

}  // namespace
