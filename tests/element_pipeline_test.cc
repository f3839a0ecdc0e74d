// The elements analysed on several threads against the same run on one
// (the tests' build of nestanova with run options, --threads 1): the report
// file, the screen, the failure reports with their call traces, and the
// exit status must be the same bytes, and at every question the report and
// the screen must hold exactly what the run on one thread holds then. The
// call traces are pinned to their exact places, which no build type,
// sanitizer or inlining changes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "anova/anova.h"
#include "base/failure.h"
#include "base/failure.h"
#include "driver/element_pipeline.h"
#include "driver/failure_report.h"
#include "program_harness.h"
#include "textio/input_lines.h"
#include "textio/record_writer.h"

namespace {

using namespace nestanova_test;

/// Raw data of `elements` elements of sites × samples × analyses: values
/// around a site level with an outlier now and then, one line per site.
/// Element `odd` (1-based) is made the failing kind: "equal" (every value
/// 7, each share a division by zero), "token" (a value that is no number,
/// in its third site's line) or "" (none).
std::string rawData(int elements, int sites, int samples, int analyses, int odd, const std::string& kind,
                    uint32_t seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::vector<std::string> lines;
  for (int e = 1; e <= elements; ++e) {
    for (int i = 0; i < sites; ++i) {
      const double site = 50 + 10 * noise(random);
      std::string line;
      for (int v = 0; v < samples * analyses; ++v) {
        double x = site + 2 * noise(random) + (v % analyses == 0 ? noise(random) : 0.0);
        if (random() % 97 == 0) x *= 5;  // an outlier
        std::string value = std::to_string(x).substr(0, 7);
        if (e == odd && kind == "equal") value = "7";
        if (e == odd && kind == "token" && i == 2 && v == 1) value = "abc";
        line += (v == 0 ? "" : " ") + value;
      }
      lines.push_back(line);
    }
  }
  return crlf(lines);
}

/// What a run showed: status, report, console (the screen, on a terminal,
/// standard error included) and standard error, and at each question the
/// report and the screen so far.
struct Outcome {
  int status = 0;
  std::string report, console, errors;
  std::vector<std::string> atQuestions;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out) {
  *out << "status " << o.status << "\n--- report\n" << o.report << "\n--- console\n" << o.console << "\n--- errors\n"
       << o.errors;
  for (const std::string& q : o.atQuestions) *out << "\n--- at a question\n" << q;
}

/// A run with its standard streams redirected: the first failure stops it.
/// With `addressSpaceKiB`, the run's address space is limited to it; with
/// `fileSizeKiB`, the files it writes (a write beyond fails, no signal).
/// `threads` 0 runs the shipped program itself (every core); from 1 on, the
/// tests' build with `--threads`.
Outcome redirectedRun(const std::string& data, const std::string& answers, int threads,
                      long addressSpaceKiB = 0, long fileSizeKiB = 0, const std::string& options = "") {
  RunDirectory dir;
  writeFile(dir / "data.dat", data);
  writeFile(dir / "answers", answers);
  std::string limit = addressSpaceKiB > 0 ? "ulimit -v " + std::to_string(addressSpaceKiB) + " && " : "";
  if (fileSizeKiB > 0) limit += "trap '' XFSZ && ulimit -f " + std::to_string(fileSizeKiB) + " && ";
  const std::string program = threads == 0 ? "'" NESTANOVA_BINARY "'"
                                            : "'" NESTANOVA_RUN_OPTIONS_BINARY "' --threads " +
                                                  std::to_string(threads) + " " + options;
  const std::string command = "cd '" + dir.run().string() + "' && " + limit + "timeout -k 5 60 " + program +
                              " <answers >console 2>errors";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(dir / "results.lis"), readFile(dir / "console"),
          readFile(dir / "errors"), {}};
}

