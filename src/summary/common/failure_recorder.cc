/*
 * Stores each failure through the captured this, with the stage set last.
 */
#include "summary/common/failure_recorder.h"

namespace nestanova::summary {

FailureRecorder::FailureRecorder()
    : handler_([this](RuntimeErrorCode code) {
        failures_.push_back({code, stage_});
        return true;
      }) {}

}  // namespace nestanova::summary
