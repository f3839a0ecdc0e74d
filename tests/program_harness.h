// Drives the built program as a user meets it: on a pseudo-terminal, in a
// directory of its own, with keys typed and the screen read back byte for
// byte. Standard input and standard output may each be the terminal or a file
// of the run directory; standard error is either the terminal as well or a
// pipe read apart, so that a failure report can be checked on its own.
//
// A typed line ends with Enter, "\r", which the terminal hands to the program
// as "\n" and echoes as "\n". The terminal is set not to turn the program's
// own "\n" into "\r\n", so the screen holds exactly the bytes the program
// wrote, with the echo of the typed keys in between.
//
// Every wait is bounded: a program that stops answering is killed, and the
// test that waited fails instead of hanging.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nestanova_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// The longest any one wait for the program may take.
inline constexpr std::chrono::milliseconds WaitBound = 10s;
/// How long the screen is watched to see that nothing more arrives.
inline constexpr std::chrono::milliseconds QuietSpell = 300ms;
/// The user and group that runs the program when a permission must hold
/// against it (nobody / nogroup).
inline constexpr uid_t UnprivilegedUser = 65534;
inline constexpr gid_t UnprivilegedGroup = 65534;

/// The question asked after a failure at a console, as it reaches standard
/// error: an empty line, then the question with the cursor after it.
inline constexpr std::string_view GoOnQuestion = "\r\nDo you wish to continue? ";

/// The program's console records, as a redirected standard output holds
/// them (blank in column 1).
inline const std::string Title = " Classical & Robust ANOVA: results in RESULTS.LIS";
inline const std::string FileNamePrompt = " Enter file name of raw data  ";
inline const std::string ElementsPrompt = " # elements ";
inline const std::string DesignPrompt = " #sites,#replicates samples per site,#replicate analyses per sample  ";
inline const std::string ElementOne = " --- element           1";

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

/// Lines as a file or a redirected stream holds them: each followed by CR LF.
///   {"a", "b"} -> "a\r\nb\r\n"
inline std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& line : lines) s += line + "\r\n";
  return s;
}

/// The report file of a run that wrote these records: the records and the
/// end-of-file byte 26.
inline std::string reportFile(const std::vector<std::string>& records) { return crlf(records) + '\x1a'; }

/// What nestanova's console shows before the first element: its title and
/// the three prompts, as a redirected run receives them.
inline const std::string kConsolePrologue = crlf({
    " Classical & Robust ANOVA: results in RESULTS.LIS",
    " Enter file name of raw data  ",
    " # elements ",
    " #sites,#replicates samples per site,#replicate analyses per sample  ",
});


/// Console records as the screen receives them: CR LF, then the record
/// without its first column (the blank of a list-directed record).
///   {" # elements "} -> "\r\n# elements "
inline std::string screenRecords(const std::vector<std::string>& records) {
  std::string s;
  for (const auto& record : records) s += "\r\n" + record.substr(1);
  return s;
}

/// The first example's raw data: two sites of two samples of two analyses.
/// The outcome of a run with redirected standard streams.
struct RedirectedResult {
  int status;
  std::string console;
  std::string errors;
};

/// A fresh directory per test, in which the program runs with its answers on
/// a redirected standard input (a file, so CR LF ends each answer) and its
/// standard output and standard error in files. A run that has not ended
/// after a minute is killed (status 124 or 137), so a hang fails the test
/// instead of stalling the suite.
class RedirectedRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("nestanova-run-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  /// With `fileBlocks`, no file of the run may grow beyond that many blocks
  /// of 512 bytes (the shell's `ulimit -f`); SIGXFSZ is ignored, so that a
  /// write beyond the limit is refused with EFBIG instead of ending the run.
  RedirectedResult run(const std::string& answers, int fileBlocks = 0) {
    writeFile(dir_ / "answers", answers);
    const std::string limit =
        fileBlocks > 0 ? "trap '' XFSZ && ulimit -f " + std::to_string(fileBlocks) + " && " : std::string();
    const std::string command = "cd '" + dir_.string() + "' && " + limit + "timeout -k 5 60 '" NESTANOVA_BINARY
                                "' <answers >console 2>errors";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(dir_ / "console"), readFile(dir_ / "errors")};
  }
  std::string results() const { return readFile(dir_ / "results.lis"); }
  void data(const std::string& name, const std::string& bytes) const { writeFile(dir_ / name, bytes); }

  fs::path dir_;
};

