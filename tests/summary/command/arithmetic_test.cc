// --arithmetic: nestanova's arithmetic writes the outputs of
// nestanova-summary before it analysed in double, byte for byte but for
// the statement of the arithmetic; double is the default, and every output
// says which ran.
#include <string>
#include <vector>

#include "summary_support.h"

namespace {

using namespace summary_testing;

/// `text` without the first occurrence of `part`, which must be there.
std::string without(std::string text, const std::string& part) {
  const size_t at = text.find(part);
  EXPECT_NE(at, std::string::npos) << part << " in\n" << text;
  // EXPECT_NE only records the failure and lets the function go on, so this test is still needed:
  // erase at npos would throw std::out_of_range.
  if (at != std::string::npos) text.erase(at, part.size());
  return text;
}

/// An output of --arithmetic single without its statement of the arithmetic.
std::string withoutStatement(const std::string& out, const std::string& format) {
  // The indentation, the comma and the line end go with the member, so that no blank line is left
  // to spoil the comparison of bytes.
  if (format == "json") return without(out, "  \"arithmetic\": \"single\",\n");
  if (format == "table") return without(out, "arithmetic: single\n");
  // CSV: the column after `input`, on the header and on every line.
  std::string result;
  // `start` is where the current line begins, and each line is taken with its line feed. A start
  // of 0 therefore marks the header line and no other.
  size_t start = 0;
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = out.substr(start, end + 1 - start);
    if (start == 0) {
      line = without(line, ",arithmetic");
    } else {
      bool found = false;
      // The commas on both sides make the match cover whole cells. The input kind before it ties
      // the match to the column after `input`, so a cell reading single elsewhere is left alone.
      for (const char* input : {",raw,single,", ",csv,single,", ",tsv,single,"}) {
        const size_t at = line.find(input);
        if (at == std::string::npos) continue;
        // For ",raw,single," the size is 12, so 7 characters go from offset 5 and ",raw," stays:
        // one cell and one comma less.
        line.erase(at + std::string(input).size() - 7, 7);  // ",single"
        found = true;
        break;
      }
      EXPECT_TRUE(found) << line;
    }
    result += line;
  }
  // What follows the last line feed is kept too; it is empty when the output ends with one.
  return result + out.substr(start);
}

TEST_F(SummaryTest, SingleArithmeticWritesTheOutputsOfBeforeByteForByte) {
  for (const char* file : {"outlier.dat", "survey.dat", "lab-export.csv"})
    fs::copy_file(fs::path(NESTANOVA_EXAMPLES) / file, dir_ / file);
  const struct {
    const char* reference;
    const char* arguments;
  } runs[] = {
      {"outlier", "--design 3x2x2 --names Pb outlier.dat"},
      {"survey", "--design 12x2x2 --names Cu,Zn,Pb --outliers survey.dat"},
      {"survey-t-log", "--design 12x2x2 --names Cu,Zn,Pb --coverage t --confidence 90 --log survey.dat"},
      {"lab", "--decimal-comma --below-limit half lab-export.csv"},
  };
  for (const auto& run : runs) {
    for (const std::string format : {"csv", "json", "table"}) {
      SCOPED_TRACE(std::string(run.reference) + "." + format);
      const RunResult ours = summary(std::string(run.arguments) + " --format " + format + " --arithmetic single");
      // A failed run ends the test here, since its output would only add a long mismatch to the
      // message in err.
      ASSERT_EQ(ours.status, 0) << ours.err;
      const std::string before =
          readFile(fs::path(NESTANOVA_SUMMARY_FIXTURES) / "arithmetic_single" / (std::string(run.reference) + "." + format));
      ASSERT_FALSE(before.empty());
      EXPECT_EQ(withoutStatement(ours.out, format), before);
    }
  }
}

TEST_F(SummaryTest, EveryOutputStatesTheArithmetic) {
  fs::copy_file(fs::path(NESTANOVA_EXAMPLES) / "outlier.dat", dir_ / "outlier.dat");
  // The empty string stands for a command line without --arithmetic, which has to state double
  // just as the explicit option does.
  for (const std::string arithmetic : {"", "double", "single"}) {
    SCOPED_TRACE(arithmetic.empty() ? "default" : arithmetic);
    const std::string name = arithmetic.empty() ? "double" : arithmetic;
    const std::string args = "--design 3x2x2 " + (arithmetic.empty() ? "" : "--arithmetic " + arithmetic + " ");
    for (const auto& row : csvRows(summary(args + "outlier.dat").out)) EXPECT_EQ(row.at("arithmetic"), name);
    // The line feeds on both sides require the statement to have a line of its own, at the
    // indentation that withoutStatement removes.
    EXPECT_NE(summary(args + "--format json outlier.dat").out.find("\n  \"arithmetic\": \"" + name + "\",\n"),
              std::string::npos);
    EXPECT_NE(summary(args + "--format table outlier.dat").out.find("\narithmetic: " + name + "\n"), std::string::npos);
    EXPECT_NE(summary(args + "--format html outlier.dat").out.find("<th>arithmetic</th><td>" + name + ": "),
              std::string::npos);
    // A chart shows one element, so svg is the format here that also needs --element.
    EXPECT_NE(summary(args + "--format svg --element 1 outlier.dat").out.find("<desc>arithmetic: " + name + "</desc>"),
              std::string::npos);
  }
  // A bad value is refused with status 2, and the message quotes it.
  const RunResult bad = summary("--design 3x2x2 --arithmetic half outlier.dat");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--arithmetic needs double or single, not 'half'"), std::string::npos) << bad.err;
}

}  // namespace
