// Everything nestanova-summary says about the elements of one data file:
// each element's figures by both methods and what is derived from them
// (bootstrap intervals, down-weighted values, warnings, fitness), and the
// settings of the run that the outputs state. The run fills it; every
// output and the validation read it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "anova/design.h"
#include "summary/input/data_set.h"
#include "summary/model/method_figures.h"

namespace nestanova::summary {

/// Percentile intervals of the robust sigma values from resampling the sites.
struct BootstrapIntervals {
  int32_t resamples = 0;
  double confidence = 95.0;  ///< percent: the run's, or with --arithmetic single always BootstrapConfidence
  Interval<double> sigmaGeochem, sigmaSampling, sigmaAnalysis, totalSigma;
  Interval<double> measurementSigma;
  std::vector<std::string> notes;
};

/// The confidence, in percent, of the bootstrap's percentile intervals with
/// --arithmetic single, as nestanova-summary always gave them before it had
/// other arithmetic.
inline constexpr double BootstrapConfidence = 95.0;

/// Fitness for purpose of one method's measurement.
struct FitnessVerdict {
  std::optional<bool> fit;            ///< empty without a measurement share
  std::optional<bool> meetsTarget;    ///< with a target and a U% only
  std::optional<Level> improveFirst;  ///< sampling or analysis, when not fit or the target is missed
  std::string reason;                 ///< one sentence: the verdict and why
};

/// Everything nestanova-summary says about one element.
struct ElementReport {
  int32_t element = 0;  ///< 1-based
  std::string name;     ///< empty when neither the file nor --names gave one
  std::string unit;     ///< the table's unit of the element, else --unit's; may be empty
  SiteLabelList sites;  ///< the labels of the sites analysed, in file order
  bool balanced = true;            ///< false: some cell is missing (analysed for unequal replication; robust empty with --arithmetic single)
  MethodSummary classical, robust;
  std::optional<BootstrapIntervals> intervals;  ///< with --bootstrap only
  std::vector<DownWeightedValue> downWeighted;  ///< geochem, sampling, analysis
  std::vector<std::string> warnings;
  FitnessVerdict classicalFitness, robustFitness;
  /// The values of every site of the file as the analysis took them (with
  /// --log their logarithms), for the charts (html and svg formats only).
  Sites values;
};

/// The whole output of a run.
struct SummaryReport {
  Design design;  ///< sites: the most sites of any element
  std::string file;
  std::string inputFormat;            ///< "csv", "tsv" or "raw"
  std::vector<std::string> warnings;  ///< of the reading, FILE:LINE:COLUMN first
  double coverage = 2.0;
  bool coverageFromFreedom = false;  ///< k from the Student t distribution, per element and method
  double confidence = 95.0;          ///< percent
  bool logScale = false;
  bool outliers = false;             ///< the table lists the down-weighted values
  double outliersBeyond = 2.0;       ///< the table and the HTML list those beyond this many robust sigmas; 0: all
  double fitMax = 20.0;
  std::optional<double> targetU;
  int32_t resamples = 0;  ///< 0: no bootstrap
  uint64_t seed = 1;
  /// --arithmetic single: the figures are nestanova's single-precision
  /// values and are written as such; otherwise every analysis ran in double.
  bool singleArithmetic = false;
  std::vector<ElementReport> elements;
  // What the HTML report's header says of the run.
  std::string unit;                    ///< of the values, from --unit; may be empty
  std::vector<std::string> arguments;  ///< the command line after the program name
  std::string date;                    ///< "2026-12-22 06:40 UTC"
};

/// The arithmetic of the run as the outputs state it: "double" or "single".
inline const char* arithmeticName(const SummaryReport& report) { return report.singleArithmetic ? "single" : "double"; }

/// The label of site `site` (1-based) of the sites an element's analysis
/// used; its number when there is no such site.
std::string siteLabel(const ElementReport& element, int32_t site);

/// The notes of one method of `element`: why its figures are empty, and for
/// the robust method also those of its bootstrap.
std::vector<std::string> methodNotes(const ElementReport& element, bool robust);

}  // namespace nestanova::summary