inline const std::string TwoSites = crlf({"10 12 14 16", "20 22 24 26"});

/// What stands for the call trace of a report once it has been folded.
inline constexpr std::string_view FoldedTrace = "address .....\r\n";

/// `text` with each run of call-trace lines ("address " and five upper-case
/// hex digits, CR LF) folded into one FoldedTrace line, so that a report can
/// be compared whole although its places depend on the build.
///   "x\r\naddress 02CDF\r\naddress 0B034\r\ny" -> "x\r\naddress .....\r\ny"
inline std::string foldTrace(std::string_view text) {
  const auto isTraceLine = [&](size_t at) {
    constexpr std::string_view Prefix = "address ";
    if (text.substr(at, Prefix.size()) != Prefix || text.substr(at + Prefix.size() + 5, 2) != "\r\n") return false;
    const std::string_view place = text.substr(at + Prefix.size(), 5);
    return place.size() == 5 && place.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
  };
  constexpr size_t TraceLineLength = 15;
  std::string folded;
  size_t at = 0;
  while (at < text.size()) {
    const bool lineStart = at == 0 || text[at - 1] == '\n';
    if (lineStart && isTraceLine(at)) {
      while (isTraceLine(at)) at += TraceLineLength;
      folded += FoldedTrace;
    } else {
      folded += text[at++];
    }
  }
  return folded;
}

/// One whole failure report on standard error with its trace folded: two
/// empty lines, the heading, the class line, the lines that follow it (the
/// OS error code, the file line), the trace.
inline std::string reportText(std::string_view classLine, const std::vector<std::string>& details = {}) {
  std::string report = "\r\n\r\nRuntime Error(s) detected --\r\n" + std::string(classLine) + "\r\n";
  for (const auto& line : details) report += line + "\r\n";
  return report + std::string(FoldedTrace);
}

/// The report followed by the go-on question answered with `key`.
inline std::string answeredReport(std::string_view classLine, const std::vector<std::string>& details, char key) {
  return reportText(classLine, details) + std::string(GoOnQuestion) + std::string{key, '\r', '\n'};
}

/// A fresh directory tree for one test, removed with everything in it at the
/// end: `run()` is the program's current directory; a copy of the program
/// that an unprivileged user may run lives beside it.
class RunDirectory {
 public:
  RunDirectory() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    base_ = fs::temp_directory_path() / ("nestanova-" + std::string(test->test_suite_name()) + "-" +
                                         test->name() + "-" + std::to_string(getpid()));
    fs::remove_all(base_);
    fs::create_directories(base_ / "run");
    // Open to every user, so that a run as an unprivileged user can reach it.
    fs::permissions(base_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(base_ / "run", fs::perms::all);
  }
  ~RunDirectory() {
    std::error_code ignored;
    fs::permissions(run(), fs::perms::all, ignored);
    fs::remove_all(base_, ignored);
  }
  RunDirectory(const RunDirectory&) = delete;
  RunDirectory& operator=(const RunDirectory&) = delete;

  const fs::path& base() const { return base_; }
  fs::path run() const { return base_ / "run"; }
  fs::path operator/(const std::string& name) const { return run() / name; }

  /// The program, copied out of the build tree once (which an unprivileged
  /// user may not be able to reach).
  fs::path publicBinary() {
    const fs::path copy = base_ / "nestanova";
    if (!fs::exists(copy)) {
      fs::copy_file(NESTANOVA_BINARY, copy);
      fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    }
    return copy;
  }

 private:
  fs::path base_;
};

/// Where the program's streams go and under what limits it runs.
struct Launch {
  std::string input;            ///< "" = the terminal; else this file of the run directory
  std::string output;           ///< "" = the terminal; else this file of the run directory, made anew
  bool errorsOnScreen = false;  ///< standard error on the terminal too; else a pipe read apart
  bool unprivileged = false;    ///< run as nobody/nogroup (when the tests run as root)
  rlim_t addressSpace = RLIM_INFINITY;  ///< limit on the program's virtual address space, bytes
  /// With run options: the tests' own build of the program, given these
  /// arguments (see tests/run_options_main.cc); empty: the program itself.
  std::vector<std::string> runOptions;

