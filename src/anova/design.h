// The design of a run: the element count and the three sizes of the nested
// sampling, and the capacities that the storage is reserved for at start.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nestanova {

/// Capacities of the storage reserved at start. A design beyond them is still
/// analysed: the storage grows to fit it once the design has been read.
constexpr int32_t MaxSites = 1000;
constexpr int32_t MaxSamplesPerSite = 5;
constexpr int32_t MaxAnalysesPerSample = 5;
constexpr int32_t MaxPooledValues = 6000;

/// The element count and the three design sizes, read once per run, used
/// exactly as typed (0 before they are read).
struct Design {
  int32_t elements = 0;
  int32_t sites = 0;
  int32_t samples = 0;   ///< replicate samples per site
  int32_t analyses = 0;  ///< replicate analyses per sample
};

/// A size as an index bound or stride. A size below 1 leaves its loops
/// empty, so it counts as 0 and no index or pointer is formed from it.
///   extent(5) -> 5     extent(0) -> 0     extent(-3) -> 0
constexpr size_t extent(int32_t n) { return n < 1 ? 0 : static_cast<size_t>(n); }

}  // namespace nestanova
