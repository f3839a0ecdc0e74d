#include "driver/failure_report.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "base/trace.h"

namespace nestanova {
namespace {

/// Installs a handler that records every code and answers `goOn`; puts back
/// the previous handler and starts a fresh, non-interactive run state.
class RecordingHandler {
 public:
  explicit RecordingHandler(bool goOn)
      : handler_([this, goOn](RuntimeErrorCode code) {
          codes.push_back(code);
          return goOn;
        }) {
    resetFailureState(false);
  }
  ~RecordingHandler() { resetFailureState(false); }

  std::vector<RuntimeErrorCode> codes;

 private:
  ScopedFailureHandler handler_;
};

FailureState stateFor(RuntimeErrorCode code, uint16_t osErrorCode, std::string fileName) {
  FailureState state;
  state.raisedClasses = static_cast<uint16_t>(1u << code.failureClass);
  state.lastCode = code;
  state.osErrorCode = osErrorCode;
  state.lastFileName.assign(fileName);
  return state;
}

/// The report's lines, without their CR LF; fails on a line ended otherwise.
std::vector<std::string> reportLines(const std::string& report) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < report.size()) {
    const size_t end = report.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "unended last line: " << report.substr(start);
      break;
    }
    const std::string line = report.substr(start, end - start);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "stray line break in: " << line;
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

TEST(FailureReport, Layouts) {
  const struct {
    const char* name;
    FailureState state;
    std::vector<uint32_t> trace;
    std::string expected;
  } cases[] = {
      {"MissingRawDataFile", stateFor(failure::FileNotFound, 2, "mydata.dat"), {0x0A1C4, 0x0B2E7},
       "\r\n\r\nRuntime Error(s) detected --\r\n"
       "Class 10 -- FILE PROGRAMMING ERROR subclass 78\r\n"
       "  The most recent file error involved: mydata.dat\r\n"
       "address 0A1C4\r\n"
       "address 0B2E7\r\n"},
      // A file name is remembered, but an arithmetic failure does not show it.
      {"SquareRootOfNegative", stateFor(failure::RootOfNegative, 0, "results.lis"), {0x01234},
       "\r\n\r\nRuntime Error(s) detected --\r\n"
       "Class 4 -- FLOATING POINT DOMAIN ERROR subclass 34\r\n"
       "address 01234\r\n"},
      {"RefusedWrite", stateFor(failure::LineLost, 28, "results.lis"), {0x00010},
       "\r\n\r\nRuntime Error(s) detected --\r\n"
       "Class 11 -- OPERATING SYSTEM FILE ERROR subclass 127\r\n"
       "  OS error code: 28\r\n"
       "  The most recent file error involved: results.lis\r\n"
       "address 00010\r\n"},
      // A full disk: the write was not refused, so the error number is 0.
      {"FullDiskNoFileName", stateFor(failure::LineLost, 0, ""), {0x00010},
       "\r\n\r\nRuntime Error(s) detected --\r\n"
       "Class 11 -- OPERATING SYSTEM FILE ERROR subclass 127\r\n"
       "  OS error code: 0\r\n"
       "address 00010\r\n"},
      {"EndOfInputBeforeAnyOpen", stateFor(failure::EndOfFile, 0, ""), {0xFFFFF},
       "\r\n\r\nRuntime Error(s) detected --\r\n"
       "Class 10 -- FILE PROGRAMMING ERROR subclass 52\r\n"
       "address FFFFF\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatFailureReport(c.state, c.trace), c.expected) << c.name;
  }
}

TEST(FailureReport, TracePlacesShowTheirLowTwentyBitsInUpperCaseHex) {
  const FailureState state = stateFor(failure::DivisionByZero, 0, "");
  const std::vector<std::string> lines =
      reportLines(formatFailureReport(state, {0x0, 0xabcde, 0x123456, 0xFFFFFFFF}));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[4], "address 00000");
  EXPECT_EQ(lines[5], "address ABCDE");
  EXPECT_EQ(lines[6], "address 23456");
  EXPECT_EQ(lines[7], "address FFFFF");
}

TEST(FailureReport, ClassNames) {
  const std::string_view expected[] = {
      "INTEGER RANGE",      "INTEGER DOMAIN",   "FLOATING POINT RANGE",
      "FLOATING POINT DOMAIN", "CHARACTER VARIABLE", "CONSISTENCY",
      "BOUNDS",             "HEAP",             "I/O CONVERSION OR FORMAT",
      "FILE PROGRAMMING",   "OPERATING SYSTEM FILE", "MISCELLANEOUS",
      "USER DEFINED"};
  // The name is written between "Class N -- " and " ERROR" for every class.
  for (uint8_t c = 1; c <= 13; ++c) {
    const std::vector<std::string> lines =
        reportLines(formatFailureReport(stateFor({c, 7}, 0, ""), {}));
    ASSERT_EQ(lines.size(), c == 11 ? 5u : 4u) << "class " << int{c};
    EXPECT_EQ(lines[3], "Class " + std::to_string(c) + " -- " +
                            std::string(expected[c - 1]) + " ERROR subclass 7");
  }
}

TEST(FailureState, RememberFileNameTrimsSpacesOnly) {
  const struct {
    std::string_view given;
    std::string kept;
  } cases[] = {
      {"  mydata.dat      ", "mydata.dat"},
      {"my data.dat", "my data.dat"},
      {"\tmydata.dat\t ", "\tmydata.dat\t"},
      {"      ", ""},
      {"", ""},
  };
  RecordingHandler freshState(false);
  for (const auto& c : cases) {
    rememberFileName(c.given);
    EXPECT_EQ(failureState().lastFileName, c.kept) << '"' << c.given << '"';
  }
  rememberFileName(" " + std::string(300, 'a') + " ");
  EXPECT_EQ(failureState().lastFileName, std::string(255, 'a'));
}

TEST(RaiseFailure, GoingOnReturnsAndClearsTheRaisedClass) {
  RecordingHandler handler(true);
  raiseFailure(failure::DivisionByZero);
  ASSERT_EQ(handler.codes.size(), 1u);
  EXPECT_EQ(handler.codes[0], (failure::DivisionByZero));
  EXPECT_EQ(failureState().raisedClasses, 0);
  EXPECT_FALSE(failureState().lastCode.has_value());
}

TEST(RaiseFailure, StoppingThrowsTheClassAsStatus) {
  const RuntimeErrorCode codes[] = {failure::FileNotFound, failure::RootOfNegative, failure::LineLost,
                                    failure::NoDigits};
  for (const RuntimeErrorCode code : codes) {
    RecordingHandler handler(false);
    rememberFileName(" mydata.dat ");
    try {
      raiseFailure(code);
      ADD_FAILURE() << "went on after class " << int{code.failureClass};
    } catch (const RunStopped& stop) {
      EXPECT_EQ(stop.status, code.failureClass);
    }
    // The state at the stop is what the report is made of.
    EXPECT_EQ(failureState().raisedClasses, 1u << code.failureClass);
    EXPECT_EQ(failureState().lastCode, code);
    EXPECT_EQ(handler.codes.size(), 1u);
  }
}

// --- The call trace -------------------------------------------------------

/// The trace of every failure raised while `work` runs, one per failure.
template <typename Work>
std::vector<std::vector<uint32_t>> tracesOf(Work work) {
  std::vector<std::vector<uint32_t>> traces;
  const ScopedFailureHandler record([&traces](RuntimeErrorCode) {
    traces.push_back(callTrace());
    return true;
  });
  resetFailureState(false);
  work();
  return traces;
}

void failInside() {
  const TracedRoutine traced(0x0AAA0);
  raiseFailure(failure::RootOfNegative);
}

// The places of the guarded routines, outermost first, each at the call it
// made last; a routine that has returned or was left by an exception is off
// the trace; with none active the main program's own place stands alone.
TEST(CallTrace, ShowsTheGuardedRoutinesOutermostFirst) {
  const auto nested = tracesOf([] {
    TracedRoutine outer(0x01000);
    outer.at(0x01010);
    {
      const TracedRoutine middle(0x02000);
      failInside();
    }
    outer.at(0x01020);
    failInside();
    try {
      const TracedRoutine thrower(0x03000);
      throw 1;
    } catch (int) {
    }
    raiseFailure(failure::DivisionByZero);
  });
  const std::vector<std::vector<uint32_t>> expected = {
      {0x01010, 0x02000, 0x0AAA0}, {0x01020, 0x0AAA0}, {0x01020}};
  EXPECT_EQ(nested, expected);
  EXPECT_EQ(tracesOf([] { raiseFailure(failure::DivisionByZero); }),
            std::vector<std::vector<uint32_t>>{{place::MainProgram}});
  EXPECT_EQ(threadTrace().depth, 0u);
}

// A replaced trace stands for the thread's own while it lives, with the
// routines guarded meanwhile on top, and the own one is back after it.
TEST(CallTrace, AReplacedTraceStandsInForTheThreadsOwn) {
  const auto traces = tracesOf([] {
    const TracedRoutine own(0x01000);
    CallTrace recorded;
    recorded.places[0] = 0x010A0;
    recorded.places[1] = 0x03000;
    recorded.depth = 2;
    {
      const ReplacedTrace replaced(recorded);
      raiseFailure(failure::DivisionByZero);
      failInside();
    }
    raiseFailure(failure::DivisionByZero);
  });
  const std::vector<std::vector<uint32_t>> expected = {{0x010A0, 0x03000}, {0x010A0, 0x03000, 0x0AAA0}, {0x01000}};
  EXPECT_EQ(traces, expected);
}

// A chain deeper than the trace holds keeps its outermost places, and its
// depth still unwinds to nothing.
TEST(CallTrace, ADeeperChainKeepsItsOutermostPlaces) {
  std::vector<uint32_t> expected;
  for (uint32_t i = 1; i <= CallTrace::MaxDepth; ++i) expected.push_back(i);
  const auto traces = tracesOf([] {
    std::vector<std::unique_ptr<TracedRoutine>> chain;
    for (uint32_t i = 1; i <= CallTrace::MaxDepth + 3; ++i) chain.push_back(std::make_unique<TracedRoutine>(i));
    raiseFailure(failure::DivisionByZero);
    while (!chain.empty()) chain.pop_back();
  });
  EXPECT_EQ(traces, std::vector<std::vector<uint32_t>>{expected});
  EXPECT_EQ(threadTrace().depth, 0u);
}

// Each thread has a trace of its own: a routine guarded on one thread is
// not on another's.
TEST(CallTrace, EachThreadHasItsOwn) {
  const TracedRoutine here(0x01000);
  std::vector<std::vector<uint32_t>> there;
  std::thread([&there] { there = tracesOf([] { failInside(); }); }).join();
  EXPECT_EQ(there, std::vector<std::vector<uint32_t>>{{0x0AAA0}});
  EXPECT_EQ(callTrace(), std::vector<uint32_t>{0x01000});
}

/// Sends what is written to standard error into a pipe until `text()`.
class StandardErrorCapture {
 public:
  StandardErrorCapture() {
    EXPECT_EQ(pipe(pipe_), 0);
    saved_ = dup(STDERR_FILENO);
    dup2(pipe_[1], STDERR_FILENO);
  }
  ~StandardErrorCapture() { restore(); }
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