/// Types the answers to the three questions of the dialogue, each once it
/// is asked: data.dat, `elements` and `design`.
void answerTheDialogue(TerminalRun& run, const std::string& elements, const std::string& design) {
  EXPECT_TRUE(run.awaitScreen("Enter file name of raw data  "));
  run.type("data.dat\r");
  EXPECT_TRUE(run.awaitScreen("# elements "));
  run.type(elements + "\r");
  EXPECT_TRUE(run.awaitScreen("analyses per sample  "));
  run.type(design + "\r");
}

/// A run at a console that answers `questions` questions with `key` (the
/// last one with `lastKey`), each once it is on the screen.
Outcome consoleRun(const std::string& data, const std::string& elements, const std::string& design, int questions,
                   char key, char lastKey, int threads) {
  RunDirectory dir;
  writeFile(dir / "data.dat", data);
  TerminalRun run(dir, Launch().withErrorsOnScreen().withRunOptions({"--threads", std::to_string(threads)}));
  Outcome o;
  answerTheDialogue(run, elements, design);
  for (int q = 1; q <= questions; ++q) {
    if (!run.awaitScreen(GoOnQuestion)) {
      ADD_FAILURE() << "question " << q << " did not come:\n" << run.screen();
      break;
    }
    o.atQuestions.push_back(readFile(dir / "results.lis") + "\n=== screen\n" + run.screen());
    run.type(std::string(1, q == questions ? lastKey : key));
  }
  o.status = run.finish();
  o.report = readFile(dir / "results.lis");
  o.console = run.screen();
  return o;
}

std::string answers(const std::string& elements, const std::string& design) {
  return crlf({"data.dat", elements, design});
}

// The threads asked for from 1 on, else every core the run may use; never
// more than the elements, at least one.
TEST(ElementPipeline, ThreadsForTheElements) {
  const int32_t cores = nestanova::elementThreads(1 << 20, 0);
  ASSERT_GE(cores, 1);
  struct Case {
    int32_t requested;
    int64_t elements;
    int32_t threads;
  };
  const Case cases[] = {{1, 10, 1}, {4, 10, 4}, {4, 2, 2}, {4, 0, 1}, {4, -5, 1}, {0, 1 << 20, cores},
                        {-3, 1 << 20, cores}, {0, 1, 1}, {5000, 1 << 20, 1024}};
  for (const Case& c : cases) {
    EXPECT_EQ(nestanova::elementThreads(c.elements, c.requested), c.threads)
        << c.requested << " asked for, " << c.elements << " elements";
  }
}

/// The call-trace lines of `errors`, in their order, one per line.
std::string traceLines(const std::string& errors) {
  std::string lines;
  for (size_t at = errors.find("address "); at != std::string::npos; at = errors.find("address ", at + 1))
    lines += errors.substr(at, 13) + "\n";
  return lines;
}

// A failure's trace shows the main program at the call it made, then the
// routines of the work that failed, down to the one that raised it: the
// same places on one thread and with workers ahead, in the first, a middle
// and the last element, and whichever way the program was built.
TEST(ElementPipeline, TraceShowsTheMainProgramAndTheFailingWork) {
  const std::string good = "10 12 14 16\r\n20 22 24 26\r\n", equal = "7 7 7 7\r\n7 7 7 7\r\n",
                    token = "10 x 14 16\r\n20 22 24 26\r\n";
  // The main program at its call of classicalAnova, which called
  // componentsFromMeanSquares, whose share divided by zero.
  const std::string share = "address 010A0\naddress 03000\naddress 04000\n";
  // The main program at its read of an element's values.
  const std::string read = "address 01090\naddress 02000\n";
  struct Case {
    const char* name;
    std::string data, answers;
    int status;
    std::string trace;
  };
  const Case cases[] = {
      {"no such data file", "", crlf({"absent.dat", "3", "2 2 2"}), 10, "address 01030\n"},
      {"equal, first", equal + good + good, answers("3", "2 2 2"), 4, share},
      {"equal, middle", good + equal + good, answers("3", "2 2 2"), 4, share},
      {"equal, last", good + good + equal, answers("3", "2 2 2"), 4, share},
      {"token, first", token + good + good, answers("3", "2 2 2"), 9, read},
      {"token, middle", good + token + good, answers("3", "2 2 2"), 9, read},
      {"token, last", good + good + token, answers("3", "2 2 2"), 9, read},
      {"data file too short", good + good, answers("3", "2 2 2"), 10, read},
      // One site: the geochem mean square's divisor is 0, in classicalAnova.
      {"one site", good + good + good, answers("3", "1 2 2"), 4, "address 010A0\naddress 03000\n"},
      {"no design answer", good, crlf({"data.dat", "3"}), 10, "address 01060\n"},
  };
  for (const Case& c : cases) {
    for (const int threads : {1, 3}) {
      const Outcome o = redirectedRun(c.data, c.answers, threads);
      EXPECT_EQ(o.status, c.status) << c.name << ", " << threads << " threads\n" << o.errors;
      EXPECT_EQ(traceLines(o.errors), c.trace) << c.name << ", " << threads << " threads\n" << o.errors;
    }
  }
}

