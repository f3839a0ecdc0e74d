// Fitness for purpose: the largest measurement share, the target U% and the
// level to improve first.
#include "summary/figures/fitness.h"

#include "summary_support.h"

namespace nestanova::summary {
namespace {

using namespace summary_testing;

// Only these four figures are set and the rest keep their defaults, so the improvement shares in
// the expected reasons come from the two sigmas alone. They are squared first: sigmas 2 and 1 give
// variances 4 and 1, so sampling holds 4 / 5 = 80 %.
MethodSummary measured(double share, std::optional<double> uPercent, float sampling, float analysis) {
  MethodSummary m;
  m.measurementShare = share;
  m.relativeUncertainty = uPercent;
  m.sigmaSampling = sampling;
  m.sigmaAnalysis = analysis;
  return m;
}

TEST(Fitness, Verdicts) {
  const struct {
    const char* name;
    MethodSummary figures;
    double fitMax;
    std::optional<double> target;
    // Empty means not judged, which is different from false: fit is empty without a measurement
    // share, meets without a target or without a U% to hold against it.
    std::optional<bool> fit, meets;
    // Set only where fit or meets is false; a passed or unjudged case names no level.
    std::optional<Level> improve;
    // Compared word for word, so the rounding counts too: 16.36 is shown as 16.4, but 20.01 keeps
    // its digits, since a plain 20 would read oddly beside "above 20 %".
    const char* reason;
  } cases[] = {
      {"well inside", measured(16.36, 33, 2, 1), 20, std::nullopt, true, std::nullopt, std::nullopt,
       "fit: measurement 16.4 % of the total variance, at most 20 %"},
      {"exactly at the limit is fit", measured(20, 33, 2, 1), 20, std::nullopt, true, std::nullopt, std::nullopt,
       "fit: measurement 20 % of the total variance, at most 20 %"},
      // Sampling variance 4 of 5: improve sampling.
      {"above the limit", measured(20.01, 33, 2, 1), 20, std::nullopt, false, std::nullopt, Level::sampling,
       "not fit: measurement 20.01 % of the total variance, above 20 %; improve sampling first (80 % of the "
       "measurement variance)"},
      {"fit but the target missed: analysis 9 of 10", measured(10, 30, 1, 3), 20, 25.0, true, false, Level::analysis,
       "fit: measurement 10 % of the total variance, at most 20 %; U 30 % misses the target 25 %; improve analysis "
       "first (90 % of the measurement variance)"},
      {"target met", measured(10, 25, 1, 3), 20, 25.0, true, true, std::nullopt,
       "fit: measurement 10 % of the total variance, at most 20 %; U 25 % meets the target 25 %"},
      {"a stricter limit", measured(16.36, 33, 2, 1), 10, std::nullopt, false, std::nullopt, Level::sampling,
       "not fit: measurement 16.4 % of the total variance, above 10 %; improve sampling first (80 % of the "
       "measurement variance)"},
      {"no U% to compare", measured(10, std::nullopt, 1, 3), 20, 25.0, true, std::nullopt, std::nullopt,
       "fit: measurement 10 % of the total variance, at most 20 %; no U% to compare with the target"},
      {"no share", MethodSummary{}, 20, 25.0, std::nullopt, std::nullopt, std::nullopt,
       "not judged: no measurement share"},
  };
  for (const auto& c : cases) {
    const FitnessVerdict v = judgeFitness(c.figures, c.fitMax, c.target);
    EXPECT_EQ(v.fit, c.fit) << c.name;
    EXPECT_EQ(v.meetsTarget, c.meets) << c.name;
    EXPECT_EQ(v.improveFirst, c.improve) << c.name;
    EXPECT_EQ(v.reason, c.reason) << c.name;
  }
}

TEST_F(SummaryTest, FitnessOptionsAndTheTableVerdict) {
  // twosites.dat: measurement share 900 / 55 = 16.4 %, U% 33.3 (classical)
  // and 37.8 (robust); sampling variance 7 of 9.
  fixture("twosites.dat");
  // The limits are chosen to split the checks: 15 lies below the share of 16.4 %, and 35 lies
  // between the classical U% of 33.3 and the robust 37.8, so row 0 meets the target and row 1
  // misses it.
  const auto rows = csvRows(summary("--design 2x2x2 --fit-max 15 --target-u 35 twosites.dat").out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("fit_for_purpose"), "false");
  EXPECT_EQ(rows[0].at("meets_target"), "true");
  // The target is met here, so the failed fitness check alone is enough to name a level.
  EXPECT_EQ(rows[0].at("improve_first"), "sampling");
  EXPECT_EQ(rows[1].at("meets_target"), "false");
  // Without --target-u the column itself is absent, not merely blank.
  EXPECT_EQ(csvRows(summary("--design 2x2x2 twosites.dat").out)[0].count("meets_target"), 0u);

  // With no --fit-max the limit of 20 % applies, so 16.4 % now passes and only the target fails.
  const RunResult table = summary("--design 2x2x2 --format table --names Cu --target-u 35 twosites.dat");
  // The verdict is the first line after the table's last blank line; the 2 steps over both
  // newlines.
  const std::string last = table.out.substr(table.out.rfind("\n\n") + 2);
  // One verdict, the two checks named: fit for purpose and yet failing the
  // target is "fails: target", never a "fit" beside a missed target.
  EXPECT_EQ(last.substr(0, last.find('\n')),
            "element 1 (Cu), robust: fails: target (fitness for purpose: passed, measurement variance 16.4 % of the "
            "total, limit 20 %; target: failed, U′ 37.8 %, target 35 %); improve sampling first (77.8 % of the "
            "measurement variance)");
}

}  // namespace
}  // namespace nestanova::summary
