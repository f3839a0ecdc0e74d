#include "summary/figures/element_figures.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/failure.h"
#include "summary/figures/coverage.h"

namespace nestanova::summary {
namespace {

/// The failure's meaning, as a note says it.
std::string what(RuntimeErrorCode code) {
  const std::string_view meaning = failureMeaning(code);
  if (!meaning.empty()) return std::string(meaning);
  return "failure " + std::to_string(code.failureClass) + "/" + std::to_string(code.subclass);
}

bool isDivisionByZero(const RecordedFailure& f) { return f.code == failure::DivisionByZero; }

/// The levels of the nested design, in the order the analyses divide by
/// their degrees of freedom.
enum LevelIndex { geochemLevel, samplingLevel, analysisLevel, levelCount };

/// What the failures of one method's analysis left of its steps: each step
/// the analysis took, as the recorder charged its failures to it, and the
/// notes that say why. A step that failed leaves its own figures empty;
/// the figures formed from them are left empty where they are formed.
struct StepsTaken {
  bool meanFailed = false;
  bool sumsOfSquaresFailed = false;
  bool meanSquareFailed[levelCount] = {};
  bool sigmasFailed = false;
  bool totalVarianceFailed = false;
  bool shareFailed[levelCount] = {};
  bool totalSigmaFailed = false;
  std::vector<std::string> notes;

  void note(std::string text) {
    if (std::find(notes.begin(), notes.end(), text) == notes.end()) notes.push_back(std::move(text));
  }
};

/// The note of a level whose mean square has no degrees of freedom, or
/// nothing when it has some: its divisor is 0 for both methods.
const char* withoutFreedom(const Design& design, int level) {
  switch (level) {
    case geochemLevel: return design.sites == 1 ? "geochem mean square: division by zero (one site)" : nullptr;
    case samplingLevel:
      return design.samples == 1 ? "sampling mean square: division by zero (one sample per site)" : nullptr;
    default:
      return design.analyses == 1 ? "analysis mean square: division by zero (one analysis per sample)" : nullptr;
  }
}

/// The failures of the steps that both methods share (componentsFromMeanSquares
/// after the sigma values): total variance, the three shares, total sigma.
void takeSharedStep(const RecordedFailure& f, StepsTaken& steps) {
  switch (f.stage) {
    case Stage::totalVariance:
      steps.totalVarianceFailed = true;
      steps.note("total variance: " + what(f.code));
      break;
    case Stage::shareGeochem:
    case Stage::shareSampling:
    case Stage::shareAnalysis: {
      const int level = f.stage == Stage::shareGeochem    ? geochemLevel
                        : f.stage == Stage::shareSampling ? samplingLevel
                                                          : analysisLevel;
      steps.shareFailed[level] = true;
      if (isDivisionByZero(f)) {
        steps.note("percent shares: division by zero (total variance is 0)");
      } else {
        const char* name = level == geochemLevel ? "geochem" : level == samplingLevel ? "sampling" : "analysis";
        steps.note(std::string(name) + " share: " + what(f.code));
      }
      break;
    }
    case Stage::totalSigma:
    case Stage::done:
      steps.totalSigmaFailed = true;
      steps.note("total sigma: " + what(f.code));
      break;
    default:
      break;
  }
}

/// A stored figure of a step: empty when the step failed or any figure it
/// is formed from is empty.
template <typename... Inputs>
std::optional<double> formed(Real value, bool stepFailed, const Inputs&... inputs) {
  if (stepFailed || !(inputs && ...)) return std::nullopt;
  return value.value;
}

/// Forms the figures of one method step by step, as the analysis computed
/// them, and derives the measurement figures, in double, from the stored
/// single-precision values.
MethodSummary summarise(const Design& design, Real mean, const MeanSquares& ms, const VarianceComponents& c,
                        StepsTaken steps, const FigureSettings& settings) {
  MethodSummary s;
  s.mean = formed(mean, steps.meanFailed);
  // The mean squares are formed from the sums of squares (classical) or by
  // the robust estimate of each level (robust), both after the mean.
  const std::optional<double> ssTaken = formed(Real{}, steps.sumsOfSquaresFailed, s.mean);
  s.meanSquares = {formed(ms.geochem, steps.meanSquareFailed[geochemLevel], ssTaken),
                   formed(ms.sampling, steps.meanSquareFailed[samplingLevel], ssTaken),
                   formed(ms.analysis, steps.meanSquareFailed[analysisLevel], ssTaken)};
  // Each sigma value comes from its own mean square less the one of the level below.
  const MeanSquareFigures& m = s.meanSquares;
  s.sigmaAnalysis = formed(c.sigmaAnalysis, steps.sigmasFailed, m.analysis);
  s.sigmaSampling = formed(c.sigmaSampling, steps.sigmasFailed, m.sampling, m.analysis);
  s.sigmaGeochem = formed(c.sigmaGeochem, steps.sigmasFailed, m.geochem, m.sampling);
  const std::optional<double> total =
      formed(c.totalVariance, steps.totalVarianceFailed, s.sigmaGeochem, s.sigmaSampling, s.sigmaAnalysis);
  s.shareGeochem = formed(c.shareGeochem, steps.shareFailed[geochemLevel], total);
  s.shareSampling = formed(c.shareSampling, steps.shareFailed[samplingLevel], total);
  s.shareAnalysis = formed(c.shareAnalysis, steps.shareFailed[analysisLevel], total);
  s.totalSigma = formed(c.totalSigma, steps.totalSigmaFailed, total);
  s.notes = std::move(steps.notes);
  deriveMeasurementFigures(s, settings, balancedLayout(design));
  return s;
}

/// Moves the recorder's stage along as the analysis hands over its results.
class StageTracker : public AnovaObserver {
 public:
  StageTracker(FailureRecorder& recorder, Stage afterMean) : recorder_(recorder), afterMean_(afterMean) {
    recorder_.setStage(Stage::estimate);
  }
  void meanReady(Real) override { recorder_.setStage(afterMean_); }
  void sumsOfSquaresReady(const SumsOfSquares&) override { recorder_.setStage(Stage::sigmas); }
  void sigmasReady(const VarianceComponents&) override { recorder_.setStage(Stage::totalVariance); }
  void sharesBegin() override { recorder_.setStage(Stage::shareGeochem); }
  void shareReady(Real) override {
    share_ = std::min(share_ + 1, 3);
    recorder_.setStage(share_ == 1 ? Stage::shareSampling : share_ == 2 ? Stage::shareAnalysis : Stage::totalSigma);
  }
  void sharesEnd() override { recorder_.setStage(Stage::totalSigma); }
  void totalSigmaReady(Real) override { recorder_.setStage(Stage::done); }