// Going on from every failure at a console: each failure's trace in its
// order, a robust level's included. One analysis per sample makes, in each
// element, the classical analysis mean square divide by zero, and then the
// scale of the Huber iteration of the robust analysis level (its degrees of
// freedom are 0).
TEST(ElementPipeline, EveryTraceOfARunThatGoesOn) {
  const std::string data = crlf({"10 14", "20 24", "11 15", "21 26"});
  const std::string element = "address 010A0\naddress 03000\naddress 010C0\naddress 05010\naddress 07000\n";
  for (const int threads : {1, 3}) {
    const Outcome o = consoleRun(data, "2", "2 2 1", 4, 'y', 'y', threads);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(traceLines(o.console), element + element) << o.console;
  }
}

/// What an element loop in this process showed when it went on from every
/// failure: the report, the console, and for each failure its code, its
/// call trace and how much of the report and the console stood written then.
struct LoopOutcome {
  std::string report, console;
  std::vector<std::string> failures;
  bool operator==(const LoopOutcome&) const = default;
};

void PrintTo(const LoopOutcome& o, std::ostream* out) {
  *out << "--- report\n" << o.report << "\n--- console\n" << o.console;
  for (const std::string& f : o.failures) *out << "\n--- failure\n" << f;
}

/// The element loop of `design` on `data`, in this process, on `threads`
/// threads, reading ahead wherever it may; every failure is gone on from.
LoopOutcome loopGoingOn(const std::string& data, const nestanova::Design& design, int threads) {
  RunDirectory dir;
  const std::string report = (dir / "results.lis").string(), console = (dir / "console").string();
  const int savedOutput = dup(STDOUT_FILENO);
  const int consoleFile = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(consoleFile, STDOUT_FILENO);
  close(consoleFile);
  LoopOutcome o;
  {
    nestanova::resetFailureState(false);
    nestanova::openReportUnit(report);
    nestanova::InputSource source;
    nestanova::openMemorySource(source, data);
    nestanova::Workspace ws;
    ws.fitDesign(design);
    const nestanova::ScopedFailureHandler goOn([&](nestanova::RuntimeErrorCode code) {
      std::string failure = std::to_string(code.failureClass) + "/" + std::to_string(code.subclass) + " at";
      for (const uint32_t place : nestanova::callTrace()) failure += " " + std::to_string(place);
      failure += ", report " + std::to_string(readFile(report).size()) + " bytes, console " +
                 std::to_string(readFile(console).size());
      o.failures.push_back(failure);
      return true;
    });
    nestanova::TracedRoutine mainProgram(nestanova::place::MainProgram);
    nestanova::analyseElements(design, ws, source, mainProgram, threads, nestanova::ReadAhead::yes);
    nestanova::closeUnit(nestanova::reportUnit());
  }
  dup2(savedOutput, STDOUT_FILENO);
  close(savedOutput);
  o.report = readFile(report);
  o.console = readFile(console);
  return o;
}

