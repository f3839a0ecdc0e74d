// The warnings on an element: few sites, a bootstrap that degenerates, and
// classical and robust sigma values far apart.
#include "summary/figures/warnings.h"

#include "summary_support.h"

namespace nestanova::summary {
namespace {

using namespace summary_testing;

// Resamples that differ only in order count as one, so n sites have C(2n − 1, n) of them: 3 for
// two sites, 10 for three, 35 for four. Five would have 126, and the second argument, 40, caps the
// count; for 1000 sites the full number would not even fit a double.
TEST(Warnings, DistinctResamples) {
  const std::pair<int32_t, double> cases[] = {{1, 1}, {2, 3}, {3, 10}, {4, 35}, {5, 40}, {1000, 40}};
  for (const auto& [sites, count] : cases) EXPECT_EQ(distinctResamples(sites, 40), count) << sites;
}

// Sets the three sigmas and no shares, so a case built from this alone also shows that missing
// shares do not silence a warning.
MethodSummary sigmas(std::optional<float> geochem, std::optional<float> sampling, std::optional<float> analysis) {
  MethodSummary m;
  m.sigmaGeochem = geochem;
  m.sigmaSampling = sampling;
  m.sigmaAnalysis = analysis;
  return m;
}

/// The figures with `sampling` as the sampling level's percent share.
MethodSummary shares(MethodSummary m, float sampling) {
  m.shareSampling = sampling;
  return m;
}

TEST(Warnings, ElementWarnings) {
  BootstrapIntervals flat;
  flat.sigmaGeochem = std::pair{1.0f, 2.0f};
  // Only sampling has an interval of zero width. Over two sites the expected list leaves that
  // warning out, as the one on distinct resamples takes its place.
  flat.sigmaSampling = std::pair{0.5f, 0.5f};
  const MethodSummary same = sigmas(2, 1, 1);
  const struct {
    const char* name;
    int32_t sites;
    // The pairs 2 and 3, 1 and 1.5, 3 and 2 are exact in binary, so they meet the limit of 1.5
    // without rounding, and the limit itself is quiet; 3.01 / 2 = 1.505 and 1 / 0.66 = 1.515 are
    // just past it. The 1 % limit on shares is exclusive too: a robust share of 1.0 against a
    // classical 0.99 brings the warning back.
    MethodSummary classical, robust;
    // Null stands for a run without a bootstrap.
    const BootstrapIntervals* intervals;
    std::vector<std::string> warnings;
  } cases[] = {
      {"eight sites, nothing to say", 8, same, same, nullptr, {}},
      {"seven sites", 7, same, same, nullptr, {"only 7 sites: the duplicate method asks for at least 8"}},
      {"a factor of exactly 1.5 is not worth a word", 8, sigmas(2, 1, 3), sigmas(3, 1.5f, 2), nullptr, {}},
      {"just beyond 1.5, either way round",
       8,
       sigmas(2, 1, 1),
       sigmas(3.01f, 1, 0.66f),
       nullptr,
       {"sigma geochem: classical 2 and robust 3.01 differ by more than a factor of 1.5 (outliers at work)",
        "sigma analysis: classical 1 and robust 0.66 differ by more than a factor of 1.5 (outliers at work)"}},
      {"0 against a spread; 0 against 0 and empty figures are quiet",
       8,
       sigmas(0, 0, std::nullopt),
       sigmas(0, 0.2f, 1),
       nullptr,
       {"sigma sampling: classical 0 and robust 0.2 differ by more than a factor of 1.5 (outliers at work)"}},
      {"a level below 1 % of the variance by both methods is quiet", 8, shares(sigmas(1, 0, 10), 0.99f),
       shares(sigmas(1, 0.2f, 10), 0.5f), nullptr, {}},
      {"below 1 % by one method only", 8, shares(sigmas(1, 0, 10), 0.99f), shares(sigmas(1, 0.2f, 10), 1.0f),
       nullptr, {"sigma sampling: classical 0 and robust 0.2 differ by more than a factor of 1.5 (outliers at work)"}},
      {"bootstrap over two sites",
       2,
       same,
       same,
       &flat,
       {"only 2 sites: the duplicate method asks for at least 8",
        "bootstrap over 2 sites: only 3 distinct resamples, its intervals mean little"}},
      {"a zero-width interval over enough sites", 8, same, same, &flat,
       {"bootstrap interval of sigma sampling has zero width"}},
  };
  // Comparing whole lists checks the order of the warnings and that no others appear.
  for (const auto& c : cases) EXPECT_EQ(elementWarnings(c.sites, c.classical, c.robust, c.intervals), c.warnings) << c.name;
}

TEST_F(SummaryTest, WarningsInEveryFormat) {
  // twosites.dat: two sites, and a bootstrap over them has 3 distinct
  // resamples; outlier.dat: the outlier moves the spread from the analysis
  // to the sampling level of the robust analysis.
  fixture("twosites.dat");
  fixture("outlier.dat");
  const RunResult table = summary("--design 2x2x2 --format table --bootstrap 50 twosites.dat");
  ASSERT_EQ(table.status, 0) << table.err;
  // The newlines on both sides make the warning a complete line of its own.
  EXPECT_NE(table.out.find("\n  warning: bootstrap over 2 sites: only 3 distinct resamples, its intervals mean little\n"),
            std::string::npos)
      << table.out;
  const auto rows = csvRows(summary("--design 3x2x2 outlier.dat").out);
  // The warnings concern the element and compare its two methods, so each row repeats the same
  // text.
  for (const auto& row : rows) {
    EXPECT_EQ(row.at("warnings"),
              "only 3 sites: the duplicate method asks for at least 8; "
              "sigma sampling: classical 5.2 and robust 11.3 differ by more than a factor of 1.5 (outliers at work); "
              "sigma analysis: classical 12.2 and robust 2.03 differ by more than a factor of 1.5 (outliers at work)");
  }
  // Looks only for the start of the list: the warnings are an array in JSON, not one text joined
  // by semicolons as in CSV.
  EXPECT_NE(summary("--design 3x2x2 --format json outlier.dat").out.find("\"warnings\": [\"only 3 sites: "),
            std::string::npos);
}

}  // namespace
}  // namespace nestanova::summary
