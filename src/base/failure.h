// The one seam through which every failure of a run passes.
//
// The failing operation calls raiseFailure(code). The handler that the program
// installed decides: it returns true to go on (the operation then continues
// with its substitute result, usually 0.0) or false to stop, in which case
// raiseFailure throws RunStopped and the run ends with the failure's class as
// its exit status. Nothing ever returns a failure to a caller as a status.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/failure_codes.h"

namespace nestanova {

/// The name given to the most recent open, in storage of its own: at most
/// 255 characters, the rest cut off.
class RememberedName {
 public:
  static constexpr size_t Capacity = 255;

  void assign(std::string_view name) {
    length_ = static_cast<uint8_t>(name.size() < Capacity ? name.size() : Capacity);
    name.copy(text_.data(), length_);
  }
  std::string_view view() const { return {text_.data(), length_}; }
  operator std::string_view() const { return view(); }
  bool empty() const { return length_ == 0; }
  friend bool operator==(const RememberedName& a, std::string_view b) { return a.view() == b; }

 private:
  std::array<char, Capacity> text_{};
  uint8_t length_ = 0;
};

/// The run-wide record of failures (one per thread: the dialogue's thread
/// holds the run's). It needs no destructor, so that a thread started when
/// memory is short never has to register one for it.
struct FailureState {
  uint16_t raisedClasses = 0;  ///< bit c set: class c raised and not yet dealt with
  std::optional<RuntimeErrorCode> lastCode;
  uint16_t osErrorCode = 0;    ///< error number of the most recent refused file request
  RememberedName lastFileName; ///< name of the most recent open, blanks trimmed, ≤ 255
  bool interactive = false;    ///< standard input and standard output are both terminals
};

/// The run's one FailureState.
FailureState& failureState();

/// Starts a run: nothing raised, no code, no OS error, no file name.
void resetFailureState(bool interactive);

/// A file name without its leading and trailing blanks (spaces only: a tab
/// is part of the name).
std::string_view trimBlanks(std::string_view name);

/// Called by every open of a named file before the file is looked for; keeps
/// the name without its leading and trailing blanks (spaces only), at most 255
/// characters.
void rememberFileName(std::string_view name);

/// A file request was refused by the operating system with this error number.
void recordOsError(int errorNumber);

/// A plain read or write request is about to be made.
inline void clearOsError() { failureState().osErrorCode = 0; }

/// Decides what happens after a failure: true = go on, false = stop the run.
using FailureHandler = std::function<bool(RuntimeErrorCode)>;

/// Installs a handler on this thread for its lifetime, the one that
/// raiseFailure calls, and puts back the one it replaced when it ends, on
/// every path, a stop thrown through it included. With no handler installed
/// every failure stops the run without a report.
///   {
///     ScopedFailureHandler goOn([](RuntimeErrorCode) { return true; });
///     ...                    // every failure here goes on
///   }                        // the handler before it is back
/// The thread keeps only a pointer to the handler, which lives here: so the
/// guard stays where it was made (it is neither copied nor moved).
class ScopedFailureHandler {
 public:
  explicit ScopedFailureHandler(FailureHandler handler);
  ~ScopedFailureHandler();
  ScopedFailureHandler(const ScopedFailureHandler&) = delete;
  ScopedFailureHandler& operator=(const ScopedFailureHandler&) = delete;

 private:
  FailureHandler handler_;
  const FailureHandler* previous_;
};

/// The handler installed on this thread, or null.
const FailureHandler* installedFailureHandler();

/// Thrown by raiseFailure when the handler chose to stop. `main` catches it
/// once, finishes the output and exits with `status`.
struct RunStopped {
  int status;
};

/// Records the failure in the FailureState, hands it to the handler and
/// returns only when the run goes on (the raised classes are then cleared).
/// Otherwise throws RunStopped{class}.
void raiseFailure(RuntimeErrorCode code);

/// Thrown when storage cannot be had: the one way a step of nestanova says
/// so. It is a std::bad_alloc, so that one catch also takes the library's
/// own; the run driver writes "Insufficient data space" and exits with
/// status 8.
struct StorageShort : std::bad_alloc {
  const char* what() const noexcept override { return "storage short"; }
};

}  // namespace nestanova
