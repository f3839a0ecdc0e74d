// Fitness for purpose of one element's measurement: fit when sampling and
// analysis together make at most the largest share (--fit-max, 20 % unless
// set) of the total variance; with a target (--target-u) also whether the
// relative expanded uncertainty U% meets it, and, where the measurement
// falls short, which level to improve first: the one with the larger
// variance, since it gains the most.
//   share 16.4 %, fit-max 20                 -> fit
//   share 95.8 %, U% 108, target 50, sampling variance 128 of 132
//                                            -> not fit, target missed, improve sampling
#pragma once

#include <optional>
#include <string>

#include "summary/model/element_report.h"

namespace nestanova::summary {

/// The verdict on the figures of one method; `targetU` in percent.
///   fit, no target   -> reason "fit: measurement 16.4 % of the total variance, at most 20 %"
///   no figures       -> reason "not judged: no measurement share"
FitnessVerdict judgeFitness(const MethodSummary& m, double fitMax, std::optional<double> targetU);

}  // namespace nestanova::summary