 private:
  FailureRecorder& recorder_;
  Stage afterMean_;
  int share_ = 0;
};

}  // namespace

void deriveMeasurementFigures(MethodSummary& s, const FigureSettings& settings, const NestedLayout& layout) {
  const auto note = [&s](std::string text) {
    if (std::find(s.notes.begin(), s.notes.end(), text) == s.notes.end()) s.notes.push_back(std::move(text));
  };
  // The coverage factor: the fixed K, or the Student t quantile for the
  // effective degrees of freedom of the measurement variance.
  if (settings.coverage) {
    s.coverage = settings.coverage;
  } else if (s.meanSquares.sampling && s.meanSquares.analysis) {
    s.freedom = effectiveFreedom(measurementTerms(*s.meanSquares.sampling, *s.meanSquares.analysis, layout));
    if (s.freedom) {
      s.coverage = studentCoverage(*s.freedom, settings.confidence);
      if (!s.coverage) note("coverage: no Student t quantile for " + std::to_string(*s.freedom) + " degrees of freedom");
    } else {
      note("coverage: no degrees of freedom (the measurement variance is 0)");
    }
  }

  const double ss = s.sigmaSampling.value_or(0.0f), sa = s.sigmaAnalysis.value_or(0.0f);
  const double measurementVariance = ss * ss + sa * sa;
  if (s.sigmaSampling && s.sigmaAnalysis) {
    s.measurementSigma = std::sqrt(measurementVariance);
    if (s.coverage) s.expandedUncertainty = *s.coverage * *s.measurementSigma;
  }
  if (s.sigmaGeochem && s.sigmaSampling && s.sigmaAnalysis) {
    const double sg = *s.sigmaGeochem;
    const double total = sg * sg + measurementVariance;
    if (total > 0.0) {
      s.measurementShare = 100.0 * measurementVariance / total;
      s.fitForPurpose = *s.measurementShare <= settings.fitMax;
    } else {
      note("measurement share: total variance is 0");
    }
  }
  if (settings.logScale) {
    // A sigma of ln x is a relative spread already: U% is k times the
    // relative standard uncertainty of the measurement.
    s.logScale = logScaleFigures(s.sigmaSampling, s.sigmaAnalysis, s.measurementSigma, s.coverage);
    if (s.coverage && s.logScale->relativeMeasurement)
      s.relativeUncertainty = *s.coverage * *s.logScale->relativeMeasurement;
  } else if (s.expandedUncertainty && s.mean) {
    if (*s.mean != 0.0f) {
      s.relativeUncertainty = 100.0 * *s.expandedUncertainty / std::fabs(static_cast<double>(*s.mean));
    } else {
      note("U%: mean is 0");
    }
  }
}

MethodSummary classicalSummary(const Design& design, const ClassicalResult& result,
                               const std::vector<RecordedFailure>& failures, const FigureSettings& settings) {
  StepsTaken steps;
  // A level without degrees of freedom divides by zero when its mean square
  // is formed: so many divisions by zero are that step's own, and leave
  // those levels without a mean square; any other failure of the step
  // leaves no mean square to trust.
  int withoutFreedomLeft = 0;
  for (int level = 0; level < levelCount; ++level) withoutFreedomLeft += withoutFreedom(design, level) ? 1 : 0;
  for (const RecordedFailure& f : failures) {
    switch (f.stage) {
      case Stage::estimate:
        steps.meanFailed = true;
        steps.note("mean: " + what(f.code));
        break;
      case Stage::sumsOfSquares:
        steps.sumsOfSquaresFailed = true;
        steps.note("sums of squares: " + what(f.code));
        break;
      case Stage::sigmas:
        if (isDivisionByZero(f) && withoutFreedomLeft > 0) {
          --withoutFreedomLeft;
          for (int level = 0; level < levelCount; ++level) {
            if (const char* note = withoutFreedom(design, level)) {
              steps.meanSquareFailed[level] = true;
              steps.note(note);
            }
          }
        } else {
          for (bool& failed : steps.meanSquareFailed) failed = true;
          steps.note("mean squares: " + what(f.code));
        }
        break;
      default:
        takeSharedStep(f, steps);
        break;
    }
  }
  const bool sumsOfSquares = !steps.meanFailed && !steps.sumsOfSquaresFailed;
  MethodSummary s =
      summarise(design, result.grandMean, result.meanSquares, result.components, std::move(steps), settings);
  s.ssGeochem = formed(result.sumsOfSquares.geochem, !sumsOfSquares);
  s.ssSampling = formed(result.sumsOfSquares.sampling, !sumsOfSquares);
  s.ssAnalysis = formed(result.sumsOfSquares.analysis, !sumsOfSquares);
  return s;
}

MethodSummary robustSummary(const Design& design, const RobustResult& result,
                            const std::vector<RecordedFailure>& failures, const FigureSettings& settings) {
  StepsTaken steps;
  // The levels are not told apart while they run, so a division by zero
  // during the estimate is charged to the levels that must raise one: a
  // level of groups of one value, and a geochem level whose robust site
  // means do not spread (its final scale, and so its mean square, is 0).
  bool estimateFailed = false, onlyDivisions = true;
  for (const RecordedFailure& f : failures) {
    if (f.stage == Stage::estimate) {
      estimateFailed = true;
      onlyDivisions = onlyDivisions && isDivisionByZero(f);
    }
  }
  if (estimateFailed) {
    bool charged = false;
    for (int level = 0; level < levelCount; ++level) {
      if (const char* note = withoutFreedom(design, level)) {
        steps.meanSquareFailed[level] = charged = true;
        steps.note(note);
      }
    }
    if (!steps.meanSquareFailed[geochemLevel] && result.meanSquares.geochem.value == 0.0f) {
      steps.meanSquareFailed[geochemLevel] = charged = true;
      steps.note("geochem mean square: division by zero (the robust site means do not spread)");
    }
    if (!onlyDivisions || !charged) {
      for (const RecordedFailure& f : failures) {
        if (f.stage == Stage::estimate && (!isDivisionByZero(f) || !charged)) {
          steps.meanFailed = true;
          for (bool& failed : steps.meanSquareFailed) failed = true;
          steps.note("robust estimate: " + what(f.code));
        }
      }
    }
  }
  for (const RecordedFailure& f : failures) {
    if (f.stage == Stage::sumsOfSquares || f.stage == Stage::sigmas) {
      steps.sigmasFailed = true;
      steps.note("sigma values: " + what(f.code));
    } else if (f.stage != Stage::estimate) {
      takeSharedStep(f, steps);
    }
  }
  MethodSummary s = summarise(design, result.mean, result.meanSquares, result.components, std::move(steps), settings);
  s.clipped = result.clipped;
  return s;
}

ElementFigures analyseElement(const Design& design, Workspace& ws, FailureRecorder& recorder,
                              const FigureSettings& settings, bool traced) {
  ElementFigures figures;
  recorder.clear();
  StageTracker classicalStages(recorder, Stage::sumsOfSquares);
  const ClassicalResult classical = classicalAnova(design, ws, classicalStages);
  figures.classical = classicalSummary(design, classical, recorder.failures(), settings);

  recorder.clear();
  StageTracker robustStages(recorder, Stage::sigmas);
  RobustTrace trace;  // the clipped counts are taken only for a trace
  const RobustResult robust = robustAnova(design, ws, classical.meanSquares, robustStages, traced ? &trace : nullptr);
  figures.robust = robustSummary(design, robust, recorder.failures(), settings);
  if (!traced) {
    figures.robust.clipped.reset();
    return figures;
  }
  figures.downWeighted = downWeightedValues(design, ws, trace);
  return figures;
}

}  // namespace nestanova::summary
