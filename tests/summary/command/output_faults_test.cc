// Faults of the output on the built program: a full disk, a size limit and a
// closed standard output, each with and without -o, for a run and for
// validate. A failure is never reported as success, an existing -o file is
// left as it was, and no temporary file is left behind.
#include "summary_support.h"

namespace {

using namespace summary_testing;

/// What the test directory holds as the last good report before each case.
const std::string LastGoodReport = "<p>the last good report</p>\n";

struct FaultCase {
  const char* name;
  /// Run by bash in the test directory; S is the program.
  const char* shell;
  int status;
  /// The whole standard error stream.
  const char* err;
  /// report.html afterwards: the last good report, or a whole new page.
  bool reportKept;
};

class OutputFaultTest : public SummaryTest {
 protected:
  /// Runs `shell` by bash in the test directory with S set to the program
  /// (exported, for a shell it starts),
  /// its standard error into the file err; returns the exit status.
  int run(const std::string& shell) {
    writeFile(dir_ / "script", "export S='" NESTANOVA_SUMMARY_BINARY "'\n" + shell + "\n");
    const std::string command = "cd '" + dir_.string() + "' && /bin/bash ./script 2>err </dev/null";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  /// The names in the test directory that look like a temporary file.
  std::vector<std::string> temporaries() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename().string().find(".tmp-") != std::string::npos)
        found.push_back(entry.path().filename().string());
    return found;
  }

  void check(const FaultCase& c) {
    SCOPED_TRACE(c.name);
    writeFile(dir_ / "report.html", LastGoodReport);
    EXPECT_EQ(run(c.shell), c.status);
    EXPECT_EQ(readFile(dir_ / "err"), c.err);
    const std::string report = readFile(dir_ / "report.html");
    if (c.reportKept) {
      EXPECT_EQ(report, LastGoodReport);
    } else {
      EXPECT_TRUE(report.starts_with("<!DOCTYPE html>\n")) << report.substr(0, 100);
      EXPECT_TRUE(report.ends_with("</html>\n")) << report.substr(report.size() > 100 ? report.size() - 100 : 0);
    }
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
  }
};

TEST_F(OutputFaultTest, ARunNeverReportsAFailedWriteAsSuccess) {
  fixture("twosites.dat");
  const std::string twosites = readFile(dir_ / "twosites.dat");
#define RUN "$S --design 2x2x2 --format html twosites.dat"
  const FaultCase cases[] = {
      {"full disk", RUN " >/dev/full", 3,
       "nestanova-summary: cannot write the standard output: No space left on device\n", true},
      {"full disk, -o", RUN " -o /dev/full", 3, "nestanova-summary: cannot write /dev/full: No space left on device\n",
       true},
      {"full standard output, -o: nothing goes there", RUN " -o report.html >/dev/full", 0, "", false},
      {"size limit", "trap '' XFSZ; ulimit -f 1; " RUN " >limited.html", 3,
       "nestanova-summary: cannot write the standard output: File too large\n", true},
      {"size limit, -o", "trap '' XFSZ; ulimit -f 1; " RUN " -o report.html", 3,
       "nestanova-summary: cannot write report.html: File too large; report.html is left as it was\n", true},
      // The program ignores the signal of the size limit itself, so that the
      // write fails with its cause rather than end the process.
      {"size limit, the signal left to the program", "ulimit -f 1; " RUN " --output=report.html", 3,
       "nestanova-summary: cannot write report.html: File too large; report.html is left as it was\n", true},
      {"closed standard output", RUN " >&-", 3, "nestanova-summary: cannot write the standard output: it is closed\n",
       true},
      {"closed standard output, -o", RUN " -o report.html >&-", 0, "", false},
      {"-o in a folder that does not exist", RUN " -o missing/report.html", 3,
       "nestanova-summary: cannot write missing/report.html: cannot create a file beside it: No such file or "
       "directory\n",
       true},
      {"-o names the data file", RUN " -o ./twosites.dat", 2,
       "nestanova-summary: --output './twosites.dat' is the data file; the output may not replace its input\n"
       "Try 'nestanova-summary --help' for more information.\n",
       true},
      {"--help on a full disk", "$S --help >/dev/full", 3,
       "nestanova-summary: cannot write the standard output: No space left on device\n", true},
  };
#undef RUN
  for (const FaultCase& c : cases) check(c);
  EXPECT_EQ(readFile(dir_ / "twosites.dat"), twosites);
}

// A disk that fills while the -o file is written: a small file system of
// its own (tmpfs of 8 KiB, in a mount namespace of the run's own) holds the
// last good report; the new one does not fit. What the folder holds is
// listed before the file system goes.
TEST_F(OutputFaultTest, AFullDiskUnderTheOutputFile) {
  fixture("twosites.dat");
  fs::create_directory(dir_ / "small");
  writeFile(dir_ / "report.html", LastGoodReport);
  if (run("unshare -m true") != 0) GTEST_SKIP() << "no mount namespace here (unshare -m needs privileges)";
  EXPECT_EQ(run("unshare -m bash -c 'mount -t tmpfs -o size=8k none small && cp report.html small/ && "
                "$S --design 2x2x2 --format html -o small/report.html twosites.dat; status=$?; "
                "cp small/report.html after.html; ls -A small >listing; exit $status'"),
            3);
  EXPECT_EQ(readFile(dir_ / "err"),
            "nestanova-summary: cannot write small/report.html: No space left on device; small/report.html is left as "
            "it was\n");
  EXPECT_EQ(readFile(dir_ / "after.html"), LastGoodReport);
  EXPECT_EQ(readFile(dir_ / "listing"), "report.html\n");
}

TEST_F(OutputFaultTest, ValidateNeverReportsAFailedWriteAsSuccess) {
  const std::string folder = NESTANOVA_VALIDATION_DIR;
#define VALIDATE "$S validate --format html '" NESTANOVA_VALIDATION_DIR "'"
  const FaultCase cases[] = {
      {"full disk", VALIDATE " >/dev/full", 3,
       "nestanova-summary: cannot write the standard output: No space left on device\n", true},
      {"size limit, -o", "trap '' XFSZ; ulimit -f 1; " VALIDATE " -o report.html", 3,
       "nestanova-summary: cannot write report.html: File too large; report.html is left as it was\n", true},
      {"closed standard output", VALIDATE " >&-", 3,
       "nestanova-summary: cannot write the standard output: it is closed\n", true},
      {"closed standard output, -o", VALIDATE " -o report.html >&-", 0, "", false},
  };
#undef VALIDATE
  for (const FaultCase& c : cases) check(c);

  // -o may not name a file of the folder, which the validation reads.
  const std::string expected = folder + "/twosites.expected";
  const std::string before = readFile(expected);
  EXPECT_EQ(run("$S validate -o '" + expected + "' '" + folder + "'"), 2);
  EXPECT_EQ(readFile(dir_ / "err"), "nestanova-summary: validate: --output '" + expected +
                                        "' is a file of the data sets' folder; the certificate may not replace an "
                                        "input\nTry 'nestanova-summary validate --help' for more information.\n");
  EXPECT_EQ(readFile(expected), before);
}

}  // namespace
