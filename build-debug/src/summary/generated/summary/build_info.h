// The build of nestanova-summary, as CMake configured it (generated from
// src/summary/build_info.h.in): what a validation certificate names, and
// where the bundled validation data sets are in the source tree.
#pragma once

#include <string_view>

namespace nestanova::summary::build {

inline constexpr std::string_view Compiler = "GNU 12.2.0";
inline constexpr std::string_view Flags = "-std=c++20 -g -ffp-contract=off -fno-fast-math -Wall -Wextra -Wconversion";
inline constexpr std::string_view BuildType = "Debug";
inline constexpr std::string_view SourceDir = "/work/i19n";

}  // namespace nestanova::summary::build
