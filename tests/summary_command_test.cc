// nestanova-summary's run of a command (command.cc): what it checks once the
// data file has been read.
#include "summary_support.h"

namespace {

using namespace summary_testing;

TEST_F(SummaryTest, MoreNamesThanElementsInTheFile) {
  fixture("twosites.dat");
  const RunResult run = summary("--design 2x2x2 --names Cu,Zn twosites.dat");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "nestanova-summary: twosites.dat: --names gives 2 names, but the file holds 1 elements\n");
  EXPECT_EQ(run.out, "");
}

}  // namespace
