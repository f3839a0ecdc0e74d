#include "base/failure.h"

#include <utility>

namespace nestanova {
namespace {

// Each thread has its own record and handler: a thread that analyses
// elements ahead of the dialogue notes its failures without reporting them.
// Neither needs a destructor (the handler itself lives in the guard that
// installed it), so a thread never registers one for them.
FailureState& state() {
  constinit thread_local FailureState s;
  return s;
}

const FailureHandler*& handler() {
  constinit thread_local const FailureHandler* h = nullptr;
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

void rememberFileName(std::string_view name) { state().lastFileName.assign(trimBlanks(name)); }

void recordOsError(int errorNumber) {
  state().osErrorCode = static_cast<uint16_t>(errorNumber);
}

ScopedFailureHandler::ScopedFailureHandler(FailureHandler h)
    : handler_(std::move(h)), previous_(std::exchange(handler(), &handler_)) {}

ScopedFailureHandler::~ScopedFailureHandler() { handler() = previous_; }

const FailureHandler* installedFailureHandler() { return handler(); }

void raiseFailure(RuntimeErrorCode code) {
  FailureState& s = state();
  s.lastCode = code;
  s.raisedClasses = static_cast<uint16_t>(s.raisedClasses | (1u << code.failureClass));
  const FailureHandler* h = handler();
  const bool goOn = h != nullptr && *h ? (*h)(code) : false;
  if (!goOn) throw RunStopped{code.failureClass};
  s.raisedClasses = 0;
  s.lastCode.reset();
}

}  // namespace nestanova
