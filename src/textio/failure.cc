/*
 * Keeps one process-wide failure record and one replaceable handler, and decides on each raised
 * failure whether the run goes on. The record is filled before the handler is asked, so the
 * handler can read it.
 */
#include "textio/failure.h"

#include <utility>

namespace nestanova {
namespace {

FailureState& state() {
  static FailureState s;
  return s;
}

FailureHandler& handler() {
  static FailureHandler h;
  return h;
}

}  // namespace

FailureState& failureState() { return state(); }

void resetFailureState(bool interactive) {
  // The installed handler is kept apart from this state and survives the reset.
  state() = FailureState{};
  state().interactive = interactive;
}

void rememberFileName(std::string_view name) {
  const auto first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    state().lastFileName.clear();
    return;
  }
  const auto last = name.find_last_not_of(' ');
  name = name.substr(first, last - first + 1);
  state().lastFileName.assign(name.substr(0, 255));
}

void recordOsError(int errorNumber) {
  state().osErrorCode = static_cast<uint16_t>(errorNumber);
}

FailureHandler installFailureHandler(FailureHandler h) {
  return std::exchange(handler(), std::move(h));
}

void raiseFailure(RuntimeErrorCode code) {
  FailureState& s = state();
  s.lastCode = code;
  s.raisedClasses = static_cast<uint16_t>(s.raisedClasses | (1u << code.failureClass));
  const bool goOn = handler() ? handler()(code) : false;
  // Without a handler every failure throws. The record is then left filled for whoever catches it;
  // it is cleared only when the run goes on.
  if (!goOn) throw RunStopped{code.failureClass};
  s.raisedClasses = 0;
  s.lastCode.reset();
}

}  // namespace nestanova
