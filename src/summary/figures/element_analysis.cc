#include "summary/figures/element_analysis.h"

#include <memory>
#include <utility>

#include "anova/workspace.h"
#include "summary/figures/bootstrap.h"
#include "summary/figures/confidence_intervals.h"
#include "summary/common/data_message.h"
#include "summary/figures/element_figures.h"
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

/// The values present at `sites`, site by site and sample by sample; a
/// sample with no value is left out.
NestedValues presentValues(const DataSet& data, const std::vector<const SiteData*>& sites) {
  NestedValues values;
  for (const SiteData* site : sites) {
    auto& samples = values.emplace_back();
    for (int32_t j = 0; j < data.samples; ++j) {
      std::vector<float> sample;
      for (int32_t k = 0; k < data.analyses; ++k)
        if (const auto& cell = site->cells[data.cellIndex(j, k)]) sample.push_back(static_cast<float>(*cell));
      if (!sample.empty()) samples.push_back(std::move(sample));
    }
  }
  return values;
}

/// The classical analysis of `sites` with `missing` cells missing; the
/// robust analysis says why it has no figures.
void analyseUnbalanced(const DataSet& data, const std::vector<const SiteData*>& sites, size_t missing,
                       const AnalysisSettings& settings, ElementReport& report) {
  const UnbalancedAnova anova = unbalancedAnova(presentValues(data, sites));
  report.classical = unbalancedSummary(anova, settings.figures);
  report.classical.intervals =
      classicalIntervals(report.classical.meanSquares, unbalancedLayout(anova), settings.figures.confidence);
  report.robust.notes.push_back("robust analysis: for balanced data only (" + std::to_string(missing) + " of " +
                                std::to_string(sites.size() * data.cellsPerSite()) + " cells are missing)");
}

/// The classical and robust analysis of `sites`, every cell present, with
/// the bootstrap intervals when `settings` asks for resamples.
void analyseBalanced(const DataSet& data, const std::vector<const SiteData*>& sites,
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
        ws->observation(i, j, k) = Real(static_cast<float>(*sites[static_cast<size_t>(i)]->cells[data.cellIndex(j, k)]));

  FailureRecorder recorder;
  ElementFigures figures = analyseElement(design, *ws, recorder, settings.figures, true);
  report.classical = std::move(figures.classical);
  report.robust = std::move(figures.robust);
  report.downWeighted = std::move(figures.downWeighted);
  report.classical.intervals =
      classicalIntervals(report.classical.meanSquares, balancedLayout(design), settings.figures.confidence);
  if (settings.resamples > 0) {
    auto scratch = std::make_unique<Workspace>();
    scratch->fitDesign(design);
    report.intervals = bootstrapRobustSigmas(design, *ws, *scratch, recorder, settings.resamples, settings.seed,
                                             report.element, settings.threads);
  }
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
    analyseUnbalanced(data, sites, missing, settings, report);
  } else {
    analyseBalanced(data, sites, settings, report);
  }
  addNotes(report.classical, notes);
  addNotes(report.robust, notes);
  return report;
}

}  // namespace nestanova::summary
