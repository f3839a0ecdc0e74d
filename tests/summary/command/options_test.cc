// nestanova-summary's command line (options.cc): help, version, and the
// complaint for each bad argument.
#include "summary/command/options.h"

#include <algorithm>

#include "summary_support.h"

namespace {

using namespace summary_testing;

// --- command line ----------------------------------------------------------------

TEST_F(SummaryTest, HelpAndVersion) {
  // Neither --help nor --version needs a data file or a complete design.
  const RunResult help = summary("--help");
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match only at the very start, so this asks whether the text begins
  // with the usage line, whatever follows it.
  EXPECT_EQ(help.out.rfind("Usage: nestanova-summary [--design SITESxSAMPLESxANALYSES] [options] DATAFILE\n", 0), 0u);
  EXPECT_EQ(help.err, "");
  // 2x2 is no valid design, and alone it is refused with status 2, as CommandLineErrors shows.
  // With --version after it the version is still printed and the status is 0.
  const RunResult version = summary("--design 2x2 --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "nestanova-summary 1.0.0\n");
}

TEST_F(SummaryTest, CommandLineErrors) {
  // Each case is a whole command line, with its data file where it has one, and the complaint
  // without the program name before it and the hint after it. The loop adds those two. Most cases
  // break a single rule, so that the expected complaint does not depend on the order of the
  // checks.
  const struct {
    const char* arguments;
    const char* complaint;
  } cases[] = {
      {"--frobnicate f.dat", "unknown option '--frobnicate'"},
      {"-x f.dat", "unknown option '-x'"},
      {"--input raw f.dat",
       "--design is required for a raw-data file; a table (--input csv or tsv) gives it by its header"},
      {"--design", "--design needs a value"},
      {"--design 2x2 f.dat", "--design needs SITESxSAMPLESxANALYSES, each at least 1, not '2x2'"},
      {"--design 0x2x2 f.dat", "--design needs SITESxSAMPLESxANALYSES, each at least 1, not '0x2x2'"},
      {"--design=2x-2x2 f.dat", "--design needs SITESxSAMPLESxANALYSES, each at least 1, not '2x-2x2'"},
      {"--design 2x2x2x2 f.dat", "--design needs SITESxSAMPLESxANALYSES, each at least 1, not '2x2x2x2'"},
      {"--design 2x2x2", "no data file given"},
      {"--design 2x2x2 a.dat b.dat", "only one data file may be given, not 'b.dat' as well"},
      {"--design 2x2x2 --elements 0 f.dat", "--elements needs a whole number of at least 1, not '0'"},
      {"--design 2x2x2 --format xml f.dat", "--format needs csv, json, table, html or svg, not 'xml'"},
      {"--design 2x2x2 --format html --unit= f.dat", "--unit needs a unit such as ppm, not ''"},
      {"--design 2x2x2 --format svg f.dat", "--format svg needs --element N"},
      {"--design 2x2x2 --format svg --element 0 f.dat", "--element needs a name or a whole number of at least 1, not '0'"},
      {"--design 2x2x2 --format html --element 1 f.dat", "--element needs --format svg"},
      {"--design 2x2x2 --elements 2 --format svg --element 3 f.dat", "--element 3 is beyond the 2 elements"},
      {"--design 2x2x2 --coverage 0 f.dat", "--coverage needs 't' or a number above 0 and at most 100, not '0'"},
      {"--design 2x2x2 --names Cu,,Pb f.dat",
       "--names needs names separated by commas, none of them empty, not 'Cu,,Pb'"},
      {"--design 2x2x2 --elements 1 --names Cu,Zn f.dat", "--names gives 2 names for 1 elements"},
      {"--design 2x2x2 --bootstrap 0 f.dat", "--bootstrap needs a whole number from 1 to 1000000, not '0'"},
      {"--design 2x2x2 --seed 5 f.dat", "--seed needs --bootstrap"},
      {"--design 2x2x2 --threads 0 f.dat", "--threads needs a whole number from 1 to 1024, not '0'"},
  };
  for (const auto& c : cases) {
    // The test makes no f.dat, a.dat or b.dat: the arguments have to be refused before a data file
    // is looked for. A command that fails over its file ends with status 1 instead, as in
    // command_test.cc.
    const RunResult run = summary(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    // The whole of the error output is compared, so a second complaint or a missing hint fails as
    // well.
    EXPECT_EQ(run.err, std::string("nestanova-summary: ") + c.complaint +
                           "\nTry 'nestanova-summary --help' for more information.\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace

// --- the options of the uncertainty statement -------------------------------------

namespace nestanova::summary {
namespace {

using namespace summary_testing;

// Lets a test pass a braced list of arguments, without the program name. The views point at string
// literals, which last as long as the program, so they stay valid after the vector is gone.
ParsedCommandLine parse(std::vector<std::string_view> args) { return parseCommandLine(args); }

TEST(HelpText, GroupsTheOptionsInAlignedColumns) {
  // --help is written from the table of options: its groups in their
  // order, each option's help at column 24, a help of two lines with its
  // second line under the first, a value name that fills the left column
  // followed by one blank, and -h beside --help.
  const std::string help = usageText();
  // Each search begins after the start of the heading found before, which is what checks the
  // order: a heading that stood earlier in the text would not be found again.
  size_t at = 0;
  for (const char* heading : {"\nDesign:\n", "\nInput:\n", "\nUncertainty statement:\n", "\nOutput and help:\n"}) {
    const size_t found = help.find(heading, at);
    // This has to be an ASSERT: after a miss, found + 1 would wrap round to 0 and the next heading
    // would be searched from the top, out of order.
    ASSERT_NE(found, std::string::npos) << heading << " in order in\n" << help;
    at = found + 1;
  }
  // The text runs from the heading to the blank line after the group, so an option added, dropped
  // or moved within Input has to be changed here too. The left column is 24 wide: "
  // --element-column NAME" takes 23 and one blank fills it. "  --detection-limit LIMITS" takes 26,
  // so its help starts at 27, while its second line is back at 24.
  EXPECT_NE(help.find("\nInput:\n"
                      "  --input FORMAT        csv, tsv or raw (default: by the file name and contents)\n"
                      "  --decimal-comma       numbers are written 3,14\n"
                      "  --thousands SEP       numbers group their thousands by SEP: ',' (8,311.5),\n"
                      "                        '.' (8.311,5; the decimal is the comma), space, or\n"
                      "                        none (no number does: 8,311 is a decimal comma)\n"
                      "  --missing A,B,...     the texts of a missing cell (default: NA, N/A, n/a,\n"
                      "                        #N/A, -, null, NaN and the like)\n"
                      "  --below-limit HOW     take <0.5 as half, limit or drop it (default: an error)\n"
                      "  --detection-limit LIMITS the limit of ND, n.d. and BDL cells: one for every\n"
                      "                        element, or Cu=0.5,Zn=1\n"
                      "  --element-column NAME one row per element and site; NAME is the element column\n"
                      "  --columns ROLE=NAME   one row per value; ROLE=NAME,... names the columns of the\n"
                      "                        roles element, site, sample, analysis, value, unit and id\n"
                      "  --id-pattern PATTERN  one row per value, its site, sample and analysis in\n"
                      "                        one ID column: {site}-D{sample}-A{analysis}\n"
                      "  --sheet NAME          sheet of a workbook (default: its first visible sheet)\n"
                      "  --max-input SIZE      read at most SIZE bytes of the data file (default 1G)\n"
                      "\n"),
            std::string::npos)
      << help;
  EXPECT_NE(help.find("\n  -h, --help            show this text\n  --version             show the version\n"),
            std::string::npos)
      << help;
}

// Calls the parser directly, without running the program, to see the values it stores and not only
// what is printed.
TEST(UncertaintyOptions, Accepted) {
  // Both spellings are covered, a value as the next argument and one after an equals sign, and so
  // are options that take no value.
  const ParsedCommandLine p = parse({"--design", "2x2x2", "--coverage", "t", "--confidence=99", "--log", "--outliers",
                                     "--fit-max", "10", "--target-u", "12.5", "f.dat"});
  // When parsing fails, p.error tells why, and the option values below are not looked at.
  ASSERT_EQ(p.action, ParsedCommandLine::Action::run) << p.error;
  EXPECT_TRUE(p.options.coverageFromFreedom);
  // Percentages are kept as they were typed: 99 is stored as 99.0, not as 0.99.
  EXPECT_EQ(p.options.confidence, 99.0);
  EXPECT_TRUE(p.options.logScale);
  EXPECT_TRUE(p.options.outliers);
  EXPECT_EQ(p.options.fitMax, 10.0);
  EXPECT_EQ(p.options.targetU, 12.5);
  // A fixed K given after 't' wins, as the last of any option does.
  const ParsedCommandLine fixed = parse({"--design", "2x2x2", "--coverage", "t", "--coverage", "3", "f.dat"});
  // The later number has to clear the flag that 't' set as well as store 3; otherwise the run
  // would still take its factor from the degrees of freedom.
  EXPECT_FALSE(fixed.options.coverageFromFreedom);
  EXPECT_EQ(fixed.options.coverage, 3.0);
  // The smallest command line that runs shows the defaults: the three switches off, 95 percent
  // confidence, a fit limit of 20 percent and no target. A change of a default has to be made here
  // too.
  const ParsedCommandLine plain = parse({"--design", "2x2x2", "f.dat"});
  EXPECT_FALSE(plain.options.coverageFromFreedom || plain.options.logScale || plain.options.outliers);
  EXPECT_EQ(plain.options.confidence, 95.0);
  EXPECT_EQ(plain.options.fitMax, 20.0);
  EXPECT_FALSE(plain.options.targetU);
}

TEST_F(SummaryTest, UncertaintyOptionErrors) {
  const struct {
    // These cases hold the option alone; the loop puts the design and the data file before it. The
    // limits themselves are tried where they are excluded: 0 and 100 for the confidence, 0 for the
    // fit limit, whose upper end of 100 is allowed and which is therefore tried with 100.5. A
    // value such as -5 is taken as the value of its option, not as an unknown option, and inf is
    // refused although number parsers commonly accept it.
    const char *arguments, *complaint;
  } cases[] = {
      {"--coverage T", "--coverage needs 't' or a number above 0 and at most 100, not 'T'"},
      {"--confidence 100", "--confidence needs a percentage above 0 and below 100, not '100'"},
      {"--confidence 0", "--confidence needs a percentage above 0 and below 100, not '0'"},
      {"--confidence 95%", "--confidence needs a percentage above 0 and below 100, not '95%'"},
      {"--fit-max 0", "--fit-max needs a percentage above 0 and at most 100, not '0'"},
      {"--fit-max 100.5", "--fit-max needs a percentage above 0 and at most 100, not '100.5'"},
      {"--target-u -5", "--target-u needs a percentage above 0, not '-5'"},
      {"--target-u inf", "--target-u needs a percentage above 0, not 'inf'"},
      {"--log=yes", "--log takes no value"},
      {"--outliers=1", "--outliers takes no value"},
      {"--fit-max", "--fit-max needs a value"},
  };
  for (const auto& c : cases) {
    // f.dat comes before the option so that a bare --fit-max is the last argument. With the file
    // after it, f.dat would be taken as its value and the complaint would be another one.
    const RunResult run = summary(std::string("--design 2x2x2 f.dat ") + c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_EQ(run.err, std::string("nestanova-summary: ") + c.complaint +
                           "\nTry 'nestanova-summary --help' for more information.\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace nestanova::summary
