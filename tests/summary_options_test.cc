// The options of the uncertainty statement: what they accept and refuse.
#include "summary/options.h"

#include "summary_support.h"

namespace nestanova::summary {
namespace {

using namespace summary_testing;

ParsedCommandLine parse(std::vector<std::string_view> args) { return parseCommandLine(args); }

TEST(UncertaintyOptions, Accepted) {
  const ParsedCommandLine p = parse({"--design", "2x2x2", "--coverage", "t", "--confidence=99", "--log", "--outliers",
                                     "--fit-max", "10", "--target-u", "12.5", "f.dat"});
  ASSERT_EQ(p.action, ParsedCommandLine::Action::run) << p.error;
  EXPECT_TRUE(p.options.coverageFromFreedom);
  EXPECT_EQ(p.options.confidence, 99.0);
  EXPECT_TRUE(p.options.logScale);
  EXPECT_TRUE(p.options.outliers);
  EXPECT_EQ(p.options.fitMax, 10.0);
  EXPECT_EQ(p.options.targetU, 12.5);
  // A fixed K given after 't' wins, as the last of any option does.
  const ParsedCommandLine fixed = parse({"--design", "2x2x2", "--coverage", "t", "--coverage", "3", "f.dat"});
  EXPECT_FALSE(fixed.options.coverageFromFreedom);
  EXPECT_EQ(fixed.options.coverage, 3.0);
  const ParsedCommandLine plain = parse({"--design", "2x2x2", "f.dat"});
  EXPECT_FALSE(plain.options.coverageFromFreedom || plain.options.logScale || plain.options.outliers);
  EXPECT_EQ(plain.options.confidence, 95.0);
  EXPECT_EQ(plain.options.fitMax, 20.0);
  EXPECT_FALSE(plain.options.targetU);
}

TEST_F(SummaryTest, UncertaintyOptionErrors) {
  const struct {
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
    const RunResult run = summary(std::string("--design 2x2x2 f.dat ") + c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_EQ(run.err, std::string("nestanova-summary: ") + c.complaint +
                           "\nTry 'nestanova-summary --help' for more information.\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace nestanova::summary