// Workers record every row and every failure of their elements and go on
// from each, as a run that goes on does; the dialogue's thread writes the
// rows and raises the failures in their order, each with its recorded
// trace, and a read failure comes after every earlier block. Elements with
// one analysis per sample (two failures each), one of equal values (seven)
// and one with a value that is no number, on one thread and on three.
TEST(ElementPipeline, RecordedFailuresComeInTheirPlaces) {
  const nestanova::Design design{6, 12, 2, 1};
  std::string data = rawData(6, 12, 2, 1, 3, "equal", 19);
  const std::string token = rawData(6, 12, 2, 1, 5, "token", 19);
  // Element 5 from the file with the bad value.
  const auto lineEnd = [](const std::string& text, int lines) {
    size_t at = 0;
    for (int line = 0; line < lines; ++line) at = text.find("\r\n", at) + 2;
    return at;
  };
  data = data.substr(0, lineEnd(data, 48)) + token.substr(lineEnd(token, 48), lineEnd(token, 60) - lineEnd(token, 48)) +
         data.substr(lineEnd(data, 60));
  const LoopOutcome one = loopGoingOn(data, design, 1);
  EXPECT_GT(one.failures.size(), 12u);
  EXPECT_EQ(one.report.substr(one.report.size() - 3), "\r\n\x1a");
  EXPECT_EQ(loopGoingOn(data, design, 3), one);
}

// Five elements of 12 × 2 × 3 with the middle one failing, in every way a
// run can meet a failure: redirected (the run stops at once), at a console
// going on from every failure, and at a console stopping at the first.
TEST(ElementPipeline, FailureInTheMiddleElementAsOnOneThread) {
  struct Case {
    const char* kind;
    int questions;  ///< failures reported when every one is gone on from
  };
  const Case cases[] = {{"equal", 7}, {"token", 1}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("middle element: ") + (*c.kind ? c.kind : "none"));
    const std::string data = rawData(5, 12, 2, 3, 3, c.kind, 11);
    const Outcome one = redirectedRun(data, answers("5", "12 2 3"), 1);
    EXPECT_EQ(one.status, *c.kind ? (c.kind == std::string("equal") ? 4 : 9) : 0) << one.errors;
    EXPECT_EQ(redirectedRun(data, answers("5", "12 2 3"), 4), one);
    // The stop leaves no trace of the elements after the failing one.
    if (*c.kind) {
      EXPECT_EQ(one.report.find("element           4"), std::string::npos);
    }

    if (c.questions == 0) continue;
    const Outcome goOn = consoleRun(data, "5", "12 2 3", c.questions, 'y', 'Y', 1);
    EXPECT_EQ(goOn.status, 0);
    EXPECT_EQ(consoleRun(data, "5", "12 2 3", c.questions, 'y', 'Y', 4), goOn);
    const Outcome stop = consoleRun(data, "5", "12 2 3", 1, 'n', 'n', 1);
    EXPECT_NE(stop.status, 0);
    EXPECT_EQ(stop.report.find("element           4"), std::string::npos);
    EXPECT_EQ(consoleRun(data, "5", "12 2 3", 1, 'n', 'n', 4), stop);
  }
}

// A read failure in element 4 after element 3 fails in its analysis, at a
// console: the earlier blocks, element 3's reports and questions included,
// come before the read failure's report, on any number of threads.
TEST(ElementPipeline, ReadFailureAfterAnElementThatFails) {
  std::string data = rawData(5, 12, 2, 3, 3, "equal", 12);
  const std::string bad = rawData(5, 12, 2, 3, 4, "token", 12);
  // Elements 1 to 3 from the first file, 4 and 5 from the second.
  const size_t cut = [&] {
    size_t at = 0;
    for (int line = 0; line < 36; ++line) at = data.find("\r\n", at) + 2;
    return at;
  }();
  size_t cutBad = 0;
  for (int line = 0; line < 36; ++line) cutBad = bad.find("\r\n", cutBad) + 2;
  data = data.substr(0, cut) + bad.substr(cutBad);
  const Outcome one = consoleRun(data, "5", "12 2 3", 8, 'y', 'y', 1);
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(consoleRun(data, "5", "12 2 3", 8, 'y', 'y', 4), one);
}

