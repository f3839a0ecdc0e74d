#include "base/failure.h"

#include <utility>

namespace nestanova {
namespace {

// Each thread has its own record and handler: a thread that analyses
// elements ahead of the dialogue notes its failures without reporting them.
FailureState& state() {
  static thread_local FailureState s;
  return s;
}

FailureHandler& handler() {
  static thread_local FailureHandler h;
  return h;
}

}  // namespace

FailureState& failureState() { return state(); }

void resetFailureState(bool interactive) {
  state() = FailureState{};
  state().interactive = interactive;
}

std::string_view trimBlanks(std::string_view name) {
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

void rememberFileName(std::string_view name) { state().lastFileName.assign(trimBlanks(name).substr(0, 255)); }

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
  if (!goOn) throw RunStopped{code.failureClass};
  s.raisedClasses = 0;
  s.lastCode.reset();
}

}  // namespace nestanova
