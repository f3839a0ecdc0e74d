// Where an installed nestanova-summary finds the data it was installed
// with: by the path from the program's own folder to the data's, which the
// install fixes, so that an install copied or unpacked elsewhere finds its
// own copy of the data.
//   /usr/bin/nestanova-summary            -> /usr/share/nestanova/validation
//   /tmp/unpacked/usr/bin/nestanova-summary -> /tmp/unpacked/usr/share/nestanova/validation
#pragma once

#include <filesystem>

namespace nestanova::summary {

/// The folder where the install puts the validation data sets, for the
/// program at `program`; it need not exist (a program in its build folder
/// has none).
std::filesystem::path installedValidationDirectory(const std::filesystem::path& program);

}  // namespace nestanova::summary
