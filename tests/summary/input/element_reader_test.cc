// nestanova-summary's element reader (element_reader.cc): elements read
// until the file ends, each value the double of its text (or nestanova's
// binary32 of it in single arithmetic), one message for each way a data file
// can be bad, and the warning about a site line with more values than the
// design needs.
#include "summary/input/element_reader.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <set>

#include "anova/workspace.h"
#include "summary_support.h"

namespace {

using namespace summary_testing;
using nestanova::Design;
using nestanova::Workspace;
using nestanova::summary::ElementReader;
using nestanova::summary::FailureRecorder;

// --- elements and the end of the file ----------------------------------------

TEST_F(SummaryTest, ReadsElementsUntilTheFileEnds) {
  // Two elements; blank lines after the last one are still a clean end. With
  // --elements 1 the second element is not read at all.
  data("two.dat", "10 12 14 16\r\n20 22 24 26\r\n15 17 19 61\r\n10 12 14 16\r\n\r\n  \r\n");
  const RunResult all = summary("--design 2x2x2 --names Cu,Zn two.dat");
  ASSERT_EQ(all.status, 0) << all.err;
  const auto rows = csvRows(all.out);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[2].at("element"), "2");
  EXPECT_EQ(rows[2].at("name"), "Zn");
  EXPECT_EQ(rows[0].at("mean"), "18");
  EXPECT_EQ(rows[2].at("mean"), "20.5");  // sites 15 17 19 61 and 10 12 14 16

  const RunResult first = summary("--design 2x2x2 --elements 1 two.dat");
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(csvRows(first.out).size(), 2u);
}

// --- the values read, in each arithmetic ------------------------------------

/// One element of one site of four values read from `bytes`, by the
/// arithmetic `single` or double: the reader's values and the binary32
/// values that nestanova's reader stored in the workspace.
struct SiteRead {
  std::vector<double> values;
  std::vector<float> stored;
};

SiteRead readSite(const std::string& bytes, bool single) {
  const Design design{1, 1, 1, 4};
  Workspace ws;
  ws.fitDesign(design);
  FailureRecorder recorder;
  ElementReader reader("t.dat", design, single, recorder);
  reader.open(bytes, false);
  const auto outcome = reader.readElement(1, ws, false);
  EXPECT_EQ(outcome, ElementReader::Outcome::element) << reader.message();
  SiteRead read{reader.values(), {}};
  for (int32_t k = 0; k < design.analyses; ++k) read.stored.push_back(ws.observation(0, 0, k).value);
  return read;
}

