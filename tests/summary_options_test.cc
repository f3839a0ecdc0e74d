// nestanova-summary's command line (options.cc): help, version, and the
// complaint for each bad argument.
#include "summary_support.h"

namespace {

using namespace summary_testing;

// --- command line ----------------------------------------------------------------

TEST_F(SummaryTest, HelpAndVersion) {
  const RunResult help = summary("--help");
  EXPECT_EQ(help.status, 0);
  // Searching backwards from position 0 can match only at the very start, so this pins the usage
  // line as the first line of output and leaves the text after it free to change.
  EXPECT_EQ(help.out.rfind("Usage: nestanova-summary --design SITESxSAMPLESxANALYSES [options] DATAFILE\n", 0), 0u);
  EXPECT_EQ(help.err, "");
  // The design 2x2 lacks its third number and is refused with status 2 in CommandLineErrors, so
  // this shows that --version wins even over a bad option given before it.
  const RunResult version = summary("--design 2x2 --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "nestanova-summary 1.0.0\n");
}

// No row creates its data file, so each complaint has to come before the program tries to open
// one; a missing file would give status 1 and another message.
TEST_F(SummaryTest, CommandLineErrors) {
  const struct {
    const char* arguments;
    // Holds only the middle of the message; the loop adds the program name in front and the hint
    // line behind.
    const char* complaint;
  } cases[] = {
      {"--frobnicate f.dat", "unknown option '--frobnicate'"},
      {"-x f.dat", "unknown option '-x'"},
      {"f.dat", "--design is required"},
      {"--design", "--design needs a value"},
      {"--design 2x2 f.dat", "--design needs SITESxSAMPLESxANALYSES, each at least 1, not '2x2'"},
      {"--design 0x2x2 f.dat", "--design needs SITESxSAMPLESxANALYSES, each at least 1, not '0x2x2'"},
      {"--design=2x-2x2 f.dat", "--design needs SITESxSAMPLESxANALYSES, each at least 1, not '2x-2x2'"},
      {"--design 2x2x2x2 f.dat", "--design needs SITESxSAMPLESxANALYSES, each at least 1, not '2x2x2x2'"},
      {"--design 2x2x2", "no data file given"},
      {"--design 2x2x2 a.dat b.dat", "only one data file may be given, not 'b.dat' as well"},
      {"--design 2x2x2 --elements 0 f.dat", "--elements needs a whole number of at least 1, not '0'"},
      {"--design 2x2x2 --format xml f.dat", "--format needs csv, json or table, not 'xml'"},
      {"--design 2x2x2 --coverage 0 f.dat", "--coverage needs a number above 0 and at most 100, not '0'"},
      {"--design 2x2x2 --names Cu,,Pb f.dat",
       "--names needs names separated by commas, none of them empty, not 'Cu,,Pb'"},
      {"--design 2x2x2 --elements 1 --names Cu,Zn f.dat", "--names gives 2 names for 1 elements"},
      {"--design 2x2x2 --bootstrap 0 f.dat", "--bootstrap needs a whole number from 1 to 1000000, not '0'"},
      {"--design 2x2x2 --seed 5 f.dat", "--seed needs --bootstrap"},
      {"--design 2x2x2 --threads 0 f.dat", "--threads needs a whole number from 1 to 1024, not '0'"},
  };
  for (const auto& c : cases) {
    const RunResult run = summary(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    // Comparing the whole text also proves that only one complaint is printed: "-x f.dat" lacks
    // --design too, yet just the unknown option is reported.
    EXPECT_EQ(run.err, std::string("nestanova-summary: ") + c.complaint +
                           "\nTry 'nestanova-summary --help' for more information.\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
