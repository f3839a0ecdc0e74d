// The figures of one element by one method, as nestanova-summary reports
// them: the analyses' figures, in double (or, with --arithmetic single,
// nestanova's own single-precision values, which a double holds exactly),
// and the measurement uncertainty derived from them in double precision. An empty optional is
// a figure that could not be had (an empty field of the output); a note
// says why.
//
// These are plain values: the analyses (summary/figures) fill them, the
// outputs and the validation read them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "anova/anova.h"

namespace nestanova::summary {

/// An interval, low and high.
template <typename T>
using Interval = std::optional<std::pair<T, T>>;

/// The intervals of the sigma values of one method, from its mean squares.
struct SigmaIntervals {
  Interval<double> sigmaGeochem, sigmaSampling, sigmaAnalysis, measurementSigma;
};

/// The mean squares of an element; an empty one leaves empty the intervals
/// that need it.
struct MeanSquareFigures {
  std::optional<double> geochem, sampling, analysis;
};

/// The log-scale figures of one method; each is empty where its sigma is.
struct LogScaleFigures {
  std::optional<double> factorSampling, factorAnalysis, factorMeasurement;        ///< F_U
  std::optional<double> relativeSampling, relativeAnalysis, relativeMeasurement;  ///< u', percent
};

/// A level of the nested design, as the values of the robust analysis are
/// grouped in it.
enum class Level { geochem, sampling, analysis };

/// One value that the final Huber pass of its level down-weighted. The
/// numbers are 1-based; a level without the index has 0 there (a site mean
/// has sample and analysis 0, a sample mean has analysis 0).
struct DownWeightedValue {
  Level level;
  int32_t site, sample, analysis;
  double value;     ///< the value the level worked on
  double residual;  ///< (value − location) ÷ final scale
};

/// The figures of one element by one method.
struct MethodSummary {
  std::optional<double> mean;
  std::optional<double> ssGeochem, ssSampling, ssAnalysis;  ///< sums of squares, classical only
  std::optional<double> sigmaGeochem, sigmaSampling, sigmaAnalysis;
  std::optional<double> shareGeochem, shareSampling, shareAnalysis;
  std::optional<double> totalSigma;
  std::optional<double> measurementSigma;   ///< √(sampling² + analysis²)
  std::optional<double> measurementShare;   ///< 100 × measurement variance ÷ total variance
  std::optional<double> coverage;             ///< k: the fixed K, or the Student t quantile for `freedom`
  std::optional<double> freedom;              ///< effective degrees of freedom (Student t coverage only)
  std::optional<double> expandedUncertainty;  ///< U = k × measurement sigma
  std::optional<double> relativeUncertainty;  ///< U% = 100 × U ÷ |mean|; on the log scale k × u' of the measurement
  std::optional<bool> fitForPurpose;        ///< measurement share ≤ the largest share fit for purpose
  std::optional<ClippedCounts> clipped;     ///< robust only
  MeanSquareFigures meanSquares;            ///< the mean squares the sigma values came from
  SigmaIntervals intervals;                 ///< from the mean squares; robust ones in double only, filled by the caller
  std::optional<LogScaleFigures> logScale;  ///< with the log scale only
  std::vector<std::string> notes;           ///< why fields are empty, each note once
};

}  // namespace nestanova::summary
