// Hostile input, end to end: the built program on data files and answers
// that no instrument would write. Each run has redirected standard input and
// output, so it is not interactive and ends at its first failure with the
// failure's class as exit status; whatever the input, the run either
// computes a result or reports a failure, and results.lis holds exactly the
// records completed before it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "program_harness.h"

namespace {

namespace fs = std::filesystem;
using nestanova_test::crlf;
using nestanova_test::kConsolePrologue;
using nestanova_test::reportFile;
using nestanova_test::readFile;
using nestanova_test::writeFile;

/// The bytes of a string literal that holds NUL bytes, without its terminator.
template <size_t N>
std::string bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}


/// The class line of a failure report, with the line ends around it.
std::string classLine(const std::string& line) { return "Runtime Error(s) detected --\r\n" + line + "\r\n"; }

const std::string kElementLine = " --- element           1";

/// The rows 1 to 4 of an element whose every sum of squares is 0, with the
/// mean's list-directed field (10 or 14 columns): the shares that row 5 would
/// show are each a division by zero, so a run that is not interactive stops
/// there, and the unfinished row 5 is not in the report.
std::vector<std::string> rowsBeforeZeroShares(const std::string& meanField) {
  return {kElementLine, " Classical results: Mean = " + (" " + meanField),
          " Sums of Squares are -   0.0000000E+00  0.0000000E+00  0.0000000E+00",
          " Sigma values(geochem, sampling, analysis)     -     0.000    0.000    0.000"};
}

struct StopCase {
  const char* name;
  std::string data;
  const char* design;
  int status;
  const char* classLine;
};

using RunResult = nestanova_test::RedirectedResult;

class HostileTest : public nestanova_test::RedirectedRunTest {
 protected:
  /// Runs the program on the data file `bytes` with one element of `design`.
  RunResult runOn(const std::string& bytes, const std::string& design) {
    data("raw.dat", bytes);
    return run(crlf({"raw.dat", "1", design}));
  }

  /// Runs every case with one element, expecting it to stop while the
  /// element is read: the report then holds the element line only.
  void expectStopsAtReading(const std::vector<StopCase>& cases) {
    for (const StopCase& c : cases) {
      const RunResult r = runOn(c.data, c.design);
      EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.errors;
      EXPECT_NE(r.errors.find(classLine(c.classLine)), std::string::npos) << c.name << "\n" << r.errors;
      EXPECT_EQ(results(), reportFile({kElementLine})) << c.name;
    }
  }
};

const char* const kInvalidReal = "Class 9 -- I/O CONVERSION OR FORMAT ERROR subclass 49";

TEST_F(HostileTest, ControlCharactersInADataLine) {
  // Only blanks, tabs, commas, slashes and the line end separate values: any
  // other control character after or in place of a value is an invalid
  // character, a NUL byte and a line feed without its carriage return alike.
  expectStopsAtReading(
                       {
                           {"NUL after a value", bytes("10\0 12 14 16\r\n"), "1 2 2", 9, kInvalidReal},
                           {"NUL alone", bytes("\0\r\n"), "1 2 2", 9, kInvalidReal},
                           {"vertical tab", "10 12\v14 16\r\n", "1 2 2", 9, kInvalidReal},
                           {"bell", "\a\r\n", "1 2 2", 9, kInvalidReal},
                           {"escape sequence", "\x1b[2J10 12 14 16\r\n", "1 2 2", 9, kInvalidReal},
                           {"bare line feeds", "10 12 14 16\n20 22 24 26\n", "2 2 2", 9, kInvalidReal},
                           {"end-of-file mark", "\x1a" "10 12 14 16\r\n", "1 2 2", 10,
                            "Class 10 -- FILE PROGRAMMING ERROR subclass 52\r\n"
                            "  The most recent file error involved: results.lis"},
                       });
}

TEST_F(HostileTest, TabsAndTrailingControlCharactersAfterTheValues) {
  // A tab is a separator, and what follows a site's last value is never read.
  const RunResult r = runOn(bytes("10\t12\t14\t16\t\a\0\r\n20 22 24 26 \x1b\x7f\r\n"), "2 2 2");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(results().find(" Classical results: Mean =   18.000000\r\n"
                           " Sums of Squares are -   200.00000   32.00000   8.000000\r\n"),
            std::string::npos)
      << results();
}

const char* const kLineTooLong =
    "Class 10 -- FILE PROGRAMMING ERROR subclass 39\r\n"
    "  The most recent file error involved: results.lis";