// The report file full in the middle of an element's block (each block is
// about 0.9 KiB): the write that fails, from the analysis or from figures a
// worker computed, reports the same routines, and the run stops there.
TEST(ElementPipeline, WriteFailureInABlockAsOnOneThread) {
  const std::string data = rawData(5, 12, 2, 3, 0, "", 15);
  const std::string a = answers("5", "12 2 3");
  for (const long limit : {1, 2}) {
    const Outcome one = redirectedRun(data, a, 1, 0, limit);
    EXPECT_EQ(one.status, 11) << one.errors;
    EXPECT_EQ(redirectedRun(data, a, 4, 0, limit), one) << "limit " << limit << " KiB";
  }
}

// Generated files like the benchmark's, on 1, 4 and 15 threads, and with
// the scalar Huber sweep forced, and by the shipped program on every core:
// the same report and console.
TEST(ElementPipeline, LargerFilesAsOnOneThread) {
  struct Shape {
    int elements, sites, samples, analyses;
  };
  for (const Shape& s : {Shape{40, 60, 5, 5}, Shape{7, 300, 2, 2}, Shape{3, 5, 4, 5}}) {
    const std::string design =
        std::to_string(s.sites) + " " + std::to_string(s.samples) + " " + std::to_string(s.analyses);
    SCOPED_TRACE(std::to_string(s.elements) + " x " + design);
    const std::string data = rawData(s.elements, s.sites, s.samples, s.analyses, 0, "", 13);
    const std::string a = answers(std::to_string(s.elements), design);
    const Outcome one = redirectedRun(data, a, 1);
    ASSERT_EQ(one.status, 0) << one.errors;
    EXPECT_EQ(redirectedRun(data, a, 4), one);
    EXPECT_EQ(redirectedRun(data, a, 15), one);
    EXPECT_EQ(redirectedRun(data, a, 4, 0, 0, "--scalar-sweep"), one);
    EXPECT_EQ(redirectedRun(data, a, 0), one);
  }
}

// Under a limit on the address space that leaves room for the run on one
// thread but not for every worker (each wants its storage and its stack),
// the run on 15 threads, or on every core, has fewer workers, or none:
// never a message, never an abort, and the same bytes. Between 100 and 200
// MB, windows about one thread stack apart once showed an abort when a
// worker could not register a destructor for its thread's storage.
TEST(ElementPipeline, ShortStorageMeansFewerWorkers) {
#ifdef NESTANOVA_SANITIZED
  GTEST_SKIP() << "a sanitizer build reserves far more address space than any limit here allows";
#else
  {
    SCOPED_TRACE("20 x 240 x 5 x 5");
    const std::string data = rawData(20, 240, 5, 5, 0, "", 16);
    const std::string a = answers("20", "240 5 5");
    const Outcome free = redirectedRun(data, a, 1);
    ASSERT_EQ(free.status, 0) << free.errors;
    for (long limit = 100 * 1024; limit <= 200 * 1024; limit += 8 * 1024) {
      EXPECT_EQ(redirectedRun(data, a, 15, limit), free) << "limit " << limit << " KiB";
      EXPECT_EQ(redirectedRun(data, a, 0, limit), free) << "limit " << limit << " KiB, every core";
    }
  }
  SCOPED_TRACE("6 x 2000 x 5 x 5");
  const std::string data = rawData(6, 2000, 5, 5, 0, "", 14);
  const std::string a = answers("6", "2000 5 5");
  const Outcome free = redirectedRun(data, a, 1);
  ASSERT_EQ(free.status, 0) << free.errors;
  // The smallest limit, to 1 MiB, under which the run on one thread ends
  // normally.
  long low = 1024, high = 1024 * 1024;
  ASSERT_EQ(redirectedRun(data, a, 1, high), free);
  while (high - low > 1024) {
    const long middle = (low + high) / 2;
    (redirectedRun(data, a, 1, middle) == free ? high : low) = middle;
  }
  for (long limit = high; limit < high + 96 * 1024; limit += 8 * 1024)
    EXPECT_EQ(redirectedRun(data, a, 15, limit), free) << "limit " << limit << " KiB";
#endif
}

