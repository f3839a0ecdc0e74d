// The built program on input that is not a data file, or too much of one:
// devices, FIFOs and pipes read once to their true end, the size and line
// limits, and memory too short for a large table, each run under a timeout
// with its exit status and its message checked.
#include <cstdio>

#include "summary_support.h"
#include "summary_workbook_support.h"

namespace summary_testing {
namespace {

/// The status of a run that the timeout ended.
constexpr int TimedOut = 124;

class InputFaultsTest : public SummaryTest {
 protected:
  /// Runs the shell command `command` in the test directory, where $S is the
  /// program and $E the examples folder, ended after 60 seconds.
  RunResult shell(const std::string& command) {
    writeFile(dir_ / "run.sh", "S='" NESTANOVA_SUMMARY_BINARY "'; E='" NESTANOVA_EXAMPLES "'; " + command + "\n");
    const std::string line = "cd '" + dir_.string() + "' && timeout 60 sh run.sh >out 2>err </dev/null";
    const int raw = std::system(line.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(dir_ / "out"), readFile(dir_ / "err")};
  }

  /// A long table of 10^6 rows, 22 MB: 250000 sites of one element, 2 x 2.
  void longTable() {
    std::string bytes = "element,site,sample,analysis,value\n";
    bytes.reserve(22'000'100);
    char row[64];
    for (int site = 0; site < 250000; ++site)
      for (int cell = 0; cell < 4; ++cell) {
        std::snprintf(row, sizeof row, "Cu,S%06d,%d,%d,%.2f\n", site, cell / 2 + 1, cell % 2 + 1,
                      100 + (site * 7 + cell * 3) % 1000 / 100.0);
        bytes += row;
      }
    data("long.csv", bytes);
  }