  std::string text() {
    restore();
    std::string all;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_[0], buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<size_t>(n));
    return all;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    close(pipe_[1]);
    saved_ = -1;
  }
  int pipe_[2] = {-1, -1};
  int saved_ = -1;
};

TEST(ConsoleFailureHandler, RedirectedRunReportsToStandardErrorAndStops) {
  resetFailureState(false);
  rememberFileName("results.lis");
  std::string written;
  int status = -1;
  {
    const ScopedFailureHandler console(consoleFailureHandler);
    StandardErrorCapture capture;
    try {
      failInside();
    } catch (const RunStopped& stop) {
      status = stop.status;
    }
    written = capture.text();
  }
  resetFailureState(false);

  EXPECT_EQ(status, 4);
  const std::vector<std::string> lines = reportLines(written);
  ASSERT_GE(lines.size(), 5u) << written;
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Runtime Error(s) detected --");
  EXPECT_EQ(lines[3], "Class 4 -- FLOATING POINT DOMAIN ERROR subclass 34");
  // Nothing but the trace after the class line, no question when
  // redirected: the one routine active, failInside.
  EXPECT_EQ(lines.size(), 5u) << written;
  EXPECT_EQ(lines.back(), "address 0AAA0");
}

// --- The question, on a pseudo-terminal -----------------------------------

