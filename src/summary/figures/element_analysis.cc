#include "summary/figures/element_analysis.h"

#include <memory>
#include <utility>

#include "anova/workspace.h"
#include "summary/figures/bootstrap.h"
#include "summary/figures/confidence_intervals.h"
#include "summary/common/data_message.h"
#include "summary/figures/element_figures.h"
#include "summary/figures/nested_summary.h"
#include "summary/figures/robust_intervals.h"
#include "summary/figures/robust_nested_anova.h"
#include "summary/figures/unbalanced_anova.h"
#include "summary/input/first_few.h"

namespace nestanova::summary {
namespace {

std::string nameOfCell(const DataSet& data, size_t cell) {
  const auto a = static_cast<size_t>(data.analyses);
  return cellName(static_cast<int32_t>(cell / a), static_cast<int32_t>(cell % a));
}

/// "missing cells: B S2A1, C S1A2"; a cell missing at every site is named
/// once. Each list shows its first few cells and then how many there are,
/// so that a header naming millions of cells that no row fills makes one
/// short note; the work is one pass over the cells.
std::string missingCellsNote(const DataSet& data, const std::vector<const SiteData*>& sites) {
  std::vector<bool> everywhere(data.cellsPerSite(), sites.size() > 1);
  for (const SiteData* s : sites)
    for (size_t c = 0; c < everywhere.size(); ++c) everywhere[c] = everywhere[c] && !s->cells[c];
  FirstFew common(10), list(10);
  for (size_t c = 0; c < everywhere.size(); ++c)
    if (everywhere[c]) common.add([&] { return nameOfCell(data, c); });
  for (const SiteData* s : sites)
    for (size_t c = 0; c < everywhere.size(); ++c)
      if (!s->cells[c] && !everywhere[c]) list.add([&] { return printable(s->label) + " " + nameOfCell(data, c); });
  std::string note = "missing cells: ";
  if (!common.empty()) note += common.text() + " of every site";
  if (!common.empty() && !list.empty()) note += "; ";
  return note + list.text();
}

void addNotes(MethodSummary& m, const std::vector<std::string>& notes) {
  m.notes.insert(m.notes.begin(), notes.begin(), notes.end());
}

/// The sites of `element` that have a value, their labels in `report`; a
/// note in `notes` for each site left out. Returns the sites and the number
/// of cells missing at them.
std::pair<std::vector<const SiteData*>, size_t> sitesWithValues(const ElementData& element, ElementReport& report,
                                                                 std::vector<std::string>& notes) {
  std::vector<const SiteData*> sites;
  size_t missing = 0;
  for (const SiteData& site : element.sites) {
    size_t present = 0;
    for (const auto& cell : site.cells) present += cell.has_value();
    if (present == 0) {
      notes.push_back("site " + printable(site.label) + " has no value and is left out");
      continue;
    }
    missing += site.cells.size() - present;
    sites.push_back(&site);
    report.sites.push_back(site.label);
  }
  return {sites, missing};
}

/// The values present at `sites`, site by site and sample by sample (a
/// sample with no value is left out), and where each came from: the
/// sample and analysis numbers of the design, from 1.
struct PresentValues {
  NestedValues values;
  std::vector<std::vector<int32_t>> sampleNumbers;                 ///< per site, per sample kept
  std::vector<std::vector<std::vector<int32_t>>> analysisNumbers;  ///< per site, sample and value
};

PresentValues presentValues(const DataSet& data, const std::vector<const SiteData*>& sites) {
  PresentValues p;
  for (const SiteData* site : sites) {
    auto& samples = p.values.emplace_back();
    auto& sampleNumbers = p.sampleNumbers.emplace_back();
    auto& analysisNumbers = p.analysisNumbers.emplace_back();
    for (int32_t j = 0; j < data.samples; ++j) {
      std::vector<double> sample;
      std::vector<int32_t> numbers;
      for (int32_t k = 0; k < data.analyses; ++k) {
        if (const auto& cell = site->cells[data.cellIndex(j, k)]) {
          sample.push_back(*cell);
          numbers.push_back(k + 1);
        }
      }
      if (sample.empty()) continue;
      samples.push_back(std::move(sample));
      sampleNumbers.push_back(j + 1);
      analysisNumbers.push_back(std::move(numbers));
    }
  }
  return p;
}

/// The robust analysis' down-weighted values, placed by the design's
/// sample and analysis numbers.
std::vector<DownWeightedValue> placed(const std::vector<RobustDownWeighted>& marks, const PresentValues& p) {
  std::vector<DownWeightedValue> out;
  for (const RobustDownWeighted& m : marks) {
    const auto i = static_cast<size_t>(m.site);
    DownWeightedValue v{m.level == RobustLevel::geochem    ? Level::geochem
                        : m.level == RobustLevel::sampling ? Level::sampling
                                                           : Level::analysis,
                        m.site + 1, 0, 0, m.value, m.residual};
    if (m.sample >= 0) {
      const auto j = static_cast<size_t>(m.sample);
      v.sample = p.sampleNumbers[i][j];
      if (m.analysis >= 0) v.analysis = p.analysisNumbers[i][j][static_cast<size_t>(m.analysis)];
    }
    out.push_back(v);
  }
  return out;
}

/// Both analyses of `sites` in double, for any replication: the classical
/// analysis for unequal replication and the robust nested analysis, their
/// intervals, the values the robust one down-weighted and, when `settings`
/// asks for resamples, the bootstrap.
void analyseInDouble(const DataSet& data, const std::vector<const SiteData*>& sites,
                     const AnalysisSettings& settings, ElementReport& report) {
  const PresentValues present = presentValues(data, sites);
  const UnbalancedAnova anova = unbalancedAnova(present.values);
  const MeanSquareFigures classicalMs = unbalancedMeanSquares(anova);
  const NestedLayout classicalLayout = unbalancedLayout(anova);
  report.classical = nestedSummary(static_cast<double>(anova.mean), classicalMs,
                                   componentsOfMeanSquares(classicalMs, classicalLayout), classicalLayout,
                                   settings.figures);
  report.classical.ssGeochem = static_cast<double>(anova.ssGeochem);
  report.classical.ssSampling = static_cast<double>(anova.ssSampling);
  report.classical.ssAnalysis = static_cast<double>(anova.ssAnalysis);
  report.classical.intervals = sigmaIntervals(classicalMs, classicalLayout, settings.figures.confidence);

  const RobustNestedAnova robust = robustNestedAnova(present.values, classicalMs);
  report.robust = nestedSummary(robust.mean, robust.meanSquares, robust.variances, robustIntervalLayout(robust.layout),
                                settings.figures);
  report.robust.clipped = robust.clipped;
  report.robust.intervals = robustIntervals(robust, settings.figures.confidence);
  report.downWeighted = placed(robust.downWeighted, present);
  if (settings.resamples > 0)
    report.intervals = bootstrapDouble(present.values, settings.resamples, settings.seed, report.element,
                                       settings.spareCores, settings.figures.confidence);
}

/// In nestanova's arithmetic, the classical analysis of `sites` with
/// `missing` cells missing; the robust analysis says why it has no figures.
void analyseUnbalancedSingle(const DataSet& data, const std::vector<const SiteData*>& sites, size_t missing,
                             const AnalysisSettings& settings, ElementReport& report) {
  const UnbalancedAnova anova = unbalancedAnova(presentValues(data, sites).values);
  report.classical = unbalancedSummary(anova, settings.figures);
  report.classical.intervals =
      sigmaIntervals(report.classical.meanSquares, unbalancedLayout(anova), settings.figures.confidence);
  report.robust.notes.push_back("robust analysis: for balanced data only (" +
                                std::to_string(missing) + " of " + std::to_string(sites.size() * data.cellsPerSite()) +
                                " cells are missing)");
}

/// In nestanova's arithmetic, the classical and robust analysis of `sites`,
/// every cell present, with the bootstrap intervals when `settings` asks
/// for resamples.
void analyseBalancedSingle(const DataSet& data, const std::vector<const SiteData*>& sites,
                           const AnalysisSettings& settings, ElementReport& report) {
  Design design;
  design.elements = 1;
  design.sites = static_cast<int32_t>(sites.size());
  design.samples = data.samples;
  design.analyses = data.analyses;
  auto ws = std::make_unique<Workspace>();
  ws->fitDesign(design);
  for (int32_t i = 0; i < design.sites; ++i)
    for (int32_t j = 0; j < design.samples; ++j)
      for (int32_t k = 0; k < design.analyses; ++k)
        // The reader gave nestanova's own single-precision value: exact as a float.
        ws->observation(i, j, k) = Real{static_cast<float>(*sites[static_cast<size_t>(i)]->cells[data.cellIndex(j, k)])};

  FailureRecorder recorder;
  ElementFigures figures = analyseElement(design, *ws, recorder, settings.figures, true);
  report.classical = std::move(figures.classical);
  report.robust = std::move(figures.robust);
  report.downWeighted = std::move(figures.downWeighted);
  report.classical.intervals =
      sigmaIntervals(report.classical.meanSquares, balancedLayout(design), settings.figures.confidence);
  if (settings.resamples > 0)
    report.intervals = bootstrapSingle(design, *ws, settings.resamples, settings.seed, report.element,
                                       settings.spareCores, BootstrapConfidence);
}

}  // namespace

ElementReport analyseDataSetElement(const DataSet& data, size_t index, const AnalysisSettings& settings) {
  const ElementData& element = data.elements[index];
  ElementReport report;
  report.element = static_cast<int32_t>(index + 1);
  report.name = element.name;
  report.unit = element.unit;

  std::vector<std::string> notes = element.notes;
  const auto [sites, missing] = sitesWithValues(element, report, notes);
  if (sites.empty()) {
    notes.push_back("no site has a value");
    report.balanced = false;
    report.classical.notes = report.robust.notes = notes;
    return report;
  }
  if (missing > 0) {
    report.balanced = false;
    notes.push_back(missingCellsNote(data, sites));
  }
  if (!settings.singleArithmetic) {
    analyseInDouble(data, sites, settings, report);
  } else if (missing > 0) {
    analyseUnbalancedSingle(data, sites, missing, settings, report);
  } else {
    analyseBalancedSingle(data, sites, settings, report);
  }
  addNotes(report.classical, notes);
  addNotes(report.robust, notes);
  return report;
}

}  // namespace nestanova::summary
