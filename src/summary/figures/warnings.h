// The warnings a statistician would add to one element's figures:
//   fewer than 8 sites            "only 3 sites: the duplicate method asks for at least 8"
//   a bootstrap over few sites    "bootstrap over 2 sites: only 3 distinct resamples, its intervals mean little"
//   a zero-width interval         "bootstrap interval of sigma geochem has zero width"
//   classical and robust apart    "sigma analysis: classical 12.2 and robust 2.03 differ by more than a
//                                  factor of 1.5 (outliers at work)", unless the level holds less
//                                  than 1 % of the total variance by both methods
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "summary/figures/bootstrap.h"
#include "summary/figures/element_figures.h"

namespace nestanova::summary {

/// The fewest sites the duplicate method asks for.
inline constexpr int32_t FewestSites = 8;

/// The largest ratio of the classical and robust sigma of a level that is
/// not worth a word.
inline constexpr double SigmaRatioLimit = 1.5;

/// The percent share of the total variance below which, by both methods,
/// a level's two sigma values are not compared.
inline constexpr double NegligibleShare = 1.0;

/// Whether the classical and the robust sigma of a level differ by more
/// than SigmaRatioLimit, either way; a 0 against a value above 0 differs by
/// any factor. Never when either is empty, nor for a level that holds less
/// than NegligibleShare of the total variance by both methods: pure noise
/// gives a classical 0 beside a small robust value there.
///   2.0, 3.1 -> true     4.0, 2.6 -> true     2.0, 3.0 -> false     0, 0 -> false
bool sigmasDisagree(std::optional<double> classical, std::optional<double> robust, std::optional<float> classicalShare,
                    std::optional<double> robustShare);

/// The bootstrap needs at least this many distinct resamples for a 2.5 %
/// tail to hold one of them.
inline constexpr double FewestDistinctResamples = 40.0;

/// The number of distinct resamples (multisets) of n sites drawn with
/// replacement, C(2n − 1, n), or `limit` when it is at least that many.
///   1 -> 1    2 -> 3    3 -> 10    4 -> 35
double distinctResamples(int32_t sites, double limit);

/// The warnings on an element of `sites` sites; `intervals` is null
/// without a bootstrap.
std::vector<std::string> elementWarnings(int32_t sites, const MethodSummary& classical, const MethodSummary& robust,
                                         const BootstrapIntervals* intervals);

}  // namespace nestanova::summary