TEST_F(HostileTest, LineOfAMegabyte) {
  std::string line;
  while (line.size() < (1u << 20)) line += "1 ";
  expectStopsAtReading( {{"data line", line + "\r\n", "2 2 2", 10, kLineTooLong}});

  // The same line as the file-name answer: no file has been opened yet, so
  // the report names none and results.lis is not made.
  fs::remove(dir_ / "results.lis");
  const RunResult r = run(line + "\r\n1\r\n2 2 2\r\n");
  EXPECT_EQ(r.status, 10);
  EXPECT_NE(r.errors.find(classLine("Class 10 -- FILE PROGRAMMING ERROR subclass 39")), std::string::npos)
      << r.errors;
  EXPECT_EQ(r.errors.find("most recent file"), std::string::npos) << r.errors;
  EXPECT_FALSE(fs::exists(dir_ / "results.lis"));
}

TEST_F(HostileTest, FileThatIsNotText) {
  // An image: its first line is "\x89PNG", whose first byte is no value.
  const std::string image = bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10");
  // Zeros without any carriage return: one line far beyond 253 characters.
  const std::string zeros(64 * 1024, '\0');
  // Every byte value once, in order: the first line runs up to byte 13.
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  expectStopsAtReading(
                       {
                           {"image", image, "2 2 2", 9, kInvalidReal},
                           {"zeros", zeros, "2 2 2", 10, kLineTooLong},
                           {"every byte", everyByte, "2 2 2", 9, kInvalidReal},
                       });

  // A directory is no file to read.
  fs::remove(dir_ / "results.lis");
  fs::create_directories(dir_ / "folder");
  const RunResult r = run(crlf({"folder", "1", "2 2 2"}));
  EXPECT_EQ(r.status, 10);
  EXPECT_NE(r.errors.find(classLine("Class 10 -- FILE PROGRAMMING ERROR subclass 78")), std::string::npos)
      << r.errors;
  EXPECT_FALSE(fs::exists(dir_ / "results.lis"));
}

TEST_F(HostileTest, RepeatCountOf2147483647) {
  // The repeat lapses at the end of the site's request: site 1 gets four 5s,
  // site 2 four nulls, which leave its values at 0.0. The geochem component
  // takes the whole variance.
  RunResult r = runOn(crlf({"2147483647*5", "2147483647*"}), "2 2 2");
  EXPECT_EQ(r.status, 0) << r.errors;
  const std::string lis = results();
  EXPECT_NE(lis.find(" Classical results: Mean =    2.500000\r\n"
                     " Sums of Squares are -    50.00000  0.0000000E+00  0.0000000E+00\r\n"
                     " Sigma values(geochem, sampling, analysis)     -     3.536    0.000    0.000\r\n"
                     " Percent variance(geochem, sampling, analysis) -    100.00     0.00     0.00\r\n"),
            std::string::npos)
      << lis;
  EXPECT_NE(lis.find(" Percent variances (geochem, sampling,analysis) -    100.00     0.00     0.00\r\n"),
            std::string::npos)
      << lis;

  // As the design answer it gives all three sizes.
  writeFile(dir_ / "two.dat", crlf({"10 12 14 16", "20 22 24 26"}));
  r = run(crlf({"two.dat", "1", "2147483647*2"}));
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(results().find(" Sums of Squares are -   200.00000   32.00000   8.000000\r\n"), std::string::npos);
  // One more is an integer overflow.
  r = run(crlf({"two.dat", "1", "2147483648*2"}));
  EXPECT_EQ(r.status, 9);
  EXPECT_NE(r.errors.find(classLine("Class 9 -- I/O CONVERSION OR FORMAT ERROR subclass 42")), std::string::npos)
      << r.errors;
}

TEST_F(HostileTest, ZeroAndNegativeDesignSizes) {
  // A size of 0 divides by it in the first mean that uses it. A negative
  // size leaves its loops empty and every sum of squares 0, so the run gets
  // as far as the shares.
  struct Case {
    const char* design;
    std::vector<std::string> records;
  };
  const std::vector<std::string> zeroMean = rowsBeforeZeroShares(" 0.0000000E+00");
  const Case cases[] = {
      {"0 2 2", {kElementLine}},  {"2 0 2", {kElementLine}}, {"2 2 0", {kElementLine}},
      {"-2 2 2", zeroMean},       {"2 -2 2", zeroMean},      {"2 2 -2", zeroMean},
      {"-2 -2 -2", zeroMean},     {"-2147483647 2 2", zeroMean},
  };
  for (const Case& c : cases) {
    const RunResult r = runOn(crlf({"10 12 14 16", "20 22 24 26"}), c.design);
    EXPECT_EQ(r.status, 4) << c.design << "\n" << r.errors;
    EXPECT_NE(r.errors.find(classLine("Class 4 -- FLOATING POINT DOMAIN ERROR subclass 2")), std::string::npos)
        << c.design << "\n" << r.errors;
    EXPECT_EQ(results(), reportFile(c.records)) << c.design;
  }
}

