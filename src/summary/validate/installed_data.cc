#include "summary/validate/installed_data.h"

// The path from the folder of the installed programs to the validation data
// sets, as the build's install rules put them ("../share/nestanova/validation").
#ifndef NESTANOVA_VALIDATION_FROM_BINDIR
#error "NESTANOVA_VALIDATION_FROM_BINDIR is set by cmake/install.cmake"
#endif

namespace nestanova::summary {

std::filesystem::path installedValidationDirectory(const std::filesystem::path& program) {
  return (program.parent_path() / NESTANOVA_VALIDATION_FROM_BINDIR).lexically_normal();
}

}  // namespace nestanova::summary
