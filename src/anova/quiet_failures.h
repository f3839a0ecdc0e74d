// A stretch of work done again, whose failures were raised the first time:
// while a QuietFailures lives, every failure on this thread goes on without
// a word, and the run's record of failures is put back as it was when it
// ends, so that the work done again leaves no trace of its own.
#pragma once

#include <optional>

#include "base/failure.h"

namespace nestanova {

class QuietFailures {
 public:
  QuietFailures()
      : state_(failureState()),
        classes_(state_.raisedClasses),
        code_(state_.lastCode),
        osError_(state_.osErrorCode),
        goOn_([](RuntimeErrorCode) { return true; }) {}
  ~QuietFailures() {
    state_.raisedClasses = classes_;
    state_.lastCode = code_;
    state_.osErrorCode = osError_;
  }
  QuietFailures(const QuietFailures&) = delete;
  QuietFailures& operator=(const QuietFailures&) = delete;

 private:
  FailureState& state_;
  uint16_t classes_;
  std::optional<RuntimeErrorCode> code_;
  uint16_t osError_;
  ScopedFailureHandler goOn_;
};

}  // namespace nestanova