/// Whether this machine has so much memory that the largest design that can
/// be indexed (2^31 − 1 values) could be stored after all.
/// Whether the machine's memory is so large that storage of `bytes` would be
/// granted: the program asks for at most half of it.
bool grantable(double bytes) {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 && static_cast<double>(pages) * static_cast<double>(pageSize) / 2 >= bytes;
}

TEST_F(HostileTest, DesignsThatCannotBeStored) {
  // Once the design is read, storage for it is asked for; a design whose
  // sites × samples × analyses passes 2,147,483,647 (whatever its 32-bit
  // product wraps to: 0, negative or small) cannot be indexed at all, and
  // one of 2^31 − 1 values needs more memory than the machine has (beyond
  // the capacities: the values, the means and one snapshot of the
  // locations, 4 bytes each). Both end the run before the first element
  // with "Insufficient data space" and status 8; results.lis has been made,
  // empty.
  std::vector<const char*> designs = {"65536 65536 1",     "1024 1024 2048",   "46341 46341 1",
                                      "2 1073741824 2",    "65537 65537 65537"};
  constexpr double values = 2147483647.0 * 4;
  if (!grantable(4 * values)) designs.push_back("2147483647 1 1");  // values, sample and site means, snapshot
  if (!grantable(values)) designs.push_back("1 1 2147483647");

  for (const char* design : designs) {
    fs::remove(dir_ / "results.lis");
    const RunResult r = runOn(crlf({"10 12 14 16"}), design);
    EXPECT_EQ(r.status, 8) << design << "\n" << r.errors;
    EXPECT_EQ(r.errors, "Insufficient data space\r\n") << design;
    EXPECT_EQ(r.console, kConsolePrologue) << design;
    EXPECT_TRUE(fs::exists(dir_ / "results.lis")) << design;
    EXPECT_EQ(results(), "") << design;
  }
}

TEST_F(HostileTest, ValuesNearTheTopOfTheRange) {
  // A written value of 2^128 or more is out of range. The mantissa is
  // rounded to single precision before it is scaled, so even the largest
  // binary32 value written with eight digits, 3.4028235E38 (34028235 rounds
  // to 34028236), reads as out of range; with seven digits it reads, and the
  // first running sum of two such values does not fit.
  expectStopsAtReading(
      {
          {"above 2^128", crlf({"1E39 1 1 1"}), "1 2 2", 9, "Class 9 -- I/O CONVERSION OR FORMAT ERROR subclass 68"},
          {"2^128", crlf({"3.4028237E38 1 1 1"}), "1 2 2", 9,
           "Class 9 -- I/O CONVERSION OR FORMAT ERROR subclass 68"},
          {"eight digits of the largest", crlf({"1 3.4028235E38 1 1"}), "1 2 2", 9,
           "Class 9 -- I/O CONVERSION OR FORMAT ERROR subclass 68"},
      });
  const RunResult r = runOn(crlf({"3.402823E38 3.402823E38 1 1", "1 1 1 1"}), "2 2 2");
  EXPECT_EQ(r.status, 3) << r.errors;
  EXPECT_NE(r.errors.find(classLine("Class 3 -- FLOATING POINT RANGE ERROR subclass 0")), std::string::npos)
      << r.errors;
  EXPECT_EQ(results(), reportFile({kElementLine}));
}

TEST_F(HostileTest, ValuesNearTheBottomOfTheRange) {
  // Values just above 2^-126 are stored, but their squared deviations fall
  // below it and become 0.0 without a report: every sum of squares is 0 and
  // the shares divide by zero. Values below 2^-126 read as 0.0.
  struct Case {
    std::string data;
    const char* meanField;
  };
  const Case cases[] = {
      {crlf({"1.2E-38 2.4E-38 1.2E-38 2.4E-38", "1.2E-38 2.4E-38 1.2E-38 2.4E-38"}),  " 1.7999999E-38"},
      {crlf({"1E-39 1E-39 1E-39 1E-39", "-1E-45 1E-45 0 1E-40"}), " 0.0000000E+00"},
  };
  for (const Case& c : cases) {
    const RunResult r = runOn(c.data, "2 2 2");
    EXPECT_EQ(r.status, 4) << c.meanField << "\n" << r.errors;
    EXPECT_EQ(results(), reportFile(rowsBeforeZeroShares(c.meanField))) << c.meanField;
  }
}

