// The analysis of one element of a data set: which analysis a balanced and
// an unbalanced element get, sites without a value, and the notes that say
// which cells were missing.
#include "summary/figures/element_analysis.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "site_entries.h"

namespace nestanova::summary {
namespace {

constexpr Cell _;

DataSet dataSet(std::vector<SiteEntry> sites, std::vector<std::string> notes = {}) {
  DataSet data;
  data.file = "lab.csv";
  data.inputFormat = "csv";
  data.samples = 2;
  data.analyses = 2;
  data.elements.push_back(ElementData{"Cu", sitesOf(sites), std::move(notes), {}});
  return data;
}

std::vector<std::string> withoutLast(std::vector<std::string> notes) {
  if (!notes.empty()) notes.pop_back();
  return notes;
}

AnalysisSettings inSingle() {
  AnalysisSettings settings;
  settings.singleArithmetic = true;
  return settings;
}

TEST(ElementAnalysis, MissingCellsAreNamed) {
  const struct {
    std::vector<SiteEntry> sites;
    const char* note;
  } cases[] = {
      {{{"A", {1, 2, 3, _}}, {"B", {4, 5, 6, 7}}, {"C", {8, _, 9, 9}}}, "missing cells: A S2A2, C S1A2"},
      {{{"A", {1, 2, 3, _}}, {"B", {4, 5, 6, _}}}, "missing cells: S2A2 of every site"},
      {{{"A", {1, _, 3, _}}, {"B", {4, _, 6, 7}}}, "missing cells: S1A2 of every site; A S2A2"},
      {{{"A", {1, _, _, _}}, {"B", {4, 5, 6, 7}}}, "missing cells: A S1A2, A S2A1, A S2A2"},
  };
  for (const auto& c : cases) {
    // In double both methods analyse the element as it is.
    const ElementReport r = analyseDataSetElement(dataSet(c.sites), 0, {});
    EXPECT_FALSE(r.balanced);
    EXPECT_EQ(r.classical.notes, std::vector<std::string>{c.note});
    EXPECT_EQ(r.robust.notes, std::vector<std::string>{c.note});
    EXPECT_TRUE(r.classical.sigmaAnalysis.has_value());
    EXPECT_TRUE(r.robust.mean && r.robust.sigmaAnalysis && r.robust.sigmaSampling);
    // In nestanova's arithmetic the robust analysis is for balanced data only.
    const ElementReport single = analyseDataSetElement(dataSet(c.sites), 0, inSingle());
    EXPECT_EQ(single.classical.notes, std::vector<std::string>{c.note});
    EXPECT_EQ(withoutLast(single.robust.notes), std::vector<std::string>{c.note});
    EXPECT_TRUE(single.classical.sigmaAnalysis.has_value());
    EXPECT_FALSE(single.robust.mean || single.robust.sigmaGeochem || single.robust.totalSigma ||
                 single.robust.measurementSigma);
  }
}

/// A header such as "site,S1A4194304" names four million cells that no row
/// fills: the note names the first few and counts the rest.
TEST(ElementAnalysis, MissingCellsNoteStaysShort) {
  DataSet data;
  data.samples = 1;
  data.analyses = 1 << 22;
  SiteEntry site{"A", std::vector<Cell>(data.cellsPerSite())};
  site.cells.back() = 5.0;
  site.cells[1] = 4.0;
  data.elements.push_back(ElementData{"Cu", sitesOf({site, site}), {}, {}});
  const ElementReport r = analyseDataSetElement(data, 0, {});
  ASSERT_FALSE(r.classical.notes.empty());
  EXPECT_EQ(r.classical.notes.front(),
            "missing cells: S1A1, S1A3, S1A4, S1A5, S1A6, S1A7, S1A8, S1A9, S1A10, S1A11, ... (the first 10 of "
            "4194302) of every site");
}

TEST(ElementAnalysis, RobustFiguresOfUnbalancedElementsInDouble) {
  AnalysisSettings bootstrap;
  bootstrap.resamples = 20;
  const SiteEntry a{"A", {1, 2, 3, _}}, b{"B", {4, 5, 6, 8}}, c{"C", {9, 9.5f, 12, 11}};
  const ElementReport unbalanced = analyseDataSetElement(dataSet({a, b, c}), 0, bootstrap);
  EXPECT_TRUE(unbalanced.robust.sigmaGeochem && unbalanced.robust.sigmaAnalysis);
  ASSERT_TRUE(unbalanced.intervals.has_value());
  EXPECT_EQ(unbalanced.intervals->resamples, 20);
  EXPECT_TRUE(unbalanced.intervals->sigmaAnalysis.has_value());
  EXPECT_TRUE(unbalanced.robust.clipped.has_value());
  EXPECT_TRUE(unbalanced.robust.intervals.sigmaAnalysis.has_value());

  AnalysisSettings single = inSingle();
  single.resamples = 20;
  const ElementReport legacy = analyseDataSetElement(dataSet({a, b, c}), 0, single);
  EXPECT_EQ(legacy.robust.notes.back(),
            "robust analysis: for balanced data only (1 of 12 cells are missing)");
  EXPECT_FALSE(legacy.intervals.has_value());
  EXPECT_FALSE(legacy.robust.clipped.has_value());

  const ElementReport balanced =
      analyseDataSetElement(dataSet({{"A", {1, 2, 3, 4}}, {"B", {4, 5, 6, 8}}}), 0, single);
  EXPECT_TRUE(balanced.balanced);
  EXPECT_TRUE(balanced.robust.sigmaAnalysis.has_value());
  EXPECT_TRUE(balanced.intervals.has_value());
  EXPECT_EQ(balanced.sites.texts(), (std::vector<std::string>{"A", "B"}));
}

// One analysis per sample and a lost sample: in double both methods give
// the geochem sigma, as for a balanced design of one analysis per sample,
// and neither has an analysis level.
TEST(ElementAnalysis, OneAnalysisPerSampleWithALostSample) {
  DataSet data = dataSet({{"A", {10, 12}}, {"B", {20, 23}}, {"C", {15, _}}, {"D", {30, 28}}, {"E", {18, 17}}});
  data.samples = 2;
  data.analyses = 1;
  const ElementReport r = analyseDataSetElement(data, 0, {});
  EXPECT_FALSE(r.balanced);
  for (const MethodSummary* m : {&r.classical, &r.robust}) {
    EXPECT_TRUE(m->sigmaGeochem.has_value());
    EXPECT_FALSE(m->sigmaAnalysis.has_value());
    EXPECT_FALSE(m->sigmaSampling.has_value());
    EXPECT_TRUE(m->meanSquares.sampling && m->meanSquares.geochem);
  }
}

/// A site without any value is left out: the element is analysed as if the
/// file had not named it, and a note says so; the reading's notes come first.
TEST(ElementAnalysis, SiteWithoutValuesIsLeftOut) {
  const std::vector<std::string> reading = {"below the detection limit: 2 values dropped (B S1A1 'ND', B S1A2 'ND')"};
  const ElementReport withEmpty = analyseDataSetElement(
      dataSet({{"A", {1, 2, 3, 4}}, {"B", {_, _, _, _}}, {"C", {4, 5, 6, 8}}, {"D", {2, 2, 5, 1}}}, reading), 0, {});
  const ElementReport without =
      analyseDataSetElement(dataSet({{"A", {1, 2, 3, 4}}, {"C", {4, 5, 6, 8}}, {"D", {2, 2, 5, 1}}}), 0, {});
  EXPECT_TRUE(withEmpty.balanced);
  EXPECT_EQ(withEmpty.sites.texts(), (std::vector<std::string>{"A", "C", "D"}));
  EXPECT_EQ(withEmpty.classical.sigmaGeochem, without.classical.sigmaGeochem);
  EXPECT_EQ(withEmpty.robust.sigmaGeochem, without.robust.sigmaGeochem);
  const std::vector<std::string> notes = {reading[0], "site B has no value and is left out"};
  EXPECT_EQ(withEmpty.classical.notes, notes);
  EXPECT_EQ(withEmpty.robust.notes, notes);

  const ElementReport none = analyseDataSetElement(dataSet({{"A", {_, _, _, _}}}), 0, {});
  EXPECT_FALSE(none.classical.mean.has_value());
  EXPECT_EQ(none.classical.notes, (std::vector<std::string>{"site A has no value and is left out", "no site has a value"}));
}

}  // namespace
}  // namespace nestanova::summary
