// Percentile intervals of the robust sigma values by resampling the sites.
//
// One resample draws `sites` sites with replacement from the element (each
// draw keeps all samples and analyses of its site, whatever cells it lacks)
// and runs the robust analysis on it, in storage of its own, so the
// element's own values are left as they were. The interval of a figure at a
// confidence of P percent, γ = (1 − P/100) / 2, is the pair of order
// statistics at the nearest ranks ⌈γ × B⌉ and ⌈(1 − γ) × B⌉ of the B
// resamples that gave the figure:
//   P 95, B = 1000  ->  the 25th and the 975th smallest value
//   P 95, B = 10    ->  the smallest and the 10th smallest value
//   P 90, B = 1000  ->  the 50th and the 950th
// A resample whose analysis left the figure empty (for example, all draws
// the same site, so the site means do not spread) is left out of that
// figure's interval, and a note gives the count.
//
// The draws of each resample come from its own ResampleStream
// (resample_stream.h), keyed by the seed, the element number and the
// resample's index, so the same seed gives the same intervals on every
// platform, and whatever the number of threads that share the resamples; an
// element's intervals do not depend on the elements read before it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "anova/workspace.h"
#include "summary/figures/element_figures.h"
#include "summary/figures/nested_values.h"
#include "summary/model/element_report.h"

namespace nestanova::summary {

/// The threads to analyse with: `requested` when it is at least 1, else one
/// per core this process may run on.
int32_t threadsFor(int32_t requested);

/// The interval of `values` at the nearest ranks of γ and 1 − γ for a
/// confidence of P percent (sorted in place); nothing for an empty list.
template <typename T>
Interval<T> percentileInterval(std::vector<T>& values, double confidencePercent = 95.0);

/// The robust figures of one resample that go into the intervals.
struct ResampleFigures {
  std::optional<double> geochem, sampling, analysis, total, measurement;
};

/// One thread's analysis of resamples: the drawn sites (indices into the
/// element's sites, one per site of the resample) in, the figures out.
using ResampleAnalysis = std::function<ResampleFigures(std::span<const uint32_t> drawn)>;

/// Makes a thread's analysis with storage of its own. It may throw
/// StorageShort or std::bad_alloc: a helper thread then leaves its share to
/// the others (the calling thread passes the exception on).
using ResampleAnalysisMaker = std::function<ResampleAnalysis()>;

/// Runs `resamples` resamplings of an element of `sites` sites on up to
/// `threads` threads, each resample analysed by a thread's analysis from
/// `maker`, and gives the percentile intervals at `confidencePercent`.
BootstrapIntervals resampleSites(int32_t sites, int32_t resamples, uint64_t seed, int32_t elementNumber,
                                 int32_t threads, double confidencePercent, const ResampleAnalysisMaker& maker);

/// The bootstrap of a balanced element in nestanova's arithmetic: each
/// resample runs nestanova's classical and robust analyses in a workspace
/// of its own, on the observations in `element` (left unchanged).
BootstrapIntervals bootstrapSingle(const Design& design, Workspace& element, int32_t resamples, uint64_t seed,
                                   int32_t elementNumber, int32_t threads, double confidencePercent);

/// The bootstrap of any element in double: each resample runs the
/// classical analysis for unequal replication and the robust nested
/// analysis on the drawn sites of `sites`.
BootstrapIntervals bootstrapDouble(const NestedValues& sites, int32_t resamples, uint64_t seed,
                                   int32_t elementNumber, int32_t threads, double confidencePercent);

}  // namespace nestanova::summary
