/*
 * Carries one summary from the data file to a filled report. The settings are copied into the
 * report first, then the data set is read and, if asked, put on a log scale, and each element goes
 * through analysis, warnings and fitness before it joins the report. A failure ends the run with a
 * message on `err` and a status other than StatusDone, and the report is then only partly filled.
 */
#include "summary/summary_run.h"

#include <algorithm>
#include <new>
#include <string>

#include "base/failure.h"
#include "summary/command.h"
#include "summary/data_message.h"
#include "summary/data_reader.h"
#include "summary/element_analysis.h"
#include "summary/fitness.h"
#include "summary/log_scale.h"
#include "summary/summary.h"
#include "summary/warnings.h"

namespace nestanova::summary {
int summariseDataFile(const SummaryOptions& options, SummaryReport& report, std::ostream& err) {
  resetFailureState(false);
  report = SummaryReport{};
  report.coverage = options.coverage;
  report.coverageFromFreedom = options.coverageFromFreedom;
  report.confidence = options.confidence;
  report.logScale = options.logScale;
  report.outliers = options.outliers;
  report.fitMax = options.fitMax;
  report.targetU = options.targetU;
  report.resamples = options.resamples;
  report.seed = options.seed;
  DataOutcome read = readDataSet(options);
  if (!read.data) {
    err << read.error << "\n";
    return read.status;
  }
  DataSet& data = *read.data;
  if (options.logScale) {
    if (const auto bad = takeLogarithms(data)) {
      err << data.file << ": element " << bad->element << ", site " << printable(bad->site) << ", sample "
          << bad->sample << ", analysis " << bad->analysis << ": --log needs values above 0, not "
          << shortest(bad->value) << "\n";
      return StatusDataFile;
    }
  }
  report.file = data.file;
  report.inputFormat = data.inputFormat;
  report.warnings = data.warnings;
  report.design.elements = static_cast<int32_t>(data.elements.size());
  report.design.samples = data.samples;
  report.design.analyses = data.analyses;
  // Elements may differ in their number of sites, so the design states the largest: elements with
  // 8 and 10 sites give 10.
  report.design.sites = 0;
  for (const ElementData& e : data.elements)
    report.design.sites = std::max(report.design.sites, static_cast<int32_t>(e.sites.size()));

  AnalysisSettings settings;
  // An empty coverage tells the analysis that no fixed factor was given; the option's number is
  // then left unused.
  settings.figures.coverage = options.coverageFromFreedom ? std::nullopt : std::optional<double>(options.coverage);
  settings.figures.confidence = options.confidence;
  settings.figures.fitMax = options.fitMax;
  settings.figures.logScale = options.logScale;
  settings.resamples = options.resamples;
  settings.seed = options.seed;
  for (size_t e = 0; e < data.elements.size(); ++e) {
    try {
      ElementReport entry = analyseDataSetElement(data, e, settings);
      entry.warnings = elementWarnings(static_cast<int32_t>(entry.sites.size()), entry.classical, entry.robust,
                                       entry.intervals ? &*entry.intervals : nullptr);
      entry.classicalFitness = judgeFitness(entry.classical, options.fitMax, options.targetU);
      entry.robustFitness = judgeFitness(entry.robust, options.fitMax, options.targetU);
      // The move empties `entry`, so warnings and fitness have to be filled in before it, and
      // later steps reach the element through `report.elements.back()`.
      report.elements.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {  // StorageShort, or the library's own
      err << ProgramName << ": not enough memory for the design " << designText(report.design) << "\n";
      return StatusDataFile;
    }
    // The charts of the html and svg formats draw the values as read.
    if (options.format == OutputFormat::html ||
        (options.format == OutputFormat::svg && static_cast<size_t>(options.chartElement) == e + 1))
      report.elements.back().values = data.elements[e].sites;
  }
  for (const std::string& warning : data.warnings) err << warning << "\n";
  // Checked after the loop, when the number of elements is known; by then the warnings are already
  // on `err`. A chartElement of 0 passes.
  if (static_cast<size_t>(options.chartElement) > report.elements.size()) {
    err << ProgramName << ": " << options.dataFile << ": --element " << options.chartElement
        << ", but the file holds " << report.elements.size() << " elements\n";
    return StatusDataFile;
  }
  return StatusDone;
}

}  // namespace nestanova::summary
