#include "summary/figures/element_figures.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/failure.h"
#include "summary/figures/coverage.h"

namespace nestanova::summary {
namespace {

/// The stored figures of one method, as bits of a mask of unusable figures.
enum Figure : uint32_t {
  Mean = 1u << 0,
  SumsOfSquaresFigure = 1u << 1,
  MsGeochem = 1u << 2,
  MsSampling = 1u << 3,
  MsAnalysis = 1u << 4,
  SigmaGeochem = 1u << 5,
  SigmaSampling = 1u << 6,
  SigmaAnalysis = 1u << 7,
  TotalVariance = 1u << 8,
  ShareGeochem = 1u << 9,
  ShareSampling = 1u << 10,
  ShareAnalysis = 1u << 11,
  TotalSigma = 1u << 12,
};
constexpr uint32_t AllMeanSquares = MsGeochem | MsSampling | MsAnalysis;
constexpr uint32_t AllSigmas = SigmaGeochem | SigmaSampling | SigmaAnalysis;
constexpr uint32_t Everything = (1u << 13) - 1;

/// The figures that were computed from each figure, so that an unusable
/// one makes them unusable too. Each sigma value comes from its own mean
/// square less the one of the level below.
uint32_t withDependents(uint32_t mask) {
  if (mask & Mean) mask |= SumsOfSquaresFigure;
  if (mask & SumsOfSquaresFigure) mask |= AllMeanSquares;
  if (mask & MsGeochem) mask |= SigmaGeochem;
  if (mask & MsSampling) mask |= SigmaSampling | SigmaGeochem;
  if (mask & MsAnalysis) mask |= SigmaAnalysis | SigmaSampling;
  if (mask & AllSigmas) mask |= TotalVariance;
  if (mask & TotalVariance) mask |= ShareGeochem | ShareSampling | ShareAnalysis | TotalSigma;
  return mask;
}

/// The unusable figures of one method and the notes that explain them.
class Damage {
 public:
  void add(uint32_t figures, std::string note) {
    mask_ |= figures;
    if (std::find(notes_.begin(), notes_.end(), note) == notes_.end()) notes_.push_back(std::move(note));
  }
  void addNote(std::string note) { add(0, std::move(note)); }
  uint32_t mask() const { return withDependents(mask_); }
  std::vector<std::string> takeNotes() { return std::move(notes_); }

