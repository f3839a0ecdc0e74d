// The statement of an element for people: the sentence to paste, word for
// word as README documents it; one verdict whose two checks cannot
// contradict it; and the down-weighted values a reader is shown.
#include "summary/output/statement.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "summary_support.h"

namespace {

using namespace nestanova::summary;
using namespace summary_testing;

// The sentence as the built program writes it into JSON and the table, on
// the small fixtures: a target missed, k from t, the log scale, an element
// with a missing cell (robust in double, classical alone under single), a
// measurement not fit.
TEST_F(SummaryTest, TheStatementSentenceWordForWord) {
  fixture("twosites.dat");
  fs::copy_file(fs::path(NESTANOVA_EXAMPLES) / "lab-export.csv", dir_ / "lab.csv");
  const struct {
    const char* options;
    size_t element;
    const char* sentence;
  } cases[] = {
      {"--design 2x2x2 --names Cu --target-u 35 twosites.dat", 0,
       "Cu: the measurement uncertainty (sampling and analysis) is U′ = 37.8 % (k = 2), of which sampling "
       "contributes 78 % of the variance; robust ANOVA of 2 duplicated sites; fit for purpose (measurement variance "
       "16.4 % of the total, limit 20 %); misses the target U′ of 35 %; improve sampling first (77.8 % of the "
       "measurement variance)."},
      {"--design 2x2x2 --coverage t twosites.dat", 0,
       "element 1: the measurement uncertainty (sampling and analysis) is U′ = 89.4 % (k = 4.73, Student t for "
       "ν = 1.82 at 95 %), of which sampling contributes 78 % of the variance; robust ANOVA of 2 duplicated sites; "
       "fit for purpose (measurement variance 16.4 % of the total, limit 20 %)."},
      {"--design 2x2x2 --log twosites.dat", 0,
       "element 1: the measurement uncertainty (sampling and analysis) is U′ = 43.6 % (k = 2), a factor F_U = 1.54 "
       "either way, of which sampling contributes 77 % of the variance; robust ANOVA of 2 duplicated sites; fit for "
       "purpose (measurement variance 19.1 % of the total, limit 20 %)."},
      {"--decimal-comma --below-limit half lab.csv", 0,
       "Cu: the measurement uncertainty (sampling and analysis) is U′ = 10.8 % (k = 2), of which sampling "
       "contributes 83 % of the variance; robust ANOVA for unequal replication of 6 duplicated sites; fit for "
       "purpose (measurement variance 5.68 % of the total, limit 20 %)."},
      {"--decimal-comma --below-limit half --arithmetic single lab.csv", 0,
       "Cu: the measurement uncertainty (sampling and analysis) is U′ = 9.29 % (k = 2), of which sampling "
       "contributes 79 % of the variance; classical ANOVA for unequal replication of 6 duplicated sites; fit for "
       "purpose (measurement variance 5.48 % of the total, limit 20 %)."},
      {"--design 2x2x2 --fit-max 10 twosites.dat", 0,
       "element 1: the measurement uncertainty (sampling and analysis) is U′ = 37.8 % (k = 2), of which sampling "
       "contributes 78 % of the variance; robust ANOVA of 2 duplicated sites; not fit for purpose (measurement "
       "variance 16.4 % of the total, limit 10 %); improve sampling first (77.8 % of the measurement variance)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const RunResult json = summary(std::string("--format json ") + c.options);
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out)["elements"][c.element]["statement"], c.sentence);
    const RunResult table = summary(std::string("--format table ") + c.options);
    EXPECT_NE(table.out.find(std::string("\nstatement: ") + c.sentence + "\n"), std::string::npos) << table.out;
  }
}

/// An element whose robust method is judged by `fit` and `meets`.
ElementReport judged(std::optional<bool> fit, std::optional<bool> meets) {
  ElementReport element;
  element.element = 1;
  element.robust.measurementShare = 12.0;
  element.robust.relativeUncertainty = 31.0;
  element.robustFitness.fit = fit;
  element.robustFitness.meetsTarget = meets;
  return element;
}

TEST(ElementVerdict, OneOutcomeThatFollowsFromItsChecks) {
  SummaryReport withTarget;
  withTarget.targetU = 30.0;
  SummaryReport noTarget;
  const struct {
    const SummaryReport* report;
    std::optional<bool> fit, meets;
    const char* outcome;
    size_t checks;
  } cases[] = {
      {&withTarget, true, true, "passes every check", 2},
      {&withTarget, true, false, "fails: target", 2},  // fit, yet the target missed: never a plain "fit"
      {&withTarget, false, true, "fails: fitness", 2},
      {&withTarget, false, false, "fails: fitness, target", 2},
      {&withTarget, true, std::nullopt, "not judged", 2},
      {&noTarget, true, std::nullopt, "passes every check", 1},
      {&noTarget, false, std::nullopt, "fails: fitness", 1},
      {&noTarget, std::nullopt, std::nullopt, "not judged", 1},
  };
  for (const auto& c : cases) {
    const ElementVerdict v = elementVerdict(*c.report, judged(c.fit, c.meets));
    SCOPED_TRACE(v.text());
    EXPECT_EQ(v.outcome, c.outcome);
    ASSERT_EQ(v.checks.size(), c.checks);
    EXPECT_EQ(v.checks[0].name, "fitness for purpose");
    EXPECT_EQ(v.checks[0].passed, c.fit);
    if (c.checks == 2) {
      EXPECT_EQ(v.checks[1].passed, c.meets);
    }
    // The text names each check with its own word, and the outcome first.
    EXPECT_EQ(v.text().rfind(c.outcome, 0), 0u);
  }
  // The classical figures speak only where the robust were not judged.
  ElementReport classical = judged(std::nullopt, std::nullopt);
  classical.classicalFitness.fit = false;
  EXPECT_FALSE(elementVerdict(noTarget, classical).robust);
  EXPECT_EQ(elementVerdict(noTarget, classical).outcome, "fails: fitness");
}

