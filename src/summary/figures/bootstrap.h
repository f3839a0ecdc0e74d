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
//
// The threads. The thread that bootstraps an element works through its
// resamples in blocks of consecutive indices, taken from a shared counter,
// and before each block it takes any core that is spare (SpareCores) for a
// helper thread, which takes blocks from the same counter and gives its core
// back when none is left. A run analyses its elements on one thread per core
// and gives each thread's core back once no element is left to start, so
// the resamples of the last elements spread over every core, and an element
// analysed alone gets every core from the start.
#pragma once

#include <atomic>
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
/// confidence of P percent (the list reordered in place); nothing for an
/// empty list.
template <typename T>
Interval<T> percentileInterval(std::vector<T>& values, double confidencePercent = 95.0);

/// The cores of a run that no thread is working on, for the bootstraps to
/// take for helper threads. Shared by every thread of the run.
class SpareCores {
 public:
  explicit SpareCores(int32_t count) : count_(count) {}

  /// A core, when one is spare: the caller gives it back when done with it.
  bool take() {
    int32_t count = count_.load(std::memory_order_relaxed);
    while (count > 0)
      if (count_.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) return true;
    return false;
  }

  void giveBack() { count_.fetch_add(1, std::memory_order_acq_rel); }

 private:
  std::atomic<int32_t> count_;
};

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

/// Runs `resamples` resamplings of an element of `sites` sites on this
/// thread and on a helper thread for each core it can take from `spare`
/// (none: this thread alone), each resample analysed by a thread's analysis
/// from `maker`, and gives the percentile intervals at `confidencePercent`.
BootstrapIntervals resampleSites(int32_t sites, int32_t resamples, uint64_t seed, int32_t elementNumber,
                                 SpareCores* spare, double confidencePercent, const ResampleAnalysisMaker& maker);

/// The bootstrap of a balanced element in nestanova's arithmetic: each
/// resample runs nestanova's classical and robust analyses in a workspace
/// of its own, on the observations in `element` (left unchanged).
BootstrapIntervals bootstrapSingle(const Design& design, Workspace& element, int32_t resamples, uint64_t seed,
                                   int32_t elementNumber, SpareCores* spare, double confidencePercent);

/// The bootstrap of any element in double: each resample runs the
/// classical analysis for unequal replication and the robust nested
/// analysis on the drawn sites of `sites`.
BootstrapIntervals bootstrapDouble(const NestedValues& sites, int32_t resamples, uint64_t seed,
                                   int32_t elementNumber, SpareCores* spare, double confidencePercent);

}  // namespace nestanova::summary