  Launch& readingFrom(std::string file) { input = std::move(file); return *this; }
  Launch& writingTo(std::string file) { output = std::move(file); return *this; }
  Launch& withErrorsOnScreen() { errorsOnScreen = true; return *this; }
  Launch& asUnprivilegedUser(bool yes = true) { unprivileged = yes; return *this; }
  Launch& withAddressSpace(rlim_t bytes) { addressSpace = bytes; return *this; }
  Launch& withRunOptions(std::vector<std::string> options) { runOptions = std::move(options); return *this; }
};

/// One run of the program on a pseudo-terminal.
class TerminalRun {
 public:
  TerminalRun(RunDirectory& dir, const Launch& launch) {
    const std::string binary = !launch.runOptions.empty() ? std::string(NESTANOVA_RUN_OPTIONS_BINARY)
                               : launch.unprivileged      ? dir.publicBinary().string()
                                                          : std::string(NESTANOVA_BINARY);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& option : launch.runOptions) argv.push_back(const_cast<char*>(option.c_str()));
    argv.push_back(nullptr);
    const std::string runDir = dir.run().string();
    const std::string input = launch.input.empty() ? "" : (dir / launch.input).string();
    const std::string output = launch.output.empty() ? "" : (dir / launch.output).string();
    const bool dropPrivileges = launch.unprivileged && geteuid() == 0;

