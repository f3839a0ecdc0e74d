// The name and version of nestanova-summary, as every message it writes and
// every output that names it says them.
#pragma once

#include <string_view>

namespace nestanova::summary {

/// The program's name, as it introduces every message it writes.
inline constexpr std::string_view ProgramName = "nestanova-summary";
inline constexpr std::string_view ProgramVersion = "1.0.0";

}  // namespace nestanova::summary