  /// The same table as a workbook, written row by row by libxlsxwriter.
  void longWorkbook() {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt((dir_ / "long.xlsx").c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Long");
    const char* header[] = {"element", "site", "sample", "analysis", "value"};
    for (lxw_col_t c = 0; c < 5; ++c) worksheet_write_string(sheet, 0, c, header[c], nullptr);
    char site[16];
    lxw_row_t row = 1;
    for (int s = 0; s < 250000; ++s)
      for (int cell = 0; cell < 4; ++cell, ++row) {
        std::snprintf(site, sizeof site, "S%06d", s);
        worksheet_write_string(sheet, row, 0, "Cu", nullptr);
        worksheet_write_string(sheet, row, 1, site, nullptr);
        worksheet_write_number(sheet, row, 2, cell / 2 + 1, nullptr);
        worksheet_write_number(sheet, row, 3, cell % 2 + 1, nullptr);
        worksheet_write_number(sheet, row, 4, 100 + (s * 7 + cell * 3) % 1000 / 100.0, nullptr);
      }
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
  }
};

TEST_F(InputFaultsTest, DevicesPipesAndLimits) {
  const std::string zero = "a byte 0: this is not a text file (a table or raw data) nor a workbook (.xlsx, .ods)\n";
  const RunResult file = summary("--design 12x2x2 '" NESTANOVA_EXAMPLES "/survey.dat'");
  ASSERT_EQ(file.status, 0) << file.err;
  const struct {
    const char* what;
    std::string command;
    int status;
    std::string err;  ///< the whole message; the output is empty unless the status is 0
  } cases[] = {
      {"/dev/zero as a table", "$S /dev/zero", 1, "/dev/zero:1:1: " + zero},
      {"/dev/zero as raw data", "$S --input raw --design 2x2x2 /dev/zero", 1, "/dev/zero:1:1: " + zero},
      {"raw data through a FIFO, format not given", "mkfifo f && { cat $E/survey.dat >f & } && $S --design 12x2x2 f",
       0, ""},
      {"raw data through a pipe", "cat $E/survey.dat | $S --design 12x2x2 /dev/stdin", 0, ""},
      {"an empty pipe", "true | $S --design 12x2x2 /dev/stdin", 1,
       "/dev/stdin:1:1: element 1, site 1: end of file after 0 of 4 values\n"},
      {"a pipe that never ends", "yes '1 2 3 4' | $S --max-input 1M --design 2x2x2 /dev/stdin", 1,
       "nestanova-summary: /dev/stdin: the file is larger than 1 MiB, the input limit; --max-input SIZE reads a "
       "larger one\n"},
      {"a file beyond --max-input", "$S --max-input 100 --design 12x2x2 $E/survey.dat", 1,
       "nestanova-summary: " NESTANOVA_EXAMPLES "/survey.dat: the file is larger than 100 bytes, the input limit; "
       "--max-input SIZE reads a larger one\n"},
      {"a line without an end", "head -c 1100000 /dev/zero | tr '\\0' 7 >line.csv && $S --input csv line.csv", 1,
       "line.csv:1:1: the line is longer than 1 MiB, the longest a data file may have; is this a text file?\n"},
      {"UTF-16 text", "printf '\\377\\376s\\000' >u.csv && $S u.csv", 1,
       "nestanova-summary: u.csv: the file is UTF-16 text; save it as UTF-8 (a spreadsheet's \"CSV UTF-8\")\n"},
      {"a directory", "mkdir d && $S --design 2x2x2 d", 1, "nestanova-summary: d: Is a directory\n"},
      {"a size that is none", "$S --max-input 1.5G x.csv", 2,
       "nestanova-summary: --max-input needs a size in bytes, or with K, M, G or T after it (such as 2G), not "
       "'1.5G'\nTry 'nestanova-summary --help' for more information.\n"},
      {"an expected file linked to /dev/zero",
       "mkdir e && cp $E/../tests/summary/lettuce-nitrate.csv e/z.csv && "
       "ln -s /dev/zero e/z.expected && $S validate --format csv e >/dev/null",
       1, "nestanova-summary: validate: 1 data set (1 could not be run), 0 figures: 0 passed, 0 failed: FAIL\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult run = shell(c.command);
    ASSERT_NE(run.status, TimedOut) << "still running after 60 s";
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, c.status == 0 ? file.out : "");
  }
  // Random bytes stop at their first byte 0, wherever that falls. (Without
  // their bytes 26: one at a line's start ends the text, and the rest of an
  // endless source is then read to the size limit.)
  const RunResult random = shell("tr -d '\\032' </dev/urandom | $S --input csv /dev/stdin");
  EXPECT_EQ(random.status, 1);
  EXPECT_TRUE(random.err.starts_with("/dev/stdin:") && random.err.ends_with(": " + zero)) << random.err;
  // The validation says why the expected file was not read.
  const RunResult certificate = shell("$S validate --format csv e");
  EXPECT_NE(certificate.out.find("z.expected:1:1: " + zero.substr(0, zero.size() - 1)), std::string::npos)
      << certificate.out;
}

/// A long table of 22 MB, and the same as a workbook, under a limit of the
/// address space: the run ends with one message that memory was short,
/// exit status 1, or (the limit of 300 MB) with the figures; never with an
/// abort.
TEST_F(InputFaultsTest, MemoryShortForALargeTable) {
#ifdef NESTANOVA_SANITIZED
  GTEST_SKIP() << "a sanitizer build reserves far more address space than any limit here allows";
#endif
  longTable();
  longWorkbook();
  for (const auto& [kib, file] : {std::pair{300000, "long.csv"}, {100000, "long.csv"}, {100000, "long.xlsx"}}) {
    SCOPED_TRACE("ulimit -v " + std::to_string(kib) + ", " + file);
    const RunResult run = shell("ulimit -v " + std::to_string(kib) + " && $S " + file);
    ASSERT_NE(run.status, TimedOut);
    if (kib == 300000 && run.status == 0) {
      EXPECT_EQ(csvRows(run.out).size(), 2u);
      continue;
    }
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("nestanova-summary: ") && run.err.find(": not enough memory for ") != std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

}  // namespace
}  // namespace summary_testing
