// Fixtures shared by the unit tests.
#pragma once

#include <string>
#include <vector>

#include "anova/anova.h"
#include "textio/failure.h"

namespace nestanova {

/// Records every failure while it lives and goes on (or stops, when asked
/// to); the handler it replaced is put back at the end.
class RecordFailures {
 public:
  explicit RecordFailures(bool goOn = true)
      : previous_(installFailureHandler([this, goOn](RuntimeErrorCode c) {
          codes.push_back(c);
          return goOn;
        })) {}
  /// Logs each failure as "fail c/s" into `log`, among other events.
  explicit RecordFailures(std::vector<std::string>& log)
      : previous_(installFailureHandler([this, &log](RuntimeErrorCode c) {
          codes.push_back(c);
          log.push_back("fail " + std::to_string(c.failureClass) + "/" + std::to_string(c.subclass));
          return true;
        })) {}
  ~RecordFailures() { installFailureHandler(previous_); }
  RecordFailures(const RecordFailures&) = delete;
  RecordFailures& operator=(const RecordFailures&) = delete;

  std::vector<RuntimeErrorCode> codes;

 private:
  FailureHandler previous_;
};

/// Logs the observer calls of an analysis, in the same list as the failures.
class EventLog : public AnovaObserver {
 public:
  explicit EventLog(std::vector<std::string>& log) : log_(log) {}
  void meanReady(Real) override { log_.push_back("mean"); }
  void sumsOfSquaresReady(const SumsOfSquares&) override { log_.push_back("sums"); }
  void sigmasReady(const VarianceComponents&) override { log_.push_back("sigmas"); }
  void sharesBegin() override { log_.push_back("shares("); }
  void shareReady(Real) override { log_.push_back("share"); }
  void sharesEnd() override { log_.push_back(")"); }
  void totalSigmaReady(Real) override { log_.push_back("total"); }

 private:
  std::vector<std::string>& log_;
};

}  // namespace nestanova