TEST_F(HostileTest, AllEqualDataStopsAtTheFirstShare) {
  const RunResult r = runOn(crlf({"7 7 7 7", "4*7"}), "2 2 2");
  EXPECT_EQ(r.status, 4) << r.errors;
  EXPECT_EQ(results(), reportFile(rowsBeforeZeroShares("  7.000000")));
  EXPECT_NE(r.errors.find(classLine("Class 4 -- FLOATING POINT DOMAIN ERROR subclass 2")), std::string::npos)
      << r.errors;
  // One report only: the run is not interactive.
  EXPECT_EQ(r.errors.find("Runtime Error", r.errors.find("Runtime Error") + 1), std::string::npos) << r.errors;
  EXPECT_EQ(r.console, kConsolePrologue + crlf({kElementLine}));
}

TEST_F(HostileTest, ScaleThatWouldOscillate) {
  // The analysis level of this design never repeats its scale exactly: from
  // its 17th pass on the scale alternates between 0x1.902d38p+4 and
  // 0x1.902d3ap+4, one unit in the last place apart, and the mean of the
  // fourth sample between 0x1.e29d6cp+4 and 0x1.e29d6ap+4 (found by a search
  // and checked pass by pass in exact rational arithmetic with our rounding).
  // The iteration ends when its state repeats the one of two passes before,
  // and the run completes.
  const RunResult r = runOn(crlf({"6 61 52 16 35 68 12 53", "12 24 3 15 33 72 16 9"}), "2 2 4");
  EXPECT_EQ(r.status, 0) << r.errors;
  const std::string lis = results();
  EXPECT_NE(lis.find(" Sigma values (geochem, sampling,analysis)      -    10.478    0.000   25.011\r\n"),
            std::string::npos)
      << lis;
  EXPECT_EQ(std::count(lis.begin(), lis.end(), '\n'), 12) << lis;
}

TEST(HostileConsole, AllEqualDataReportsEveryDivisionAndGoesOn) {
  // At a console every division by zero is reported and answered: the three
  // classical shares, the relative change of the robust geochem scale (which
  // is 0) and the three robust shares. Each quotient is then 0, and the
  // element's block is complete.
  namespace h = nestanova_test;
  h::RunDirectory dir;
  h::writeFile(dir / "equal.dat", h::crlf({"7 7 7 7", "4*7"}));
  h::TerminalRun run(dir, h::Launch());
  ASSERT_TRUE(run.awaitScreen("Enter file name of raw data  "));
  run.type("equal.dat\r");
  ASSERT_TRUE(run.awaitScreen("# elements "));
  run.type("1\r");
  ASSERT_TRUE(run.awaitScreen("analyses per sample  "));
  run.type("2 2 2\r");
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(run.awaitErrors(h::GoOnQuestion)) << "report " << i + 1 << "\n" << run.errors();
    run.type("y");
  }
  EXPECT_EQ(run.finish(), 0);
  const auto count = [&](const std::string& text) {
    size_t n = 0;
    for (size_t at = run.errors().find(text); at != std::string::npos; at = run.errors().find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Runtime Error(s) detected --\r\nClass 4 -- FLOATING POINT DOMAIN ERROR subclass 2\r\naddress "), 7u)
      << run.errors();
  EXPECT_EQ(count("Runtime Error"), 7u) << run.errors();
  EXPECT_EQ(count("\r\nDo you wish to continue? y\r\n"), 7u) << run.errors();
  EXPECT_EQ(h::readFile(dir / "results.lis"),
            h::reportFile({
                kElementLine,
                " Classical results: Mean =    7.000000",
                " Sums of Squares are -   0.0000000E+00  0.0000000E+00  0.0000000E+00",
                " Sigma values(geochem, sampling, analysis)     -     0.000    0.000    0.000",
                " Percent variance(geochem, sampling, analysis) -      0.00     0.00     0.00",
                " sigma (total) -    0.000",
                " Robust results:",
                " mean =    7.000000",
                " Sigma values (geochem, sampling,analysis)      -     0.000    0.000    0.000",
                " Percent variances (geochem, sampling,analysis) -      0.00     0.00     0.00",
                " sigma (total) -    0.000",
                " ",
            }));
}

}  // namespace