 private:
  uint32_t mask_ = 0;
  std::vector<std::string> notes_;
};

/// The failure's meaning, as a note says it.
std::string what(RuntimeErrorCode code) {
  const std::string_view meaning = failureMeaning(code);
  if (!meaning.empty()) return std::string(meaning);
  return "failure " + std::to_string(code.failureClass) + "/" + std::to_string(code.subclass);
}

bool isDivisionByZero(const RecordedFailure& f) { return f.code == failure::DivisionByZero; }

/// A level without degrees of freedom: its divisor is 0 for both methods.
struct EmptyLevel {
  uint32_t meanSquare;
  const char* note;
};

std::vector<EmptyLevel> levelsWithoutFreedom(const Design& design) {
  std::vector<EmptyLevel> levels;
  if (design.sites == 1) levels.push_back({MsGeochem, "geochem mean square: division by zero (one site)"});
  if (design.samples == 1)
    levels.push_back({MsSampling, "sampling mean square: division by zero (one sample per site)"});
  if (design.analyses == 1)
    levels.push_back({MsAnalysis, "analysis mean square: division by zero (one analysis per sample)"});
  return levels;
}

/// The failures of the steps that both methods share: componentsFromMeanSquares
/// after the sigma values.
void chargeSharedSteps(const RecordedFailure& f, Damage& damage) {
  switch (f.stage) {
    case Stage::totalVariance:
      damage.add(TotalVariance, "total variance: " + what(f.code));
      break;
    case Stage::shareGeochem:
    case Stage::shareSampling:
    case Stage::shareAnalysis: {
      const uint32_t share = f.stage == Stage::shareGeochem    ? ShareGeochem
                             : f.stage == Stage::shareSampling ? ShareSampling
                                                               : ShareAnalysis;
      if (isDivisionByZero(f)) {
        damage.add(share, "percent shares: division by zero (total variance is 0)");
      } else {
        const char* name = f.stage == Stage::shareGeochem    ? "geochem"
                           : f.stage == Stage::shareSampling ? "sampling"
                                                             : "analysis";
        damage.add(share, std::string(name) + " share: " + what(f.code));
      }
      break;
    }
    case Stage::totalSigma:
    case Stage::done:
      damage.add(TotalSigma, "total sigma: " + what(f.code));
      break;
    default:
      break;
  }
}

std::optional<double> unless(uint32_t mask, uint32_t figure, Real value) {
  if (mask & figure) return std::nullopt;
  return value.value;
}

/// Fills a summary from the components and the damage, and derives the
/// measurement figures, in double, from the stored single-precision values.
MethodSummary summarise(const Design& design, Real mean, const MeanSquares& ms, const VarianceComponents& c,
                        Damage damage, const FigureSettings& settings) {
  const uint32_t mask = damage.mask();
  MethodSummary s;
  s.mean = unless(mask, Mean, mean);
  s.sigmaGeochem = unless(mask, SigmaGeochem, c.sigmaGeochem);
  s.sigmaSampling = unless(mask, SigmaSampling, c.sigmaSampling);
  s.sigmaAnalysis = unless(mask, SigmaAnalysis, c.sigmaAnalysis);
  s.shareGeochem = unless(mask, ShareGeochem, c.shareGeochem);
  s.shareSampling = unless(mask, ShareSampling, c.shareSampling);
  s.shareAnalysis = unless(mask, ShareAnalysis, c.shareAnalysis);
  s.totalSigma = unless(mask, TotalSigma, c.totalSigma);
  s.meanSquares = {unless(mask, MsGeochem, ms.geochem), unless(mask, MsSampling, ms.sampling),
                   unless(mask, MsAnalysis, ms.analysis)};
  s.notes = damage.takeNotes();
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
  Damage damage;
  // Each mean square without degrees of freedom raises exactly one division
  // by zero, in the order geochem, sampling, analysis; any other failure of
  // that step leaves no mean square to trust.
  const std::vector<EmptyLevel> empty = levelsWithoutFreedom(design);
  size_t explained = 0;
  for (const RecordedFailure& f : failures) {
    switch (f.stage) {
      case Stage::estimate:
        damage.add(Everything, "mean: " + what(f.code));
        break;
      case Stage::sumsOfSquares:
        damage.add(SumsOfSquaresFigure, "sums of squares: " + what(f.code));
        break;
      case Stage::sigmas:
        if (isDivisionByZero(f) && explained < empty.size()) {
          damage.add(empty[explained].meanSquare, empty[explained].note);
          ++explained;
        } else {
          damage.add(AllMeanSquares, "mean squares: " + what(f.code));
        }
        break;
      default:
        chargeSharedSteps(f, damage);
        break;
    }
  }
  const uint32_t mask = damage.mask();
  MethodSummary s =
      summarise(design, result.grandMean, result.meanSquares, result.components, std::move(damage), settings);
  s.ssGeochem = unless(mask, SumsOfSquaresFigure, result.sumsOfSquares.geochem);
  s.ssSampling = unless(mask, SumsOfSquaresFigure, result.sumsOfSquares.sampling);
  s.ssAnalysis = unless(mask, SumsOfSquaresFigure, result.sumsOfSquares.analysis);
  return s;
}

MethodSummary robustSummary(const Design& design, const RobustResult& result,
                            const std::vector<RecordedFailure>& failures, const FigureSettings& settings) {
  Damage damage;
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
    uint32_t charged = 0;
    for (const EmptyLevel& level : levelsWithoutFreedom(design)) {
      damage.add(level.meanSquare, level.note);
      charged |= level.meanSquare;
    }
    if (!(charged & MsGeochem) && result.meanSquares.geochem.value == 0.0f) {
      damage.add(MsGeochem, "geochem mean square: division by zero (the robust site means do not spread)");
      charged |= MsGeochem;
    }
    if (!onlyDivisions || charged == 0) {
      for (const RecordedFailure& f : failures) {
        if (f.stage == Stage::estimate && (!isDivisionByZero(f) || charged == 0))
          damage.add(Mean | AllMeanSquares, "robust estimate: " + what(f.code));
      }
    }
  }
  for (const RecordedFailure& f : failures) {
    if (f.stage == Stage::sumsOfSquares || f.stage == Stage::sigmas) {
      damage.add(AllSigmas, "sigma values: " + what(f.code));
    } else if (f.stage != Stage::estimate) {
      chargeSharedSteps(f, damage);
    }
  }
  MethodSummary s = summarise(design, result.mean, result.meanSquares, result.components, std::move(damage), settings);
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