TEST(ListedDownWeighted, BeyondTheBoundLargestFirstAndTheRestCounted) {
  ElementReport element;
  element.downWeighted = {{Level::analysis, 1, 1, 1, 1.0f, 1.4},  {Level::analysis, 2, 1, 2, 2.0f, -8.4},
                          {Level::sampling, 3, 2, 0, 3.0f, 2.5},  {Level::geochem, 4, 0, 0, 4.0f, -2.0},
                          {Level::analysis, 5, 1, 1, 5.0f, NAN},   {Level::analysis, 6, 2, 1, 6.0f, 8.4}};
  SummaryReport report;
  const struct {
    double beyond;
    std::vector<size_t> listed;
  } cases[] = {
      {2.0, {4, 1, 5, 2}},        // no scale (NaN) first, then |-8.4| and 8.4 in their order, then 2.5; -2.0 is not beyond 2
      {0.0, {4, 1, 5, 2, 3, 0}},  // 0 lists every one
      {10.0, {4}},
      {1000.0, {4}},
  };
  for (const auto& c : cases) {
    report.outliersBeyond = c.beyond;
    const ListedValues shown = listedDownWeighted(report, element);
    EXPECT_EQ(shown.listed, c.listed) << c.beyond;
    EXPECT_EQ(shown.rest, element.downWeighted.size() - c.listed.size()) << c.beyond;
  }
  // In the data's units: as they are, or exp of ln x on the log scale.
  EXPECT_EQ(inDataUnits(report, 277.3f), static_cast<double>(277.3f));
  report.logScale = true;
  EXPECT_NEAR(inDataUnits(report, std::log(277.3f)), 277.3, 1e-4);
}

// The table lists the same values as the HTML, by the same rule; JSON keeps
// every one.
TEST_F(SummaryTest, TheTableListsTheDownWeightedValuesBeyondTheBound) {
  fs::copy_file(fs::path(NESTANOVA_EXAMPLES) / "survey.dat", dir_ / "survey.dat");
  const std::string options = "--design 12x2x2 --names Cu,Zn,Pb survey.dat";
  const nlohmann::json json = nlohmann::json::parse(summary("--format json " + options).out);
  const size_t all = json["elements"][1]["down_weighted"].size();
  const RunResult table = summary("--format table --outliers " + options);
  const std::string zn = table.out.substr(table.out.find("element 2 (Zn)"));
  const std::string block = zn.substr(0, zn.find("\n\n"));
  // Largest first: the slip and its fellow analysis (their residuals equal
  // but for rounding, so in either order), then the sample means of site 8.
  const size_t slip = block.find("down-weighted, analysis: site 8, sample 2, analysis 2: ");
  const size_t fellow = block.find("down-weighted, analysis: site 8, sample 2, analysis 1: ");
  const size_t means = block.find("down-weighted, sampling: site 8, sample ");
  ASSERT_NE(slip, std::string::npos) << block;
  ASSERT_NE(fellow, std::string::npos) << block;
  EXPECT_EQ(block.find("down-weighted, "), std::min(slip, fellow));
  EXPECT_LT(std::max(slip, fellow), means);
  EXPECT_NE(block.find(", residual 14.911 robust sigmas\n", slip), std::string::npos);
  size_t listed = 0;
  for (size_t at = block.find("down-weighted, "); at != std::string::npos; at = block.find("down-weighted, ", at + 1))
    ++listed;
  EXPECT_NE(block.find("down-weighted: " + std::to_string(all - listed) + " more within 2 robust sigmas"),
            std::string::npos);

  const RunResult everyOne = summary("--format table --outliers --outliers-beyond 0 " + options);
  const std::string zn0 = everyOne.out.substr(everyOne.out.find("element 2 (Zn)"));
  const std::string block0 = zn0.substr(0, zn0.find("\n\n"));
  size_t listed0 = 0;
  for (size_t at = block0.find("down-weighted, "); at != std::string::npos; at = block0.find("down-weighted, ", at + 1))
    ++listed0;
  EXPECT_EQ(listed0, all);
  EXPECT_EQ(block0.find(" more within "), std::string::npos);

  // On the log scale: the value in the data's units, ln x beside it.
  const RunResult log = summary("--format table --outliers --log " + options);
  EXPECT_NE(log.out.find("site 8, sample 2, analysis 2: 277.30 (ln 5.6250"), std::string::npos) << log.out;

  const RunResult bad = summary("--outliers-beyond -1 " + options);
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--outliers-beyond needs a number of robust sigmas from 0 to 1000, not '-1'"),
            std::string::npos)
      << bad.err;
}

}  // namespace
