/*
 * Describes every figure once, as a row of a constant table, and answers from that row whether a
 * run has the figure, what its value is and how it is labelled. A caller takes a row from
 * figureTable or figureById; figureValue then checks the run and the method before it calls the
 * row's reader on the source. Readers keep two kinds of nothing apart: nullopt means that the
 * figure does not apply here, std::monostate that it applies but has no value. The functions hold
 * no state, so they can be called in any order.
 */
#include "summary/model/figure_table.h"

#include <cmath>

#include "summary/common/number_text.h"

namespace nestanova::summary {
namespace {

using Read = std::optional<FigureValue>;

// Passes a figure on in its own type, whatever the run's arithmetic. An empty one becomes
// std::monostate, not nullopt, so the figure still counts as present but blank.
template <typename T>
FigureValue valueOf(const std::optional<T>& figure) {
  if (figure) return *figure;
  return std::monostate{};
}

// The counterpart of valueOf for intervals. It never narrows to float, which is why it serves the
// intervals that are derived in double; analysedRange serves the others.
template <typename T>
FigureValue rangeOf(const Interval<T>& interval) {
  if (interval) return *interval;
  return std::monostate{};
}

/// An analysis' own figure: with --arithmetic single the float it is, so
/// that it is written as nestanova's single-precision value; else the double.
FigureValue analysed(const FigureSource& s, const std::optional<double>& figure) {
  if (!figure) return std::monostate{};
  // The cast chooses which alternative the FigureValue holds, and so how many digits are needed to
  // write it: the double 0.10000000149011612 becomes the float whose shortest text is 0.1.
  if (s.report.singleArithmetic) return static_cast<float>(*figure);
  return *figure;
}

/// An interval of the analyses' figures, likewise.
FigureValue analysedRange(const FigureSource& s, const Interval<double>& interval) {
  if (!interval) return std::monostate{};
  // Both ends are narrowed together, because the pair has to be of one type to be held as a range
  // of floats.
  if (s.report.singleArithmetic)
    return std::pair{static_cast<float>(interval->first), static_cast<float>(interval->second)};
  return *interval;
}

// The fitness rows read the verdict through this, so that they follow the source's method; the
// verdict is a separate record from the MethodSummary that the other rows read.
const FitnessVerdict& verdictOf(const FigureSource& s) {
  return s.robust ? s.element.robustFitness : s.element.classicalFitness;
}

/// A log-scale figure: only where the method has them.
Read logFigure(const FigureSource& s, std::optional<double> LogScaleFigures::*figure) {
  // The member pointer lets one function serve the six factor and percentage rows. A method with
  // log-scale figures but without a coverage factor gives its percentages and a blank for each
  // factor, while a method without such figures gives nullopt for both.
  const auto& log = s.method().logScale;
  if (!log) return std::nullopt;
  return valueOf((*log).*figure);
}

/// A count of the final Huber passes: only where the robust analysis kept them.
Read clippedCount(const FigureSource& s, int64_t ClippedCounts::*count) {
  // A count of 0 is a value and is returned as one: it says that nothing was clipped, whereas
  // nullopt says that no counts were kept.
  const auto& clipped = s.method().clipped;
  if (!clipped) return std::nullopt;
  return FigureValue((*clipped).*count);
}

/// The bootstrap's interval of a sigma (only with resamples).
Read bootstrapInterval(const FigureSource& s, Interval<double> BootstrapIntervals::*bootstrap) {
  // No intervals at all means that the figure does not apply; intervals that lack this one sigma
  // give a blank range further down.
  if (!s.element.intervals) return std::nullopt;
  const Interval<double>& interval = (*s.element.intervals).*bootstrap;
  // The test is on which member was asked for, not on its value. Narrowing this interval as the
  // others are would drop digits that it has even with single arithmetic.
  if (bootstrap == &BootstrapIntervals::measurementSigma) return rangeOf(interval);  // derived in double
  return analysedRange(s, interval);
}

/// The interval of a sigma at the run's confidence, from the method's mean
/// squares; with --arithmetic single the robust method's is the
/// bootstrap's (only with resamples), as nestanova-summary gave it before
/// it had robust intervals of its own.
Read sigmaInterval(const FigureSource& s, Interval<double> SigmaIntervals::*fromMeanSquares,
                   Interval<double> BootstrapIntervals::*bootstrap) {
  // The mean squares serve three of the four cases: classical in either arithmetic, and robust in
  // double. Only robust with single arithmetic goes on to the bootstrap, and without resamples it
  // then gives nullopt. The confidence row repeats this condition and has to change together with
  // it.
  if (!s.robust || !s.report.singleArithmetic) return rangeOf(s.method().intervals.*fromMeanSquares);
  return bootstrapInterval(s, bootstrap);
}

/// exp of the method's mean of ln x: the geometric mean of the values.
FigureValue geometricMean(const MethodSummary& m) {
  // This holds only when the mean is one of logarithms, which the function can't tell, so its
  // callers first check that the method has log-scale figures. A mean of 2.302585 gives about 10.
  if (!m.mean) return std::monostate{};
  return std::exp(static_cast<double>(*m.mean));
}

/// 100 × (factor × sigma) ÷ |mean| from the stored figures; empty when
/// either is missing or the mean is 0.
FigureValue relative(const std::optional<double>& sigma, const MethodSummary& m, double factor) {
  // The zero test comes before the division, so a mean of 0 gives a blank and not an infinity. The
  // absolute value keeps the percentage positive for a negative mean: sigma 3, mean -60 and factor
  // 2 give 100 × 6 ÷ 60 = 10. The result is a double even with single arithmetic.
  if (!sigma || !m.mean || *m.mean == 0.0) return std::monostate{};
  return 100.0 * (factor * *sigma) / std::fabs(*m.mean);
}

using enum FigureUnit;
using enum FigureMethods;
using enum FigureExists;
using enum LabelRule;

// An id must occur once, since figureById stops at the first match. The interval rows share other
// texts with the row of their sigma ("sigma_geochem" stands in both), so only the id tells them
// apart. An empty label keeps a figure readable by id while figureLabel returns nothing for it.
// Readers that return both nullopt and a FigureValue need their return type written out, as it
// could not be deduced.
const Figure Figures[] = {
    {"mean", "mean", "mean", "mean", asIs, ofValues, both, always,
     [](const FigureSource& s) -> Read { return analysed(s, s.method().mean); }},
    {"sigma_geochem", "sigma_geochem", "sigma.geochem", "sigma geochem", asIs, ofValues, both, always,
     [](const FigureSource& s) -> Read { return analysed(s, s.method().sigmaGeochem); }},
    {"sigma_sampling", "sigma_sampling", "sigma.sampling", "sigma sampling", asIs, ofValues, both, always,
     [](const FigureSource& s) -> Read { return analysed(s, s.method().sigmaSampling); }},
    {"sigma_analysis", "sigma_analysis", "sigma.analysis", "sigma analysis", asIs, ofValues, both, always,
     [](const FigureSource& s) -> Read { return analysed(s, s.method().sigmaAnalysis); }},
    {"sigma_total", "sigma_total", "sigma.total", "sigma total", asIs, ofValues, both, always,
     [](const FigureSource& s) -> Read { return analysed(s, s.method().totalSigma); }},
    {"share_geochem", "share_geochem", "share.geochem", "% geochem", asIs, percent, both, always,
     [](const FigureSource& s) -> Read { return analysed(s, s.method().shareGeochem); }},
    {"share_sampling", "share_sampling", "share.sampling", "% sampling", asIs, percent, both, always,
     [](const FigureSource& s) -> Read { return analysed(s, s.method().shareSampling); }},
    {"share_analysis", "share_analysis", "share.analysis", "% analysis", asIs, percent, both, always,
     [](const FigureSource& s) -> Read { return analysed(s, s.method().shareAnalysis); }},
    {"sigma_measurement", "sigma_measurement", "measurement.sigma", "sigma measurement", asIs, ofValues, both, always,
     [](const FigureSource& s) -> Read { return valueOf(s.method().measurementSigma); }},
    {"share_measurement", "share_measurement", "measurement.share", "% measurement", asIs, percent, both, always,
     [](const FigureSource& s) -> Read { return valueOf(s.method().measurementShare); }},
    {"coverage", "coverage", "measurement.k", "k", coverageOrigin, pure, both, always,
     [](const FigureSource& s) -> Read { return valueOf(s.method().coverage); }},
    {"coverage_freedom", "coverage_freedom", "measurement.freedom", "degrees of freedom", withStudentT, pure,
     both, always, [](const FigureSource& s) -> Read { return valueOf(s.method().freedom); }},
    {"U", "U", "measurement.U", "U", coverage, ofValues, both, always,
     [](const FigureSource& s) -> Read { return valueOf(s.method().expandedUncertainty); }},
    {"U_percent", "U_percent", "measurement.U_percent", "U %", asIs, percent, both, always,
     [](const FigureSource& s) -> Read { return valueOf(s.method().relativeUncertainty); }},
    {"fit_for_purpose", "fit_for_purpose", "measurement.fit_for_purpose", "fit for purpose", asIs, yesNo, both, always,
     [](const FigureSource& s) -> Read { return valueOf(s.method().fitForPurpose); }},
    {"fit", "", "fitness.fit", "", asIs, yesNo, both, always,
     [](const FigureSource& s) -> Read { return valueOf(verdictOf(s).fit); }},
    {"improve_first", "improve_first", "fitness.improve_first", "improve first", asIs, word, both, always,
     [](const FigureSource& s) -> Read {
       const auto& level = verdictOf(s).improveFirst;
       // Nothing to improve gives a blank word and not nullopt, so the row stays in place for
       // elements that are fit.
       if (!level) return FigureValue(std::monostate{});
       return FigureValue(std::string(levelName(*level)));
     }},
    {"meets_target", "meets_target", "fitness.meets_target", "meets the target", target, yesNo, both, withTarget,
     [](const FigureSource& s) -> Read { return valueOf(verdictOf(s).meetsTarget); }},
    {"fitness_reason", "", "fitness.reason", "", asIs, word, both, always,
     [](const FigureSource& s) -> Read { return FigureValue(verdictOf(s).reason); }},
    {"clipped_geochem", "clipped_geochem", "clipped.geochem", "clipped geochem", asIs, count, robust, always,
     [](const FigureSource& s) { return clippedCount(s, &ClippedCounts::geochem); }},
    {"clipped_sampling", "clipped_sampling", "clipped.sampling", "clipped sampling", asIs, count, robust, always,
     [](const FigureSource& s) { return clippedCount(s, &ClippedCounts::sampling); }},
    {"clipped_analysis", "clipped_analysis", "clipped.analysis", "clipped analysis", asIs, count, robust, always,
     [](const FigureSource& s) { return clippedCount(s, &ClippedCounts::analysis); }},
    {"F_U_sampling", "F_U_sampling", "log.F_U.sampling", "F_U sampling", asIs, pure, both, withLogScale,
     [](const FigureSource& s) { return logFigure(s, &LogScaleFigures::factorSampling); }},
    {"F_U_analysis", "F_U_analysis", "log.F_U.analysis", "F_U analysis", asIs, pure, both, withLogScale,
     [](const FigureSource& s) { return logFigure(s, &LogScaleFigures::factorAnalysis); }},
    {"F_U_measurement", "F_U_measurement", "log.F_U.measurement", "F_U measurement", asIs, pure, both,
     withLogScale, [](const FigureSource& s) { return logFigure(s, &LogScaleFigures::factorMeasurement); }},
    {"u_rel_sampling", "u_rel_sampling", "log.u_rel_percent.sampling", "u' % sampling", asIs, percent, both,
     withLogScale, [](const FigureSource& s) { return logFigure(s, &LogScaleFigures::relativeSampling); }},
    {"u_rel_analysis", "u_rel_analysis", "log.u_rel_percent.analysis", "u' % analysis", asIs, percent, both,
     withLogScale, [](const FigureSource& s) { return logFigure(s, &LogScaleFigures::relativeAnalysis); }},
    {"u_rel_measurement", "u_rel_measurement", "log.u_rel_percent.measurement", "u' % measurement", asIs, percent, both,
     withLogScale, [](const FigureSource& s) { return logFigure(s, &LogScaleFigures::relativeMeasurement); }},
    // The mean of the values as the log scale states it: exp of the mean of
    // ln x, and the range the measurement's factor spans about it.
    {"geometric_mean", "geometric_mean", "log.geometric_mean", "geometric mean", asIs, ofValues, both, withLogScale,
     [](const FigureSource& s) -> Read {
       // Only the presence of the log-scale figures is asked here; a missing mean is left to
       // geometricMean, which gives a blank.
       if (!s.method().logScale) return std::nullopt;
       return geometricMean(s.method());
     }},
    {"geometric_range", "geometric_range", "log.geometric_range", "×/÷ F_U measurement", asIs, range, both,
     withLogScale, [](const FigureSource& s) -> Read {
       const auto& log = s.method().logScale;
       if (!log) return std::nullopt;
       const FigureValue mean = geometricMean(s.method());
       // std::get<double> throws when the variant holds std::monostate, so the mean is tested
       // before it is read. Either part missing leaves the range blank.
       if (!std::holds_alternative<double>(mean) || !log->factorMeasurement) return FigureValue(std::monostate{});
       const double g = std::get<double>(mean), f = *log->factorMeasurement;
       // The range is symmetric by ratio and not by difference: a mean of 10 and a factor of 1.25
       // give 8 to 12.5.
       return FigureValue(std::pair{g / f, g * f});
     }},
    // The confidence of the intervals: the run's; with --arithmetic single
    // the bootstrap's for the robust ones.
    {"confidence", "confidence", "", "", asIs, percent, both, always,
     [](const FigureSource& s) -> Read {
       // This follows the same choice as sigmaInterval, so that the stated confidence belongs to
       // the intervals shown for the method. With a run at 90 % and single arithmetic, the
       // classical column says 90 and the robust one the bootstrap's 95, or nothing without
       // resamples.
       if (!s.robust || !s.report.singleArithmetic) return FigureValue(s.report.confidence);
       if (!s.element.intervals) return std::nullopt;
       return FigureValue(s.element.intervals->confidence);
     }},
    {"sigma_geochem_interval", "sigma_geochem", "interval.geochem", "sigma geochem", confidences,
     range, both, always,
     [](const FigureSource& s) {
       // The two member pointers have to name the same sigma, one in each struct. The compiler
       // can't notice a mismatch, because the fields have the same type.
       return sigmaInterval(s, &SigmaIntervals::sigmaGeochem, &BootstrapIntervals::sigmaGeochem);
     }},
    {"sigma_sampling_interval", "sigma_sampling", "interval.sampling", "sigma sampling", confidences,
     range, both, always,
     [](const FigureSource& s) {
       return sigmaInterval(s, &SigmaIntervals::sigmaSampling, &BootstrapIntervals::sigmaSampling);
     }},
    {"sigma_analysis_interval", "sigma_analysis", "interval.analysis", "sigma analysis", confidences,
     range, both, always,
     [](const FigureSource& s) {
       return sigmaInterval(s, &SigmaIntervals::sigmaAnalysis, &BootstrapIntervals::sigmaAnalysis);
     }},
    // The mean squares give no interval of the total sigma; with
    // --arithmetic single the robust one is the bootstrap's.
    {"sigma_total_interval", "sigma_total", "interval.total", "sigma total", confidences, range,
     robust, always,
     [](const FigureSource& s) -> Read {
       // In double the bootstrap's total has its own row, bootstrap_sigma_total, so nothing is
       // lost here. With single arithmetic that row does not exist and this one carries the
       // interval, so the two never show it twice.
       if (!s.report.singleArithmetic) return std::nullopt;
       return bootstrapInterval(s, &BootstrapIntervals::totalSigma);
     }},
    {"sigma_measurement_interval", "sigma_measurement", "interval.measurement", "sigma measurement",
     confidences, range, both, always,
     [](const FigureSource& s) {
       // With single arithmetic the robust interval comes through bootstrapInterval, which leaves
       // this one sigma in double.
       return sigmaInterval(s, &SigmaIntervals::measurementSigma, &BootstrapIntervals::measurementSigma);
     }},
    // The bootstrap's percentile intervals of the robust sigmas, at the
    // run's confidence (in double; with --arithmetic single they are the
    // robust intervals above).
    {"bootstrap_sigma_geochem", "bootstrap_sigma_geochem", "bootstrap.geochem", "bootstrap sigma geochem",
     confidences, range, robust, withBootstrap,
     [](const FigureSource& s) { return bootstrapInterval(s, &BootstrapIntervals::sigmaGeochem); }},
    {"bootstrap_sigma_sampling", "bootstrap_sigma_sampling", "bootstrap.sampling", "bootstrap sigma sampling",
     confidences, range, robust, withBootstrap,
     [](const FigureSource& s) { return bootstrapInterval(s, &BootstrapIntervals::sigmaSampling); }},
    {"bootstrap_sigma_analysis", "bootstrap_sigma_analysis", "bootstrap.analysis", "bootstrap sigma analysis",
     confidences, range, robust, withBootstrap,
     [](const FigureSource& s) { return bootstrapInterval(s, &BootstrapIntervals::sigmaAnalysis); }},
    {"bootstrap_sigma_total", "bootstrap_sigma_total", "bootstrap.total", "bootstrap sigma total", confidences,
     range, robust, withBootstrap,
     [](const FigureSource& s) { return bootstrapInterval(s, &BootstrapIntervals::totalSigma); }},
    {"bootstrap_sigma_measurement", "bootstrap_sigma_measurement", "bootstrap.measurement",
     "bootstrap sigma measurement", confidences, range, robust, withBootstrap,
     [](const FigureSource& s) { return bootstrapInterval(s, &BootstrapIntervals::measurementSigma); }},

    // Figures that a validation data set may publish, beyond those above;
    // no output writes them.
    {"ss_geochem", "", "", "", asIs, ofValues, classical, always,
     [](const FigureSource& s) -> Read { return analysed(s, s.method().ssGeochem); }},
    {"ss_sampling", "", "", "", asIs, ofValues, classical, always,
     [](const FigureSource& s) -> Read { return analysed(s, s.method().ssSampling); }},
    {"ss_analysis", "", "", "", asIs, ofValues, classical, always,
     [](const FigureSource& s) -> Read { return analysed(s, s.method().ssAnalysis); }},
    // The relative standard deviations of the levels, 100 × sigma ÷ |mean|,
    {"rsd_geochem", "", "", "", asIs, percent, both, always,
     [](const FigureSource& s) -> Read { return relative(s.method().sigmaGeochem, s.method(), 1.0); }},
    {"rsd_sampling", "", "", "", asIs, percent, both, always,
     [](const FigureSource& s) -> Read { return relative(s.method().sigmaSampling, s.method(), 1.0); }},
    {"rsd_analysis", "", "", "", asIs, percent, both, always,
     [](const FigureSource& s) -> Read { return relative(s.method().sigmaAnalysis, s.method(), 1.0); }},
    // and the U % that one level alone would give, 100 × K × sigma ÷ |mean|.
    {"U_percent_sampling", "", "", "", asIs, percent, both, always,
     [](const FigureSource& s) -> Read {
       // The factor is the run's single K, not the method's own coverage figure, which can differ
       // when k comes from the Student t distribution. Sigma 3, mean 60 and K 2 give 10 %.
       return relative(s.method().sigmaSampling, s.method(), s.report.coverage);
     }},
    {"U_percent_analysis", "", "", "", asIs, percent, both, always,
     [](const FigureSource& s) -> Read {
       return relative(s.method().sigmaAnalysis, s.method(), s.report.coverage);
     }},
};

/// The confidence in the label of the k row and of the interval rows.
std::string percentText(double confidence) { return shortest(confidence) + " %"; }

}  // namespace

// The span refers to the constant array, so it and the pointers that figureById returns stay valid
// for the whole run, and the rows come in the order written above.
std::span<const Figure> figureTable() { return Figures; }

// Compares the whole id, case included, and also finds the rows without a label. An unknown id
// gives a null pointer, which the caller has to test for.
const Figure* figureById(std::string_view id) {
  for (const Figure& figure : Figures)
    if (figure.id == id) return &figure;
  return nullptr;
}

// Decides from the run's settings alone. Whether a method or an element has the figure is settled
// later, in figureValue and in the row's reader.
bool figureExists(const Figure& figure, const SummaryReport& report) {
  switch (figure.exists) {
    case FigureExists::always: return true;
    case FigureExists::withLogScale: return report.logScale;
    case FigureExists::withTarget: return report.targetU.has_value();
    // With single arithmetic the robust interval rows already show the bootstrap's intervals, so
    // its own rows are left out even when there were resamples.
    case FigureExists::withBootstrap: return report.resamples > 0 && !report.singleArithmetic;
  }
  // Reached only by a value outside the enumerators. The switch has no default, so that a compiler
  // can warn when a new enumerator is not handled.
  return false;
}

// The checks have to come before the reader, which does not repeat all of them. The reader of a
// bootstrap row, for example, would return an interval with single arithmetic too; only
// figureExists holds it back.
std::optional<FigureValue> figureValue(const Figure& figure, const FigureSource& source) {
  if (!figureExists(figure, source.report)) return std::nullopt;
  if (figure.methods == FigureMethods::classical && source.robust) return std::nullopt;
  if (figure.methods == FigureMethods::robust && !source.robust) return std::nullopt;
  return figure.read(source);
}

std::string figureLabel(const Figure& figure, const SummaryReport& report, const ElementReport& element) {
  // An empty result means that the figure has no label in this run, either because its row has
  // none or because the run lacks the figure.
  if (figure.label.empty() || !figureExists(figure, report)) return {};
  const std::string label(figure.label);
  switch (figure.labelRule) {
    case LabelRule::asIs: return label;
    // The degrees of freedom are labelled only when k was derived from them; with a given k the
    // label is empty.
    case LabelRule::withStudentT: return report.coverageFromFreedom ? label : std::string();
    case LabelRule::coverageOrigin:
      // Reads "k (t, 95 %)" when k comes from the distribution at the run's confidence, and "k
      // (given)" otherwise.
      return report.coverageFromFreedom ? label + " (t, " + percentText(report.confidence) + ")" : label + " (given)";
    case LabelRule::target: return report.targetU ? label + " U % ≤ " + shortest(*report.targetU) : std::string();
    case LabelRule::coverage:
      // K stands in the label only when one K holds for the whole run. From the t distribution it
      // varies by element and method, so the label stays plain and the k row gives the value.
      return report.coverageFromFreedom ? label : label + " (K = " + shortest(report.coverage) + ")";
    case confidences: {
      // True without intervals as well, which is what keeps the next statement from reading
      // through an empty optional. A run at 90 % with bootstrap intervals at 95 % gives "90 % | 95
      // % sigma geochem"; equal confidences are written once.
      const bool same = !element.intervals || report.confidence == element.intervals->confidence;
      return percentText(report.confidence) + (same ? "" : " | " + percentText(element.intervals->confidence)) + " " +
             label;
    }
  }
  return label;
}

// Whatever is neither geochem nor sampling is named analysis, so a further level would need its
// own case here. The improve_first row takes its word from this function.
const char* levelName(Level level) {
  return level == Level::geochem ? "geochem" : level == Level::sampling ? "sampling" : "analysis";
}

}  // namespace nestanova::summary
