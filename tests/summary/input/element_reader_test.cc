// nestanova-summary's element reader (element_reader.cc): elements read
// until the file ends, one message for each way a data file can be bad, and
// the warning about a site line with more values than the design needs.
#include "summary_support.h"

namespace {

using namespace summary_testing;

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
  for (const auto& c : cases) {
    data("f.dat", c.bytes);
    const RunResult run = summary(std::string(c.options) + " f.dat");
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.err, std::string(c.message) + "\n");
    EXPECT_EQ(run.out, "") << c.message;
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