TEST(ElementReaderValues, DoubleOfEachTextSingleAsNestanovaStoresIt) {
  // Each line gives four values; `plain` is the decimal text of the same
  // numbers, whose correctly rounded doubles the reader must give.
  const struct {
    const char* bytes;
    std::vector<const char*> plain;
  } cases[] = {
      // 16.859375 is exact in binary32 (nestanova reads 16.859377); binary32
      // cannot hold 10000.0003 or 1.70589.
      {"16.859375 10000.0003 1.70589 -2.5\r\n", {"16.859375", "10000.0003", "1.70589", "-2.5"}},
      // Every exponent, separated by a comma, a tab and blanks around a comma.
      {"1.5E3,1.5D-3\t-.5-1 , 2.5+2\r\n", {"1.5e3", "1.5e-3", "-0.05", "250"}},
      {"+7 1.5d 1.5+ 7.E-\r\n", {"7", "1.5", "1.5", "7"}},
      // Repeat counts: the value for every target of the count, a slash after it.
      {"3*10000.0003 7.\r\n", {"10000.0003", "10000.0003", "10000.0003", "7"}},
      {"2*1.5d-3,2*+16.859375/ 99\r\n", {"1.5e-3", "1.5e-3", "16.859375", "16.859375"}},
      {"4*1234567890123\r\n", {"1234567890123", "1234567890123", "1234567890123", "1234567890123"}},
      // A site that goes on on the next line; no digit; below binary32's range; many digits.
      {"16.859375 .\r\n1E-46 21474836480\r\n", {"16.859375", "0", "1e-46", "21474836480"}},
      {"-0 3.14159265358979323846264338327950288 1.00000000000000011102230246251565404236316680908203125001 -\r\n",
       {"0", "3.14159265358979323846264338327950288", "1.0000000000000002220446049250313080847263336181640625", "0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const SiteRead inDouble = readSite(c.bytes, false);
    const SiteRead inSingle = readSite(c.bytes, true);
    ASSERT_EQ(inDouble.values.size(), 4u);
    ASSERT_EQ(inSingle.values.size(), 4u);
    for (size_t n = 0; n < 4; ++n) {
      double expected = -1.0;
      const std::string_view plain = c.plain[n];
      std::from_chars(plain.data(), plain.data() + plain.size(), expected);
      EXPECT_EQ(std::bit_cast<uint64_t>(inDouble.values[n]), std::bit_cast<uint64_t>(expected))
          << "value " << n + 1 << ": " << hex(inDouble.values[n]) << " for " << hex(expected);
      // Single: nestanova's binary32, which its reader stores, to the bit.
      EXPECT_EQ(std::bit_cast<uint64_t>(inSingle.values[n]),
                std::bit_cast<uint64_t>(static_cast<double>(inSingle.stored[n])))
          << "value " << n + 1 << ": " << hex(inSingle.values[n]);
      EXPECT_EQ(std::bit_cast<uint32_t>(inSingle.stored[n]), std::bit_cast<uint32_t>(inDouble.stored[n]));
    }
  }
}

TEST_F(SummaryTest, RawDataAnalysedAsWrittenInDouble) {
  // The mean of 16.859375, 1, 17 and 2 is 9.21484375, in double exactly;
  // nestanova's 16.859377, in its binary32 mean, makes it 9.214845.
  data("r.dat", "16.859375 1\r\n17 2\r\n");
  const auto inDouble = csvRows(summary("--design 2x2x1 r.dat").out);
  ASSERT_EQ(inDouble.size(), 2u);
  EXPECT_EQ(inDouble[0].at("mean"), "9.21484375");
  const auto inSingle = csvRows(summary("--design 2x2x1 --arithmetic single r.dat").out);
  ASSERT_EQ(inSingle.size(), 2u);
  EXPECT_EQ(inSingle[0].at("mean"), "9.214845");

  // Values near 10 000 that differ by ten-thousandths, which binary32 reads
  // as 10000 or 10000.001: in double the spread is kept.
  data("p.dat", "10000.0003 10000.0001 10000.0002 10000.0004\r\n10000.0005 10000.0007 2*10000.0006\r\n");
  const auto precise = csvRows(summary("--design 2x2x2 p.dat").out);
  ASSERT_EQ(precise.size(), 2u);
  EXPECT_NEAR(std::stod(precise[0].at("mean")), 10000.000425, 1e-10);
  // The pairs of analyses (.0003, .0001) (.0002, .0004) (.0005, .0007)
  // (.0006, .0006): the analysis mean square is (2 + 2 + 2 + 0) × 1e-8 / 4.
  EXPECT_NEAR(std::stod(precise[0].at("sigma_analysis")), std::sqrt(1.5e-8), 1e-11);
}

/// --arithmetic single on every raw-data file of examples/: the outputs of
/// nestanova-summary as it was before raw values were read in double
/// (tests/summary/input/raw_single, by the program at 6c48145), byte for byte.
TEST_F(SummaryTest, SingleArithmeticOnTheExamplesIsAsBefore) {
  const std::map<std::string, std::string> runs = {
      {"twosites", "--design 2x2x2"},
      {"outlier", "--design 3x2x2"},
      {"survey", "--design 12x2x2 --names Cu,Zn,Pb --outliers --log"},
  };
  std::set<std::string> examples;
  for (const auto& entry : fs::directory_iterator(NESTANOVA_EXAMPLES))
    if (entry.path().extension() == ".dat") examples.insert(entry.path().stem().string());
  ASSERT_FALSE(examples.empty());
  for (const std::string& name : examples) {
    SCOPED_TRACE(name);
    ASSERT_EQ(runs.count(name), 1u) << "a raw-data example without its run";
    fs::copy_file(fs::path(NESTANOVA_EXAMPLES) / (name + ".dat"), dir_ / (name + ".dat"));
    for (const std::string format : {"csv", "json", "table"}) {
      const RunResult run = summary(runs.at(name) + " --arithmetic single --format " + format + " " + name + ".dat");
      ASSERT_EQ(run.status, 0) << run.err;
      const std::string before =
          readFile(fs::path(NESTANOVA_SUMMARY_FIXTURES) / "input" / "raw_single" / (name + "." + format));
      ASSERT_FALSE(before.empty()) << format;
      EXPECT_EQ(run.out, before) << format;
    }
  }
}

// --- messages for a bad data file --------------------------------------------

TEST_F(SummaryTest, BadDataFileGivesOneMessage) {
  const struct {
    const char* bytes;
    const char* options;
    const char* message;
  } cases[] = {
      {"10 12 14 16\r\n20 22 24 26\r\n15 17 abc 61\r\n", "--design 3x2x2",
       "f.dat:3:7: element 1, site 3: 'abc' is not a number"},
      {"10 12 14 16\r\n  20 22 12abc 26\r\n", "--design 2x2x2",
       "f.dat:2:9: element 1, site 2: '12abc' is not a number"},
      // Inside an element, and inside the first element.
      {"10 12 14 16\r\n20 22 24 26\r\n1 2 3\r\n", "--design 2x2x2",
       "f.dat:4:1: element 2, site 1: end of file after 3 of 4 values"},
      {"10 12 14 16\r\n20 22\r\n", "--design 2x2x2", "f.dat:3:1: element 1, site 2: end of file after 2 of 4 values"},
      {"", "--design 2x2x2", "f.dat:1:1: element 1, site 1: end of file after 0 of 4 values"},
      // More elements asked for than the file holds.
      {"10 12 14 16\r\n20 22 24 26\r\n", "--design 2x2x2 --elements 2",
       "f.dat:3:1: element 2, site 1: end of file after 0 of 4 values"},
      // Values that nestanova would take from the element before.
      {"10,,14,16\r\n20 22 24 26\r\n", "--design 2x2x2", "f.dat:1:4: element 1, site 1: value 2 of 4 is missing"},
      {"10 12/\r\n20 22 24 26\r\n", "--design 2x2x2", "f.dat:1:6: element 1, site 1: value 3 of 4 is missing"},
      {"  3*\r\n20 22 24 26\r\n", "--design 2x2x2", "f.dat:1:3: element 1, site 1: value 1 of 4 is missing"},
      {"0*3 1\r\n20 22 24 26\r\n", "--design 2x2x2", "f.dat:1:1: element 1, site 1: '0*3' has a repeat count of 0"},
      {"1 1 1 1\r\n1 1E39 1 1\r\n", "--design 2x2x2",
       "f.dat:2:3: element 1, site 2: '1E39' is beyond the single-precision range"},
      {"1 1 1 1\r\n1E32000 1 1 1\r\n", "--design 2x2x2",
       "f.dat:2:1: element 1, site 2: '1E32000' has an exponent of 32000 or more"},
      // Lines ended by a bare line feed are one long line; the message says how to mend the file.
      {"10 12 14 16\n20 22 24 26\n", "--design 2x2x2",
       "f.dat:1:10: element 1, site 1: '16\\n20' is not a number (a line feed without a carriage return does not end "
       "a line; convert the file to CR LF line ends, for example with unix2dos)"},
  };
  // The same message in each arithmetic: nestanova's reader decides what a value is.
  for (const auto& c : cases) {
    data("f.dat", c.bytes);
    for (const char* arithmetic : {"", " --arithmetic single"}) {
      const RunResult run = summary(std::string(c.options) + arithmetic + " f.dat");
      EXPECT_EQ(run.status, 1) << c.message << arithmetic;
      EXPECT_EQ(run.err, std::string(c.message) + "\n") << arithmetic;
      EXPECT_EQ(run.out, "") << c.message << arithmetic;
    }
  }
}

TEST_F(SummaryTest, LineTooLong) {
  data("f.dat", "1 2 3 4\r\n" + std::string(250, ' ') + "5 6 7 8\r\n");
  const RunResult run = summary("--design 2x2x2 f.dat");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "f.dat:2:254: element 1, site 2: line longer than 253 characters\n");
}

TEST_F(SummaryTest, DataFileThatCannotBeOpened) {
  fs::create_directory(dir_ / "folder");
  const struct {
    const char* file;
    const char* message;
  } cases[] = {{"missing.dat", "nestanova-summary: missing.dat: No such file or directory\n"},
               {"folder", "nestanova-summary: folder: Is a directory\n"}};
  for (const auto& c : cases) {
    const RunResult run = summary(std::string("--design 2x2x2 ") + c.file);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
  }
}

// --- site lines with more values than the design needs ---------------------

/// A raw site line with more values than the design needs: its rest is never
/// read, so the run says where it is, and goes on.
TEST_F(SummaryTest, RawLineWithMoreValuesThanTheDesignNeeds) {
  data("f.dat", "10 12 14 16\r\n20 22 24 26 , 5\r\n11 12 13 14 /\r\n21,2 22,1 23,4 24,8\r\n");
  const RunResult run = summary("--design 2x2x2 --format table f.dat");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string what =
      " values that the design needs, and the rest is not read (a decimal comma, or a wrong --design?)";
  EXPECT_EQ(run.err, "f.dat:2:15: element 1, site 2: the line holds more than the 4" + what +
                         "\nf.dat:4:11: element 2, site 2: the line holds more than the 4" + what + "\n");
  EXPECT_NE(run.out.find("warning: f.dat:2:15: element 1, site 2"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("input: f.dat (raw)"), std::string::npos);
}

}  // namespace