using Clock = std::chrono::steady_clock;
constexpr auto Patience = std::chrono::seconds(5);

/// Reads from `fd` into `seen` until `done(seen)`, the other side is gone, or
/// the deadline passes. Returns false only on the deadline.
template <typename Done>
bool readUntil(int fd, std::string& seen, Clock::time_point deadline, Done done) {
  while (!done(seen)) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return true;  // the child has closed the terminal
    seen.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

/// The child's exit status, or -1 when it had to be killed.
int waitForChild(pid_t child, Clock::time_point deadline) {
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Answered {
  std::string transcript;  ///< everything the terminal showed
  int exitStatus;          ///< 1 go on, 0 stop, +2 terminal mode not restored
};

/// Runs askToContinue in a child whose standard streams are a fresh terminal
/// in line mode with echo (CR LF passed through as written); once the
/// question is shown, types `keys`, or hangs up when `hangUp`.
Answered askOnTerminal(const std::string& keys, bool hangUp) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return {"", -1};
  }
  termios lineMode{};
  tcgetattr(slave, &lineMode);
  lineMode.c_lflag |= ICANON | ECHO;
  lineMode.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  tcsetattr(slave, TCSANOW, &lineMode);

  const pid_t child = fork();
  if (child == 0) {
    signal(SIGHUP, SIG_IGN);
    setsid();  // away from the terminal the tests run at
    close(master);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    if (slave > STDERR_FILENO) close(slave);
    termios before{};
    tcgetattr(STDIN_FILENO, &before);
    const bool goOn = askToContinue();
    termios after{};
    const bool restored = tcgetattr(STDIN_FILENO, &after) != 0 ||  // hung up
                          (after.c_lflag == before.c_lflag &&
                           after.c_cc[VMIN] == before.c_cc[VMIN] &&
                           after.c_cc[VTIME] == before.c_cc[VTIME]);
    _exit((goOn ? 1 : 0) + (restored ? 0 : 2));
  }
  close(slave);
  const auto deadline = Clock::now() + Patience;
  Answered answered{"", -1};
  const bool asked = readUntil(master, answered.transcript, deadline, [](const std::string& s) {
    return s.find("? ") != std::string::npos;
  });
  EXPECT_TRUE(asked) << "no question within the deadline";
  if (hangUp) {
    close(master);
    answered.exitStatus = waitForChild(child, deadline);
    return answered;
  }
  if (write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    ADD_FAILURE() << "could not type the keys";
  }
  readUntil(master, answered.transcript, deadline, [](const std::string&) { return false; });
  answered.exitStatus = waitForChild(child, deadline);
  close(master);
  return answered;
}

TEST(AskToContinue, OnATerminal) {
  const struct {
    const char* name;
    std::string keys;
    bool hangUp;
    int exitStatus;
    std::string transcript;
  } cases[] = {
      {"OtherKeysIgnoredUnechoed", "xqy", false, 1, "\r\nDo you wish to continue? y\r\n"},
      {"UpperCaseNo", "N", false, 0, "\r\nDo you wish to continue? N\r\n"},
      {"UpperCaseYesAfterAnEscapeSequence", "\x1b[AY", false, 1,
       "\r\nDo you wish to continue? Y\r\n"},
      {"EndOfInputStops", "", true, 0, "\r\nDo you wish to continue? "},
  };
  for (const auto& c : cases) {
    const Answered answered = askOnTerminal(c.keys, c.hangUp);
    EXPECT_EQ(answered.exitStatus, c.exitStatus) << c.name;
    EXPECT_EQ(answered.transcript, c.transcript) << c.name;
  }
}

}  // namespace
}  // namespace nestanova
