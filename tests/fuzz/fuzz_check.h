// The one way a fuzz target reports a broken promise: a message through the
// sanitizers' own report stream, which libFuzzer keeps open when it closes
// the target's standard error (-close_fd_mask=2), then abort(), which
// libFuzzer records as a crash with the input that caused it.
#pragma once

#include <sanitizer/common_interface_defs.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace nestanova {

/// Reports "<target>: <printf-formatted message>" and aborts.
[[noreturn]] inline void fuzzViolation(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] inline void fuzzViolation(const char* format, ...) {
  char message[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  __sanitizer_report_error_summary(message);
  std::abort();
}

}  // namespace nestanova
