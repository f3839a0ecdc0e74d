// Percentile intervals of the robust sigma values by resampling the sites.
//
// One resample draws `sites` sites with replacement from the element (each
// draw keeps all samples and analyses of its site) and runs the classical
// and the robust analysis on it in a workspace of its own, so the element's
// own workspace is left as it was. The 95 % interval of a figure is the pair
// of order statistics at the nearest ranks ⌈0.025 × B⌉ and ⌈0.975 × B⌉ of the
// B resamples that gave the figure:
//   B = 1000  ->  the 25th and the 975th smallest value
//   B = 10    ->  the smallest and the 10th smallest value
// A resample whose analysis left the figure empty (for example, all draws
// the same site, so the site means do not spread) is left out of that
// figure's interval, and a note gives the count.
//
// The draws of each resample come from its own std::mt19937_64, seeded from
// the seed, the element number and the resample's index through
// std::seed_seq, with an unbiased reduction to a site index of our own, so
// the same seed gives the same intervals on every platform, and whatever
// the number of threads that share the resamples; an element's intervals do
// not depend on the elements read before it.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "anova/workspace.h"
#include "summary/figures/element_figures.h"
#include "summary/model/element_report.h"

namespace nestanova::summary {

/// The generator of resample `resample` (0-based) of an element.
std::mt19937_64 resampleGenerator(uint64_t seed, int32_t element, int32_t resample);

/// The threads to analyse with: `requested` when it is at least 1, else one
/// per core this process may run on.
int32_t threadsFor(int32_t requested);

/// A draw from 0 to n − 1, every value equally likely (n ≥ 1).
uint32_t drawBelow(std::mt19937_64& generator, uint32_t n);

/// The interval of `values` at the nearest ranks of 2.5 % and 97.5 %
/// (sorted in place); nothing for an empty list.
template <typename T>
Interval<T> percentileInterval(std::vector<T>& values);

/// Runs `resamples` resamplings of the element whose observations are in
/// `element` (left unchanged) on up to `threads` threads: this one in
/// `scratch`, watched by `recorder`, each other one in storage and with a
/// recorder of its own (a thread that cannot get its storage leaves its
/// share to the others).
BootstrapIntervals bootstrapRobustSigmas(const Design& design, Workspace& element, Workspace& scratch,
                                         FailureRecorder& recorder, int32_t resamples, uint64_t seed,
                                         int32_t elementNumber, int32_t threads = 1);

}  // namespace nestanova::summary