    int slave = -1;
    const winsize size{24, 80, 0, 0};
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
      ADD_FAILURE() << "openpty: " << std::strerror(errno);
      return;
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);  // no later run inherits this terminal
    termios mode{};
    tcgetattr(slave, &mode);
    mode.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    tcsetattr(slave, TCSANOW, &mode);

    int errorPipe[2] = {-1, -1};
    if (!launch.errorsOnScreen && pipe2(errorPipe, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      return;
    }

    pid_ = fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls from here to exec.
      close(master_);
      if (login_tty(slave) != 0) _exit(120);
      if (!input.empty()) {
        const int fd = open(input.c_str(), O_RDONLY);
        if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) _exit(121);
        close(fd);
      }
      if (!output.empty()) {
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(122);
        close(fd);
      }
      if (errorPipe[1] >= 0 && dup2(errorPipe[1], STDERR_FILENO) < 0) _exit(123);
      if (chdir(runDir.c_str()) != 0) _exit(124);
      if (dropPrivileges &&
          (setgroups(0, nullptr) != 0 || setgid(UnprivilegedGroup) != 0 || setuid(UnprivilegedUser) != 0)) {
        _exit(125);
      }
      if (launch.addressSpace != RLIM_INFINITY) {
        const rlimit limit{launch.addressSpace, launch.addressSpace};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
      }
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    close(slave);
    if (errorPipe[1] >= 0) close(errorPipe[1]);
    errorsFd_ = errorPipe[0];
    screenOpen_ = true;
    errorsOpen_ = errorsFd_ >= 0;
    if (pid_ < 0) ADD_FAILURE() << "fork: " << std::strerror(errno);
  }

  ~TerminalRun() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (errorsFd_ >= 0) close(errorsFd_);
  }
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  /// Everything the terminal has shown so far (standard error too, when it
  /// is on the screen), and everything read from the standard error pipe.
  const std::string& screen() const { return screen_; }
  const std::string& errors() const { return errors_; }

  /// Types keys on the terminal's keyboard.
  void type(std::string_view keys) {
    while (!keys.empty()) {
      const ssize_t n = write(master_, keys.data(), keys.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ADD_FAILURE() << "cannot type on the terminal: " << std::strerror(errno);
        return;
      }
      keys.remove_prefix(static_cast<size_t>(n));
    }
  }

  /// Waits until the screen shows `text` after everything awaited on it
  /// before; false when it does not come within the bound.
  bool awaitScreen(std::string_view text) { return await(screen_, screenSeen_, text); }
  /// The same, except that the program's end before `text` came is no
  /// failure: false then.
  bool awaitScreenUnlessEnded(std::string_view text) {
    size_t found = std::string::npos;
    pump(Clock::now() + WaitBound, [&] {
      found = screen_.find(text, screenSeen_);
      return found != std::string::npos;
    });
    if (found == std::string::npos) {
      if (screenOpen_) ADD_FAILURE() << "waited in vain for \"" << text << "\"; screen so far:\n" << screen_;
      return false;
    }
    screenSeen_ = found + text.size();
    return true;
  }
  /// The same for the standard error pipe.
  bool awaitErrors(std::string_view text) { return await(errors_, errorsSeen_, text); }

  /// Watches both streams for a quiet spell and returns what arrived on
  /// them meanwhile, labelled by stream ("" when nothing came).
  std::string arrivalsInAQuietSpell() {
    const size_t screenBefore = screen_.size();
    const size_t errorsBefore = errors_.size();
    pump(Clock::now() + QuietSpell, [] { return false; });
    std::string arrived;
    if (screen_.size() > screenBefore) arrived += "screen: " + screen_.substr(screenBefore) + "\n";
    if (errors_.size() > errorsBefore) arrived += "errors: " + errors_.substr(errorsBefore) + "\n";
    return arrived;
  }

  /// Waits for the end of the run, reading all its output, and returns its
  /// exit status (128 + the signal when a signal ended it). A run that does
  /// not end within the bound is killed and fails the test.
  int finish() {
    if (pid_ <= 0) return -1;
    const auto deadline = Clock::now() + WaitBound;
    pump(deadline, [] { return false; });
    int raw = 0;
    for (;;) {
      const pid_t done = waitpid(pid_, &raw, WNOHANG);
      if (done == pid_) break;
      if (Clock::now() >= deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &raw, 0);
        reaped_ = true;
        ADD_FAILURE() << "the program did not end; screen so far:\n" << screen_ << "\nerrors:\n" << errors_;
        return -1;
      }
      usleep(5000);
    }
    reaped_ = true;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  }

 private:
  bool await(const std::string& stream, size_t& seen, std::string_view text) {
    size_t found = std::string::npos;
    pump(Clock::now() + WaitBound, [&] {
      found = stream.find(text, seen);
      return found != std::string::npos;
    });
    if (found == std::string::npos) {
      ADD_FAILURE() << "waited in vain for \"" << text << "\"; screen so far:\n" << screen_ << "\nerrors:\n"
                    << errors_;
      return false;
    }
    seen = found + text.size();
    return true;
  }

  /// Reads what arrives on the terminal and the error pipe until `done` holds,
  /// both are closed, or the deadline passes.
  void pump(Clock::time_point deadline, const std::function<bool()>& done) {
    while (!done() && (screenOpen_ || errorsOpen_)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left <= 0ms) return;
      pollfd fds[2] = {{screenOpen_ ? master_ : -1, POLLIN, 0}, {errorsOpen_ ? errorsFd_ : -1, POLLIN, 0}};
      const int ready = poll(fds, 2, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return;
      drain(fds[0], screenOpen_, screen_);
      drain(fds[1], errorsOpen_, errors_);
    }
  }

  /// Reads from one ready descriptor, which is no longer watched once it has
  /// come to its end (a terminal whose last user has gone reads as an error, a
  /// pipe as end of file). The terminal stays open all the same: closing it
  /// would hang up a program that is still running.
  static void drain(const pollfd& ready, bool& open, std::string& into) {
    if (!open || ready.revents == 0) return;
    char bytes[4096];
    const ssize_t n = read(ready.fd, bytes, sizeof bytes);
    if (n > 0) {
      into.append(bytes, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      open = false;
    }
  }

  pid_t pid_ = -1;
  bool reaped_ = false;
  int master_ = -1;
  int errorsFd_ = -1;
  bool screenOpen_ = false;
  bool errorsOpen_ = false;
  std::string screen_;
  std::string errors_;
  size_t screenSeen_ = 0;
  size_t errorsSeen_ = 0;
};

}  // namespace nestanova_test
