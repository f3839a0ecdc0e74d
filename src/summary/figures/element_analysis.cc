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
std::string missingCellsNote(const DataSet& data, const Sites& all, const std::vector<uint32_t>& sites) {
  std::vector<bool> everywhere(data.cellsPerSite(), sites.size() > 1);
  for (const uint32_t i : sites) {
    const std::span<const Cell> cells = all.cells(i);
    for (size_t c = 0; c < everywhere.size(); ++c) everywhere[c] = everywhere[c] && !cells[c];
  }
  FirstFew common(10), list(10);
  for (size_t c = 0; c < everywhere.size(); ++c)
    if (everywhere[c]) common.add([&] { return nameOfCell(data, c); });
  for (const uint32_t i : sites) {
    const std::span<const Cell> cells = all.cells(i);
    for (size_t c = 0; c < everywhere.size(); ++c)
      if (!cells[c] && !everywhere[c]) list.add([&] { return printable(all.label(i)) + " " + nameOfCell(data, c); });
  }
  std::string note = "missing cells: ";
  if (!common.empty()) note += common.text() + " of every site";
  if (!common.empty() && !list.empty()) note += "; ";
  return note + list.text();
}

void addNotes(MethodSummary& m, const std::vector<std::string>& notes) {
  m.notes.insert(m.notes.begin(), notes.begin(), notes.end());
}

/// The sites of `element` that have a value (their indices), their labels
/// in `report`; a note in `notes` for each site left out. Returns the sites
/// and the number of cells missing at them.
std::pair<std::vector<uint32_t>, size_t> sitesWithValues(const ElementData& element, ElementReport& report,
                                                          std::vector<std::string>& notes) {
  std::vector<uint32_t> sites;
  sites.reserve(element.sites.size());
  report.sites = SiteLabelList(element.sites.labels());
  report.sites.reserve(element.sites.size());
  size_t missing = 0;
  for (size_t i = 0; i < element.sites.size(); ++i) {
    const std::span<const Cell> cells = element.sites.cells(i);
    size_t present = 0;
    for (const Cell& cell : cells) present += cell.has_value();
    if (present == 0) {
      notes.push_back("site " + printable(element.sites.label(i)) + " has no value and is left out");
      continue;
    }
    missing += cells.size() - present;
    sites.push_back(static_cast<uint32_t>(i));
    report.sites.push_back(element.sites.labelNumber(i));
  }
  return {sites, missing};
}

/// The values present at `sites` (indices into `all`), site by site and
/// sample by sample (a sample with no value is left out): seen where the
/// data set holds them when every site is there and no cell is missing,
/// else copied.
NestedValues presentValues(const DataSet& data, const Sites& all, const std::vector<uint32_t>& sites, size_t missing) {
  if (missing == 0 && sites.size() == all.size())
    return NestedValues::ofCells(all.allCells(), all.size(), static_cast<size_t>(data.samples),
                                 static_cast<size_t>(data.analyses));
  NestedValues values;
  values.reserve(sites.size());
  for (const uint32_t i : sites) {
    const std::span<const Cell> cells = all.cells(i);
    for (int32_t j = 0; j < data.samples; ++j) {
      bool any = false;
      for (int32_t k = 0; k < data.analyses; ++k) {
        if (const Cell cell = cells[data.cellIndex(j, k)]) {
          values.addValue(*cell);
          any = true;
        }
      }
      if (any) values.endSample();
    }
    values.endSite();
  }
  return values;
}

/// The design's sample and analysis numbers, from 1, of the value that the
/// analysis calls sample `sample` and analysis `analysis` (from 0, among
/// those present; −1 where the level has none) of a site with `cells`.
std::pair<int32_t, int32_t> designPlace(const DataSet& data, std::span<const Cell> cells, int32_t sample,
                                        int32_t analysis) {
  int32_t kept = -1;
  for (int32_t j = 0; j < data.samples; ++j) {
    int32_t present = -1, number = 0;
    for (int32_t k = 0; k < data.analyses; ++k)
      if (cells[data.cellIndex(j, k)] && ++present == analysis) number = k + 1;
    if (present < 0 || ++kept != sample) continue;
    return {j + 1, number};
  }
  return {0, 0};
}

