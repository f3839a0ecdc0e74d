// Real faults of a run, caused for real: missing and empty file names, ends
// of input, a raw-data file that ends too early, a report file that cannot be
// made or written, and too little memory at start. Each is checked by its
// report on standard error, its exit status and what it leaves behind.
//
// The tests may run as root, whom no file permission stops; the runs that
// meet a permission therefore run as an unprivileged user.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "program_harness.h"

namespace {

using namespace nestanova_test;

const std::string ReportFileLine = "  The most recent file error involved: results.lis";
const std::string OldReport = "old report\r\n";

/// A fault met with both console streams redirected: the report, no
/// question, and the run ends with the failure's class.
struct RedirectedFault {
  const char* name;
  std::function<void(RunDirectory&)> prepare;
  std::string answers;
  bool unprivileged;
  std::string classLine;
  std::vector<std::string> details;  ///< the lines after the class line
  int status;
  std::vector<std::string> console;  ///< records of the redirected standard output
  std::optional<std::string> report;  ///< results.lis afterwards; none: it was not made
  std::string trace;                  ///< the call-trace lines, each with its CR LF
};

/// The main program at its open of the data file, its question for the file
/// name, its open of the report, its element lines; and readObservations
/// below the main program at its read of an element.
const std::string AtTheDataFileOpen = "address 01030\r\n", AtTheFileNameQuestion = "address 01020\r\n",
                  AtTheReportOpen = "address 01040\r\n", AtTheElementLines = "address 01080\r\n",
                  InTheElementRead = "address 01090\r\naddress 02000\r\n";

const std::string Missing = "Class 10 -- FILE PROGRAMMING ERROR subclass 78";
const std::string EndOfFile = "Class 10 -- FILE PROGRAMMING ERROR subclass 52";

void withTwoSites(RunDirectory& dir) { writeFile(dir / "two.dat", TwoSites); }

TEST(Fault, ReportedAndEndingTheRun) {
  const RedirectedFault faults[] = {
      {"missing raw-data file", nullptr, crlf({"  nothere.dat  ", "1", "2 2 2"}), false, Missing,
       {"  The most recent file error involved: nothere.dat"}, 10, {Title, FileNamePrompt}, std::nullopt,
       AtTheDataFileOpen},
      // The name that was remembered is empty: no file line.
      {"empty file name", nullptr, crlf({"", "1", "2 2 2"}), false, Missing, {}, 10, {Title, FileNamePrompt},
       std::nullopt, AtTheDataFileOpen},
      {"end of input at the file name", nullptr, "", false, EndOfFile, {}, 10, {Title, FileNamePrompt}, std::nullopt,
       AtTheFileNameQuestion},
      // Three sites, two lines: the last file opened is results.lis.
      {"raw-data file ending too early", withTwoSites, crlf({"two.dat", "1", "3 2 2"}), false, EndOfFile,
       {ReportFileLine}, 10, {Title, FileNamePrompt, ElementsPrompt, DesignPrompt, ElementOne},
       reportFile({ElementOne}), InTheElementRead},
      // Read-only, in a directory where only its owner may remove it.
      {"read-only results.lis",
       [](RunDirectory& dir) {
         withTwoSites(dir);
         writeFile(dir / "results.lis", OldReport);
         fs::permissions(dir / "results.lis", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         fs::permissions(dir.run(), fs::perms::all | fs::perms::sticky_bit);
       },
       crlf({"two.dat", "1", "2 2 2"}), true, "Class 11 -- OPERATING SYSTEM FILE ERROR subclass 125",
       {"  OS error code: 13", ReportFileLine}, 11, {Title, FileNamePrompt, ElementsPrompt, DesignPrompt},
       OldReport, AtTheElementLines},
      {"results.lis cannot be created",
       [](RunDirectory& dir) {
         withTwoSites(dir);
         // Nobody may write in it, its owner included.
         fs::permissions(dir.run(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
       },
       crlf({"two.dat", "1", "2 2 2"}), true, "Class 11 -- OPERATING SYSTEM FILE ERROR subclass 139",
       {"  OS error code: 13", ReportFileLine}, 11, {Title, FileNamePrompt}, std::nullopt, AtTheReportOpen},
      // Every write to /dev/full is refused with ENOSPC.
      {"refused write",
       [](RunDirectory& dir) {
         withTwoSites(dir);
         fs::create_symlink("/dev/full", dir / "results.lis");
       },
       crlf({"two.dat", "1", "2 2 2"}), false, "Class 11 -- OPERATING SYSTEM FILE ERROR subclass 127",
       {"  OS error code: 28", ReportFileLine}, 11, {Title, FileNamePrompt, ElementsPrompt, DesignPrompt},
       std::nullopt, AtTheElementLines},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.name);
    RunDirectory dir;
    if (fault.prepare) fault.prepare(dir);
    writeFile(dir.base() / "answers", fault.answers);
    TerminalRun run(dir,
                    Launch().readingFrom("../answers").writingTo("../console").asUnprivilegedUser(fault.unprivileged));
    EXPECT_EQ(run.finish(), fault.status);
    EXPECT_EQ(foldTrace(run.errors()), reportText(fault.classLine, fault.details));
    EXPECT_EQ(run.errors().substr(run.errors().find("address ")), fault.trace);
    EXPECT_EQ(readFile(dir.base() / "console"), crlf(fault.console));
    const fs::path lis = dir / "results.lis";
    if (fs::is_symlink(lis)) {
      EXPECT_EQ(fs::read_symlink(lis), "/dev/full");
    } else if (!fault.report) {
      EXPECT_FALSE(fs::exists(lis));
    } else {
      EXPECT_EQ(readFile(lis), *fault.report);
    }
  }
}

TEST(Fault, EndOfInputTypedAtTheFileNameQuestion) {
  RunDirectory dir;
  TerminalRun run(dir, Launch());
  ASSERT_TRUE(run.awaitScreen(screenRecords({Title, FileNamePrompt})));
  run.type("\x04");  // Ctrl-D on an empty line: the end of the keyboard's input
  ASSERT_TRUE(run.awaitErrors(GoOnQuestion));
  run.type("n");
  EXPECT_EQ(run.finish(), 10);
  EXPECT_EQ(foldTrace(run.errors()), answeredReport(EndOfFile, {}, 'n'));
  EXPECT_EQ(run.screen(), screenRecords({Title, FileNamePrompt}) + "\r\n");
  EXPECT_FALSE(fs::exists(dir / "results.lis"));
}

TEST(Fault, GoingOnAfterTheEndOfInputOpensNoNamedFile) {
  // The name was never read, so it is blank: the open reports no file line
  // (no zero bytes either), and every later question meets the end again.
  RunDirectory dir;
  TerminalRun run(dir, Launch());
  ASSERT_TRUE(run.awaitScreen(screenRecords({Title, FileNamePrompt})));
  run.type("\x04");
  ASSERT_TRUE(run.awaitErrors(GoOnQuestion));
  run.type("y");
  ASSERT_TRUE(run.awaitErrors(Missing + "\r\n"));
  run.arrivalsInAQuietSpell();  // the rest of the report and the question
  run.type("n");
  EXPECT_EQ(run.finish(), 10);
  EXPECT_EQ(foldTrace(run.errors()), answeredReport(EndOfFile, {}, 'y') + answeredReport(Missing, {}, 'n'));
}

TEST(Fault, RawDataFileEndingTooEarlyGoesOnAfterEachReport) {
  RunDirectory dir;
  writeFile(dir / "two.dat", TwoSites);
  TerminalRun run(dir, Launch());
  ASSERT_TRUE(run.awaitScreen(screenRecords({Title, FileNamePrompt})));
  run.type("two.dat\r1\r");
  ASSERT_TRUE(run.awaitScreen(screenRecords({DesignPrompt})));
  run.type("4 2 2\r");
  // Site 3 finds no line left; site 4 begins a read on a source at its end.
  ASSERT_TRUE(run.awaitErrors(GoOnQuestion));
  run.type("y");
  ASSERT_TRUE(run.awaitErrors(GoOnQuestion));
  run.type("y");
  EXPECT_EQ(run.finish(), 0);
  EXPECT_EQ(foldTrace(run.errors()),
            answeredReport(EndOfFile, {ReportFileLine}, 'y') +
                answeredReport("Class 10 -- FILE PROGRAMMING ERROR subclass 47", {ReportFileLine}, 'y'));
  // Sites 3 and 4 keep the zeros the storage started with.
  const std::string report = readFile(dir / "results.lis");
  EXPECT_TRUE(report.starts_with(crlf({ElementOne, " Classical results: Mean =    9.000000"}))) << report;
  EXPECT_TRUE(report.ends_with(" \r\n\x1a")) << report;
}

/// How a run under a limit on its address space turned out.
enum class StartOutcome {
  notLoaded,     ///< the executable or its libraries could not be mapped: no main
  storageShort,  ///< "Insufficient data space" as the only output, status 8
  started,       ///< the title was written
  other,         ///< anything else, such as a crash in main
};

struct StartRun {
  StartOutcome outcome;
  int status;
  std::string errors;
};

StartRun startUnder(rlim_t addressSpace) {
  RunDirectory dir;
  writeFile(dir.base() / "answers", "");
  TerminalRun run(dir, Launch().readingFrom("../answers").writingTo("../console").withAddressSpace(addressSpace));
  const int status = run.finish();
  const std::string console = readFile(dir.base() / "console");
  StartOutcome outcome = StartOutcome::other;
  if (console.starts_with(Title)) {
    outcome = StartOutcome::started;
  } else if (!console.empty()) {
    outcome = StartOutcome::other;
  } else if (status == 8 && run.errors() == "Insufficient data space\r\n") {
    outcome = StartOutcome::storageShort;
  } else if (status == 127 || ((status == 128 + SIGKILL || status == 128 + SIGSEGV) && run.errors().empty())) {
    // The exec or the loader gives up with status 127 ("out of memory", or
    // "error while loading shared libraries"), or the kernel ends an exec it
    // can no longer back out of.
    outcome = StartOutcome::notLoaded;
  }
  return {outcome, status, run.errors()};
}

TEST(Fault, ShortMemoryAtStart) {
#ifdef NESTANOVA_SANITIZED
  GTEST_SKIP() << "a sanitizer build reserves far more address space than any limit here allows";
#endif
  // The smallest address space in which the run starts (it then meets the
  // end of its empty input), found by bisection to the page.
  constexpr rlim_t Page = 4096;
  rlim_t low = 1 << 20;    // too small to load the program
  rlim_t high = 1u << 30;  // plenty
  ASSERT_NE(startUnder(low).outcome, StartOutcome::started);
  ASSERT_EQ(startUnder(high).outcome, StartOutcome::started);
  while (high - low > Page) {
    const rlim_t middle = (low + high) / 2 / Page * Page;
    (startUnder(middle).outcome == StartOutcome::started ? high : low) = middle;
  }
  // Below it, down to where the program cannot even be loaded, the start-up
  // storage (a few hundred kilobytes) cannot be had: every limit there must
  // end the run with the message alone and status 8.
  constexpr rlim_t Step = 16 * 1024;
  constexpr rlim_t Span = 1024 * 1024;
  int storageShort = 0;
  std::string wrong;
  for (rlim_t limit = high - Page; limit + Span > high; limit -= Step) {
    const StartRun run = startUnder(limit);
    if (run.outcome == StartOutcome::notLoaded) break;
    if (run.outcome == StartOutcome::storageShort) {
      ++storageShort;
    } else {
      wrong += "\n  " + std::to_string(limit / 1024) + " KiB: status " + std::to_string(run.status) + ", " +
               run.errors.substr(0, run.errors.find('\n'));
    }
  }
  EXPECT_GT(storageShort, 0) << "no limit left the program loaded but short of its storage";
  EXPECT_EQ(wrong, "") << "limits below the " << high / 1024
                       << " KiB the run needs that did not end with \"Insufficient data space\":";
}

/// results.lis refused by a limit on the size of files: a run reports at
/// most the one failure that stopped it. After a stop the closing byte 26 is
/// written if it fits and its refusal is not reported; at a normal end it is.
class FileSizeLimit : public RedirectedRunTest {};

TEST_F(FileSizeLimit, OnlyTheFailureThatStoppedTheRunIsReported) {
  // Blocks of the report, each 2 × 2 × 2: TwoSites takes 534 bytes; Tiny
  // 554 (every list-directed number in its E form); Flat (no variance) and
  // TinyFlat stop at 4/2 after 214 and 218 bytes; NearFive 547.
  const std::string Tiny = crlf({"0.00001 0.000012 0.000014 0.000016", "0.00002 0.000022 0.000024 0.000026"});
  const std::string TinyFlat = crlf({"0.00001 0.00001 0.00001 0.00001", "0.00001 0.00001 0.00001 0.00001"});
  const std::string NearFive = crlf({"5 5.01 5.02 5.03", "5.04 5.05 5.06 5.07"});
  const auto times = [](int n, const std::string& block) {
    std::string s;
    for (int i = 0; i < n; ++i) s += block;
    return s;
  };
  const std::string Class11 = "Class 11 -- OPERATING SYSTEM FILE ERROR subclass 127";
  struct Case {
    const char* name;
    std::string data;
    int elements;
    int blocks;  ///< of 512 bytes
    std::string errors;
    int status;
  };
  const Case cases[] = {
      // The second block is cut at 1024 bytes (11/127, nothing refused:
      // OS error code 0); byte 26 is then refused too, unreported.
      {"a lost line, then byte 26", times(2, TwoSites), 2, 2,
       reportText(Class11, {"  OS error code: 0", ReportFileLine}), 11},
      // The file is exactly full when the 4/2 of the eighth element stops
      // the run: 7 × 554 + 218 = 4096 bytes.
      {"a 4/2 with the file exactly full", times(7, Tiny) + TinyFlat, 8, 8,
       reportText("Class 4 -- FLOATING POINT DOMAIN ERROR subclass 2"), 4},
      // 45 × 534 + 547 = 24576 bytes at the normal end: only byte 26 is
      // refused, and that is reported.
      {"byte 26 at a normal end", times(45, TwoSites) + NearFive, 46, 48,
       reportText(Class11, {"  OS error code: 27", ReportFileLine}), 11},
  };
  for (const Case& c : cases) {
    data("raw.dat", c.data);
    const std::string answers = crlf({"raw.dat", std::to_string(c.elements), "2 2 2"});
    const RedirectedResult whole = run(answers);
    const std::string unlimited = results();
    const RedirectedResult r = run(answers, c.blocks);
    EXPECT_EQ(foldTrace(r.errors), c.errors) << c.name;
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.console, whole.console) << c.name;
    // The report holds what fitted of the unlimited one, up to the limit.
    const size_t limit = static_cast<size_t>(c.blocks) * 512;
    ASSERT_GT(unlimited.size(), limit) << c.name;
    EXPECT_EQ(results(), unlimited.substr(0, limit)) << c.name;
  }
}

}  // namespace
