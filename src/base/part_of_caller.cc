#include "base/part_of_caller.h"

#include <cstdint>

// The bounds of the section of the marked routines, which the linker defines
// when the section exists; weak, so that a program without a marked routine
// links too (both are then null and no address lies between them).
extern "C" {
[[gnu::weak]] extern const char __start_nestanova_part_of_caller[];
[[gnu::weak]] extern const char __stop_nestanova_part_of_caller[];
}

namespace nestanova {

bool partOfCaller(const void* code) {
  const auto at = reinterpret_cast<uintptr_t>(code);
  return reinterpret_cast<uintptr_t>(__start_nestanova_part_of_caller) <= at &&
         at < reinterpret_cast<uintptr_t>(__stop_nestanova_part_of_caller);
}

}  // namespace nestanova
