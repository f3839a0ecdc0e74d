#include "summary/run/summary_run.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/failure.h"
#include "summary/figures/bootstrap.h"
#include "summary/common/number_text.h"
#include "summary/common/option_values.h"
#include "summary/common/program.h"
#include "summary/common/data_message.h"
#include "summary/input/data_reader.h"
#include "summary/figures/element_analysis.h"
#include "summary/figures/fitness.h"
#include "summary/figures/log_scale.h"
#include "summary/figures/element_figures.h"
#include "summary/figures/warnings.h"

namespace nestanova::summary {
namespace {

/// The report of an element, or the exception its analysis ended in.
struct Analysed {
  std::optional<ElementReport> report;
  std::exception_ptr failure;
};

/// Every element of `data` analysed, on up to `threads` threads (this one
/// included), each taking the next element not yet taken; the results in
/// element order. Each element's analysis depends on that element alone,
/// so the results are the same for any number of threads. Each thread
/// holds a core while it analyses elements and gives it back once none is
/// left to start; the bootstraps take the cores no thread holds for helper
/// threads of their own (with one element, every core but its own at once).
std::vector<Analysed> analyseElements(const DataSet& data, AnalysisSettings settings, int32_t threads) {
  const size_t count = data.elements.size();
  std::vector<Analysed> results(count);
  const auto workers = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(threads), std::max<size_t>(count, 1)));
  SpareCores spare(threads - workers);
  settings.spareCores = &spare;
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (;;) {
      const size_t e = next.fetch_add(1, std::memory_order_relaxed);
      if (e >= count) break;
      try {
        results[e].report = analyseDataSetElement(data, e, settings);
      } catch (...) {
        results[e].failure = std::current_exception();
      }
    }
    spare.giveBack();
  };
  std::vector<std::jthread> helpers;
  for (int32_t t = 1; t < workers; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {  // no thread to be had: its core is spare
      spare.giveBack();
    }
  }
  work();
  helpers.clear();  // joined before the results leave
  return results;
}

/// A fresh report that records the settings of `options`.
SummaryReport reportOfSettings(const SummaryOptions& options) {
  SummaryReport report;
  report.coverage = options.coverage;
  report.coverageFromFreedom = options.coverageFromFreedom;
  report.confidence = options.confidence;
  report.logScale = options.logScale;
  report.outliers = options.outliers;
  report.outliersBeyond = options.outliersBeyond;
  report.fitMax = options.fitMax;
  report.targetU = options.targetU;
  report.resamples = options.resamples;
  report.seed = options.seed;
  report.singleArithmetic = options.singleArithmetic;
  return report;
}

/// The logarithms of every value of `data`, in nestanova's arithmetic with
/// `single`; false, with the message on `err`, when a value is not above 0.
bool logarithmsTaken(DataSet& data, bool single, std::ostream& err) {
  if (const auto bad = takeLogarithms(data, single)) {
    err << data.file << ": element " << bad->element << ", site " << printable(bad->site) << ", sample "
        << bad->sample << ", analysis " << bad->analysis << ": --log needs values above 0, not "
        << shortest(bad->value, single) << "\n";
    return false;
  }
  return true;
}

/// The file, its format, warnings and design as `data` has them, in `report`;
/// the sites of the design are those of the element with the most.
void recordDataSet(const DataSet& data, SummaryReport& report) {
  report.file = data.file;
  report.inputFormat = data.inputFormat;
  report.warnings = data.warnings;
  report.design.elements = static_cast<int32_t>(data.elements.size());
  report.design.samples = data.samples;
  report.design.analyses = data.analyses;
  report.design.sites = 0;
  for (const ElementData& e : data.elements)
    report.design.sites = std::max(report.design.sites, static_cast<int32_t>(e.sites.size()));
}