// --- Runs whose data file changes -------------------------------------------

/// A run in `dir` with redirected streams on `threads` threads (0: the
/// shipped program), its data file already in place.
Outcome runInPlace(RunDirectory& dir, const std::string& answers, int threads) {
  writeFile(dir / "answers", answers);
  const std::string program = threads == 0 ? "'" NESTANOVA_BINARY "'"
                                            : "'" NESTANOVA_RUN_OPTIONS_BINARY "' --threads " + std::to_string(threads);
  const std::string command =
      "cd '" + dir.run().string() + "' && timeout -k 5 60 " + program + " <answers >console 2>errors";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(dir / "results.lis"), readFile(dir / "console"),
          readFile(dir / "errors"), {}};
}

// The data file is the report itself, under its own name, as ./results.lis,
// through a symbolic link either way, or a hard link: the element line that
// the run writes first makes the file anew, so the first value read is that
// line's "---", which is no number (9/49). Every thread count reads it so:
// no element is read ahead of the report's lines.
TEST(ElementPipeline, DataFileThatIsTheReport) {
  const std::string data = crlf({"10 12 14 16", "20 22 24 26", "11 12 14 16", "20 22 24 29"});
  struct Case {
    const char* name;
    const char* answer;  ///< the data file's name as typed
    std::function<void(RunDirectory&)> lay;
  };
  const auto asReport = [&](RunDirectory& dir) { writeFile(dir / "results.lis", data); };
  const Case cases[] = {
      {"results.lis", "results.lis", asReport},
      {"./results.lis", "./results.lis", asReport},
      {"a symbolic link to the report", "link.dat",
       [&](RunDirectory& dir) {
         asReport(dir);
         std::filesystem::create_symlink("results.lis", dir / "link.dat");
       }},
      {"the report a symbolic link to it", "data.dat",
       [&](RunDirectory& dir) {
         writeFile(dir / "data.dat", data);
         std::filesystem::create_symlink("data.dat", dir / "results.lis");
       }},
      {"a hard link to the report", "hard.dat",
       [&](RunDirectory& dir) {
         asReport(dir);
         std::filesystem::create_hard_link(dir / "results.lis", dir / "hard.dat");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string a = crlf({c.answer, "2", "2 2 2"});
    Outcome one;
    {
      RunDirectory dir;
      c.lay(dir);
      one = runInPlace(dir, a, 1);
    }
    EXPECT_EQ(one.status, 9) << one.errors;
    EXPECT_EQ(one.report, reportFile({ElementOne}));
    EXPECT_NE(one.errors.find("Class 9 -- I/O CONVERSION OR FORMAT ERROR subclass 49\r\n"), std::string::npos)
        << one.errors;
    for (const int threads : {2, 4, 0}) {
      RunDirectory dir;
      c.lay(dir);
      EXPECT_EQ(runInPlace(dir, a, threads), one) << threads << " threads";
    }
  }
}

// The data file is a pipe whose writer sends the second element only once
// the first element's block is in the report, as a run in turn has written
// it before it reads on: no thread count reads ahead of that block.
TEST(ElementPipeline, DataFileThatIsAPipeWaitingForTheReport) {
  const std::string first = "10 12 14 16\r\n20 22 24 26\r\n", second = "11 12 14 16\r\n20 22 24 29\r\n";
  Outcome inTurn;
  {
    RunDirectory dir;
    writeFile(dir / "data.dat", first + second);
    inTurn = runInPlace(dir, answers("2", "2 2 2"), 1);
    ASSERT_EQ(inTurn.status, 0) << inTurn.errors;
  }
  for (const int threads : {1, 2, 0}) {
    RunDirectory dir;
    ASSERT_EQ(mkfifo((dir / "data.dat").c_str(), 0600), 0);
    // The writer waits up to ten seconds for the block, then gives up and
    // sends the rest all the same.
    const std::string writer = "cd '" + dir.run().string() + "' && (printf '10 12 14 16\\r\\n20 22 24 26\\r\\n'; " +
                               "for i in $(seq 1000); do [ \"$(grep -c '' results.lis 2>/dev/null)\" -ge 12 ] && break; " +
                               "sleep 0.01; done; [ $i -lt 1000 ] || touch gave-up; " +
                               "printf '11 12 14 16\\r\\n20 22 24 29\\r\\n') >data.dat &";
    ASSERT_EQ(std::system(writer.c_str()), 0);
    const Outcome o = runInPlace(dir, answers("2", "2 2 2"), threads);
    EXPECT_EQ(o, inTurn) << threads << " threads";
    EXPECT_FALSE(std::filesystem::exists(dir / "gave-up")) << threads << " threads: the block came only after the read";
  }
}

/// A run at a console that answers every question with y; at the first,
/// `change` changes the data file.
Outcome consoleRunChangingData(const std::string& data, const std::string& elements, const std::string& design,
                               const std::function<void(const std::filesystem::path&)>& change, int threads) {
  RunDirectory dir;
  writeFile(dir / "data.dat", data);
  TerminalRun run(dir, Launch().withErrorsOnScreen().withRunOptions({"--threads", std::to_string(threads)}));
  Outcome o;
  answerTheDialogue(run, elements, design);
  while (run.awaitScreenUnlessEnded(GoOnQuestion)) {
    if (o.atQuestions.empty()) change(dir / "data.dat");
    o.atQuestions.push_back(readFile(dir / "results.lis") + "\n=== screen\n" + run.screen());
    run.type("y");
  }
  o.status = run.finish();
  o.report = readFile(dir / "results.lis");
  o.console = run.screen();
  return o;
}

// Four elements of 240 x 5 x 5, the second of equal values, whose shares
// ask whether to go on; at the first question the data file is cut after
// the second element, or its third element is written anew. A run on
// several threads reads nothing across a question that the run on one has
// not read before it: the same reports, questions and figures.
TEST(ElementPipeline, DataFileChangedWhileAQuestionWaits) {
  const std::string data = rawData(4, 240, 5, 5, 2, "equal", 17);
  const std::string other = rawData(4, 240, 5, 5, 0, "", 18);
  const auto linesEnd = [](const std::string& text, int lines) {
    size_t at = 0;
    for (int line = 0; line < lines; ++line) at = text.find("\r\n", at) + 2;
    return at;
  };
  const std::string firstTwo = data.substr(0, linesEnd(data, 480));
  const std::string newThird = other.substr(linesEnd(other, 480), linesEnd(other, 720) - linesEnd(other, 480));
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> change;
  };
  const Case cases[] = {
      {"cut after element 2", [&](const std::filesystem::path& file) { writeFile(file, firstTwo); }},
      {"element 3 written anew",
       [&](const std::filesystem::path& file) {
         writeFile(file, firstTwo + newThird + data.substr(linesEnd(data, 720)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome one = consoleRunChangingData(data, "4", "240 5 5", c.change, 1);
    EXPECT_EQ(one.status, 0);
    EXPECT_GT(one.atQuestions.size(), 1u);
    EXPECT_EQ(consoleRunChangingData(data, "4", "240 5 5", c.change, 4), one);
  }
}

}  // namespace