/// The robust analysis' down-weighted values, their places in the values
/// analysed made the design's site, sample and analysis numbers, in place.
void place(std::vector<RobustDownWeighted>& marks, const DataSet& data, const Sites& all,
           const std::vector<uint32_t>& sites, size_t missing) {
  for (RobustDownWeighted& m : marks) {
    const int32_t site = m.site, sample = m.sample, analysis = m.analysis;
    m.site = site + 1;
    m.sample = m.analysis = 0;
    if (sample < 0) continue;
    if (missing == 0) {  // every cell there: the places are the design's
      m.sample = sample + 1;
      if (analysis >= 0) m.analysis = analysis + 1;
      continue;
    }
    const auto [j, k] = designPlace(data, all.cells(sites[static_cast<size_t>(site)]), sample, analysis);
    m.sample = j;
    if (analysis >= 0) m.analysis = k;
  }
}

/// Both analyses of `sites` in double, for any replication: the classical
/// analysis for unequal replication and the robust nested analysis, their
/// intervals, the values the robust one down-weighted and, when `settings`
/// asks for resamples, the bootstrap.
void analyseInDouble(const DataSet& data, const Sites& all, const std::vector<uint32_t>& sites, size_t missing,
                     const AnalysisSettings& settings, ElementReport& report) {
  const NestedValues present = presentValues(data, all, sites, missing);
  const UnbalancedAnova anova = unbalancedAnova(present);
  const MeanSquareFigures classicalMs = unbalancedMeanSquares(anova);
  const NestedLayout classicalLayout = unbalancedLayout(anova);
  report.classical = nestedSummary(static_cast<double>(anova.mean), classicalMs,
                                   componentsOfMeanSquares(classicalMs, classicalLayout), classicalLayout,
                                   settings.figures);
  report.classical.ssGeochem = static_cast<double>(anova.ssGeochem);
  report.classical.ssSampling = static_cast<double>(anova.ssSampling);
  report.classical.ssAnalysis = static_cast<double>(anova.ssAnalysis);
  report.classical.intervals = sigmaIntervals(classicalMs, classicalLayout, settings.figures.confidence);

  RobustNestedAnova robust = robustNestedAnova(present, classicalMs);
  report.robust = nestedSummary(robust.mean, robust.meanSquares, robust.variances, robustIntervalLayout(robust.layout),
                                settings.figures);
  report.robust.clipped = robust.clipped;
  report.robust.intervals = robustIntervals(robust, settings.figures.confidence);
  place(robust.downWeighted, data, all, sites, missing);
  report.downWeighted = std::move(robust.downWeighted);
  if (settings.resamples > 0)
    report.intervals = bootstrapDouble(present, settings.resamples, settings.seed, report.element,
                                       settings.spareCores, settings.figures.confidence);
}

/// In nestanova's arithmetic, the classical analysis of `sites` with
/// `missing` cells missing; the robust analysis says why it has no figures.
void analyseUnbalancedSingle(const DataSet& data, const Sites& all, const std::vector<uint32_t>& sites, size_t missing,
                             const AnalysisSettings& settings, ElementReport& report) {
  const UnbalancedAnova anova = unbalancedAnova(presentValues(data, all, sites, missing));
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
void analyseBalancedSingle(const DataSet& data, const Sites& all, const std::vector<uint32_t>& sites,
                           const AnalysisSettings& settings, ElementReport& report) {
  Design design;
  design.elements = 1;
  design.sites = static_cast<int32_t>(sites.size());
  design.samples = data.samples;
  design.analyses = data.analyses;
  auto ws = std::make_unique<Workspace>();
  ws->fitDesign(design);
  for (int32_t i = 0; i < design.sites; ++i) {
    const std::span<const Cell> cells = all.cells(sites[static_cast<size_t>(i)]);
    for (int32_t j = 0; j < design.samples; ++j)
      for (int32_t k = 0; k < design.analyses; ++k)
        // The reader gave nestanova's own single-precision value: exact as a float.
        ws->observation(i, j, k) = Real{static_cast<float>(*cells[data.cellIndex(j, k)])};
  }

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
    notes.push_back(missingCellsNote(data, element.sites, sites));
  }
  if (!settings.singleArithmetic) {
    analyseInDouble(data, element.sites, sites, missing, settings, report);
  } else if (missing > 0) {
    analyseUnbalancedSingle(data, element.sites, sites, missing, settings, report);
  } else {
    analyseBalancedSingle(data, element.sites, sites, settings, report);
  }
  addNotes(report.classical, notes);
  addNotes(report.robust, notes);
  return report;
}

}  // namespace nestanova::summary