/// What the analysis of each element needs of `options`.
AnalysisSettings analysisSettings(const SummaryOptions& options) {
  AnalysisSettings settings;
  settings.figures.coverage = options.coverageFromFreedom ? std::nullopt : std::optional<double>(options.coverage);
  settings.figures.confidence = options.confidence;
  settings.figures.fitMax = options.fitMax;
  settings.figures.logScale = options.logScale;
  settings.resamples = options.resamples;
  settings.seed = options.seed;
  settings.singleArithmetic = options.singleArithmetic;
  return settings;
}

/// The analysed elements of `data` in `report`, each with its warnings and
/// fitness, and with the values its chart draws where the format has one;
/// false, with the message on `err`, when memory runs short.
bool recordElements(const SummaryOptions& options, const DataSet& data, std::vector<Analysed>& analysed,
                    SummaryReport& report, std::ostream& err) {
  for (size_t e = 0; e < analysed.size(); ++e) {
    Analysed& a = analysed[e];
    try {
      if (a.failure) std::rethrow_exception(a.failure);
      ElementReport entry = std::move(*a.report);
      entry.warnings = elementWarnings(static_cast<int32_t>(entry.sites.size()), entry.classical, entry.robust,
                                       entry.intervals ? &*entry.intervals : nullptr);
      entry.classicalFitness = judgeFitness(entry.classical, options.fitMax, options.targetU);
      entry.robustFitness = judgeFitness(entry.robust, options.fitMax, options.targetU);
      report.elements.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {  // StorageShort, or the library's own
      err << ProgramName << ": not enough memory for the design " << designText(report.design) << "\n";
      return false;
    }
    // The charts of the html and svg formats draw the values the analysis
    // worked on: as read, or their logarithms with --log.
    if (options.format == OutputFormat::html ||
        (options.format == OutputFormat::svg && static_cast<size_t>(options.chartElement) == e + 1))
      report.elements.back().values = data.elements[e].sites;
  }
  return true;
}

}  // namespace

int32_t chartElementNumber(const SummaryOptions& options, const std::vector<std::string>& names) {
  if (options.chartElementName.empty()) return options.chartElement;
  const auto lower = [](std::string text) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
  };
  for (size_t e = 0; e < names.size(); ++e)
    if (lower(names[e]) == lower(options.chartElementName)) return static_cast<int32_t>(e + 1);
  return 0;
}

ExitStatus summariseDataFile(const SummaryOptions& given, SummaryReport& report, std::ostream& err) {
  resetFailureState(false);
  report = reportOfSettings(given);
  DataOutcome read = readDataSet(given);
  if (!read.data) {
    err << read.error << "\n";
    return read.status;
  }
  DataSet& data = *read.data;
  // --element by name: the element of that name in this file.
  SummaryOptions options = given;
  if (!given.chartElementName.empty()) {
    std::vector<std::string> names;
    for (const ElementData& e : data.elements) names.push_back(e.name);
    options.chartElement = chartElementNumber(given, names);
    if (options.chartElement == 0) {
      std::string known;
      for (size_t e = 0; e < names.size(); ++e)
        known += (e ? ", " : "") + (names[e].empty() ? std::to_string(e + 1) : printable(names[e]));
      err << ProgramName << ": " << given.dataFile << ": --element " << printable(given.chartElementName)
          << ", but the file has no element of that name (its elements: " << known << ")\n";
      return ExitStatus::dataFile;
    }
  }
  if (options.logScale && !logarithmsTaken(data, options.singleArithmetic, err)) return ExitStatus::dataFile;
  recordDataSet(data, report);
  std::vector<Analysed> analysed = analyseElements(data, analysisSettings(options), threadsFor(options.threads));
  if (!recordElements(options, data, analysed, report, err)) return ExitStatus::dataFile;
  for (const std::string& warning : data.warnings) err << warning << "\n";
  if (static_cast<size_t>(options.chartElement) > report.elements.size()) {
    err << ProgramName << ": " << options.dataFile << ": --element " << options.chartElement
        << ", but the file holds " << report.elements.size() << " elements\n";
    return ExitStatus::dataFile;
  }
  return ExitStatus::done;
}

}  // namespace nestanova::summary
