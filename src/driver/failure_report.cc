#include "driver/failure_report.h"

#include "base/trace.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace nestanova {
namespace {

constexpr std::string_view LineEnd = "\r\n";

/// Places are shown by their low 20 bits: five hex digits.
constexpr uint32_t PlaceMask = 0xFFFFF;

/// Writes all of `text` to `fd`, going on after a partial write or an
/// interruption; a refused write ends it, since a report about a lost stream
/// has nowhere else to go.
void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

///   0x1A2F -> "01A2F"     0xABCDE -> "ABCDE"     0x123456 -> "23456"
std::string fiveHexDigits(uint32_t place) {
  constexpr std::string_view Digits = "0123456789ABCDEF";
  std::string text(5, '0');
  place &= PlaceMask;
  for (int i = 4; i >= 0; --i) {
    text[static_cast<size_t>(i)] = Digits[place & 0xF];
    place >>= 4;
  }
  return text;
}

/// Holds the terminal on standard input in single-key mode (no line editing,
/// no echo, a read returns after one byte) for its lifetime, and puts the
/// terminal back as it found it when it ends, whichever way the asking ends.
/// Standard input that is not a terminal is read as it is.
class SingleKeyMode {
 public:
  SingleKeyMode() {
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios singleKey = saved_;
    singleKey.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    singleKey.c_cc[VMIN] = 1;
    singleKey.c_cc[VTIME] = 0;
    changed_ = tcsetattr(STDIN_FILENO, TCSANOW, &singleKey) == 0;
  }
  ~SingleKeyMode() {
    if (changed_) tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_);
  }
  SingleKeyMode(const SingleKeyMode&) = delete;
  SingleKeyMode& operator=(const SingleKeyMode&) = delete;

 private:
  termios saved_{};
  bool changed_ = false;
};

/// The next byte of standard input, or -1 at its end or when it cannot be
/// read.
int readKey() {
  for (;;) {
    unsigned char key = 0;
    const ssize_t n = ::read(STDIN_FILENO, &key, 1);
    if (n == 1) return key;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

}  // namespace

bool decideInteractive() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

std::string formatFailureReport(const FailureState& state,
                                const std::vector<uint32_t>& tracePlaces) {
  std::string report;
  report += LineEnd;
  report += LineEnd;
  report += "Runtime Error(s) detected --";
  report += LineEnd;
  for (unsigned c = 1; c < FailureClassNames.size(); ++c) {
    if ((state.raisedClasses >> c & 1u) == 0) continue;
    report += "Class " + std::to_string(c) + " -- ";
    report += FailureClassNames[c];
    report += " ERROR";
    if (state.lastCode && state.lastCode->failureClass == c) {
      report += " subclass " + std::to_string(state.lastCode->subclass);
    }
    report += LineEnd;
    if (c == 11) {
      report += "  OS error code: " + std::to_string(state.osErrorCode);
      report += LineEnd;
    }
    if ((c == 10 || c == 11) && !state.lastFileName.empty()) {
      report += "  The most recent file error involved: ";
      report += state.lastFileName.view();
      report += LineEnd;
    }
  }
  for (const uint32_t place : tracePlaces) {
    report += "address " + fiveHexDigits(place);
    report += LineEnd;
  }
  return report;
}

std::vector<uint32_t> callTrace() {
  const CallTrace& trace = threadTrace();
  if (trace.kept() == 0) return {place::MainProgram};
  return std::vector<uint32_t>(trace.places.begin(), trace.places.begin() + trace.kept());
}

bool askToContinue() {
  // The mode is set before the question appears, so that no key typed in
  // answer is ever echoed or held back for a line end.
  const SingleKeyMode mode;
  writeAll(STDERR_FILENO, LineEnd);
  writeAll(STDERR_FILENO, "Do you wish to continue? ");
  for (;;) {
    const int key = readKey();
    if (key < 0) {
      writeAll(STDERR_FILENO, LineEnd);
      return false;
    }
    if (key == 'Y' || key == 'y' || key == 'N' || key == 'n') {
      const char typed[] = {static_cast<char>(key), '\r', '\n'};
      writeAll(STDERR_FILENO, std::string_view(typed, sizeof typed));
      return key == 'Y' || key == 'y';
    }
  }
}

bool consoleFailureHandler(RuntimeErrorCode /*code: already in failureState()*/) {
  const FailureState& state = failureState();
  writeAll(STDERR_FILENO, formatFailureReport(state, callTrace()));
  if (!state.interactive) return false;
  return askToContinue();
}

}  // namespace nestanova
