// The failure handler of nestanova-summary: a failure raised by nestanova's
// analyses or its reader is recorded, never reported, and the operation goes
// on with its substitute value, so that the figure it spoils can be left
// empty with a note.
#pragma once

#include <vector>

#include "base/failure.h"
#include "textio/textio.h"

namespace nestanova::summary {

/// Where in one analysis a failure was raised: the step that was being
/// computed, in the order the analysis computes them. For the robust method
/// `estimate` covers all three levels and the robust mean.
enum class Stage {
  estimate,       ///< classical: sample, site and grand means; robust: the three levels
  sumsOfSquares,  ///< classical only
  sigmas,         ///< classical: mean squares and sigma values; robust: sigma values
  totalVariance,
  shareGeochem,
  shareSampling,
  shareAnalysis,
  totalSigma,
  done,
};

/// A failure as the recorder kept it.
struct RecordedFailure {
  RuntimeErrorCode code;
  Stage stage;
};

/// Installs, for its lifetime, the failure handler of nestanova-summary: it
/// never asks and never prints; it keeps the code, and the stage set by the
/// analysis being watched, and lets the operation go on. The handler it
/// replaced is put back on destruction.
class FailureRecorder {
 public:
  FailureRecorder();

  /// Forgets every recorded failure.
  void clear() { failures_.clear(); }
  const std::vector<RecordedFailure>& failures() const { return failures_; }
  /// The stage that a failure raised now is charged to.
  void setStage(Stage stage) { stage_ = stage; }

 private:
  std::vector<RecordedFailure> failures_;
  Stage stage_ = Stage::estimate;
  ScopedFailureHandler handler_;  // last: installed once the record exists, removed first
};

}  // namespace nestanova::summary
