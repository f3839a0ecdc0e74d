// nestanova-summary's figures (summary.cc): they agree with the
// report of nestanova on the same data, the derived figures follow from the
// sigmas, and an arithmetic failure leaves empty fields with a note. The
// tests drive the built binaries in a fresh directory.
#include "summary_support.h"

namespace {

using namespace summary_testing;

// --- agreement with the report of nestanova-----------------------------------

TEST_F(SummaryTest, AgreesWithClassicReportOnTheWorkedExamples) {
  const struct {
    const char* file;
    const char* design;
    const char* answer;
  } cases[] = {{"twosites.dat", "2x2x2", "2 2 2"}, {"outlier.dat", "3x2x2", "3 2 2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    fixture(c.file);
    const RunResult run = summary(std::string("--design ") + c.design + " " + c.file);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    expectAgreement(classicReport(c.file, 1, c.answer), run.out, 1);
  }
}

TEST_F(SummaryTest, AgreesWithClassicReportOnGeneratedElements) {
  // Five elements of 9 sites × 2 samples × 3 analyses, with one decimal like
  // laboratory data, a few gross outliers, and one element whose sampling
  // level is smaller than its analysis level.
  std::mt19937 generator(20240611);
  std::normal_distribution<double> normal;
  std::ostringstream file;
  file << std::fixed << std::setprecision(1);
  for (int e = 0; e < 5; ++e) {
    for (int i = 0; i < 9; ++i) {
      const double site = 50.0 + 10.0 * e + 8.0 * normal(generator);
      for (int j = 0; j < 2; ++j) {
        const double sample = site + (e == 3 ? 0.2 : 2.0) * normal(generator);
        for (int k = 0; k < 3; ++k) {
          double value = sample + 1.0 * normal(generator);
          if (e == 1 && i == 4 && j == 1 && k == 2) value += 60.0;
          if (e == 2 && i == 7 && j == 0) value += 25.0;
          file << value << (j == 1 && k == 2 ? "" : " ");
        }
      }
      file << "\r\n";
    }
  }
  data("survey.dat", file.str());
  // nestanova's own figures, so in its arithmetic.
  const RunResult run = summary("--design 9x2x3 --arithmetic single survey.dat");
  ASSERT_EQ(run.status, 0) << run.err;
  expectAgreement(classicReport("survey.dat", 5, "9 2 3"), run.out, 5);
}

TEST_F(SummaryTest, DerivedFiguresFollowFromTheSigmas) {
  // Worked example: the classical sigma values squared are 46, 7 and 2, so
  // T = 55 and the measurement variance 7 + 2 = 9: sigma 3, share 900 / 55 %,
  // U = 6 and U% = 100 × 6 / 18 with K = 2; with K = 3, U = 9 and U% = 50.
  fixture("twosites.dat");
  for (const auto& [coverage, u, uPercent] : {std::tuple{"", 6.0, 100.0 / 3.0}, std::tuple{"--coverage 3 ", 9.0, 50.0}}) {
    const RunResult run = summary(std::string(coverage) + "--design 2x2x2 twosites.dat");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto row = csvRows(run.out).at(0);
    EXPECT_NEAR(std::stod(row.at("sigma_measurement")), 3.0, 1e-6);
    EXPECT_NEAR(std::stod(row.at("share_measurement")), 100.0 * 9.0 / 55.0, 1e-5);
    EXPECT_NEAR(std::stod(row.at("U")), u, 1e-5);
    EXPECT_NEAR(std::stod(row.at("U_percent")), uPercent, 1e-5);
    EXPECT_EQ(row.at("fit_for_purpose"), "true");
  }
}

TEST_F(SummaryTest, FitForPurposeAtMostTwentyPercent) {
  // Site means 10, 12, 14 and equal sample means within each site: classical
  // MS geochem 16, MS sampling 0, so sigma geochem² = 4 and sigma sampling 0.
  // Analysis pairs differing by 2, 0, 2, 0, 2, 0 give MS analysis 1: the
  // measurement share is exactly 1 / 5 = 20 %, still fit for purpose. One
  // more pair differing by 2 gives MS analysis 4 / 3 and a share of 25 %.
  data("edge.dat", "9 11 10 10\r\n11 13 12 12\r\n13 15 14 14\r\n");
  data("over.dat", "9 11 9 11\r\n11 13 12 12\r\n13 15 14 14\r\n");
  const struct {
    const char* file;
    const char* share;
    const char* fit;
  } cases[] = {{"edge.dat", "20", "true"}, {"over.dat", "25", "false"}};
  for (const auto& c : cases) {
    const RunResult run = summary(std::string("--design 3x2x2 ") + c.file);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto classical = csvRows(run.out).at(0);
    EXPECT_NEAR(std::stod(classical.at("share_measurement")), std::stod(c.share), 1e-5) << c.file;
    EXPECT_EQ(classical.at("fit_for_purpose"), c.fit) << c.file;
  }
}

TEST_F(SummaryTest, ClippedCountsOfTheFinalHuberPass) {
  // Two sites: nothing is ever clipped. With the outlier 61 the two
  // residuals of its sample are clipped at the analysis level, and the
  // levels above end unclipped. The classical rows have no counts.
  const struct {
    const char* file;
    const char* design;
    const char *geochem, *sampling, *analysis;
  } cases[] = {{"twosites.dat", "2x2x2", "0", "0", "0"}, {"outlier.dat", "3x2x2", "0", "0", "2"}};
  for (const auto& c : cases) {
    fixture(c.file);
    const auto rows = csvRows(summary(std::string("--design ") + c.design + " " + c.file).out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("clipped_analysis"), "");
    EXPECT_EQ(rows[1].at("clipped_geochem"), c.geochem) << c.file;
    EXPECT_EQ(rows[1].at("clipped_sampling"), c.sampling) << c.file;
    EXPECT_EQ(rows[1].at("clipped_analysis"), c.analysis) << c.file;
  }
}

// --- arithmetic failures: empty fields with a note ---------------------------

TEST_F(SummaryTest, ArithmeticFailuresLeaveEmptyFieldsWithANote) {
  // A level without degrees of freedom leaves the same fields empty in
  // either arithmetic; nestanova's analyses meet it as a division by zero,
  // the analyses in double know it beforehand.
  const char* const sigmaColumns[] = {"sigma_geochem", "sigma_sampling", "sigma_analysis", "sigma_total",
                                      "share_geochem", "share_sampling", "share_analysis", "sigma_measurement",
                                      "share_measurement", "U", "U_percent", "fit_for_purpose"};
  const struct {
    const char* bytes;
    const char* design;
    std::vector<std::string> present;  // of sigmaColumns, in both methods; the others are empty
    const char* singleNote;            // of both methods with --arithmetic single
    const char* doubleNote;            // of both methods in double
  } cases[] = {
      {"10 12 14 16\r\n", "1x2x2", {"sigma_sampling", "sigma_analysis", "sigma_measurement", "U", "U_percent"},
       "geochem mean square: division by zero (one site)", "geochem mean square: no degrees of freedom (one site)"},
      {"10 12\r\n20 22\r\n15 19\r\n", "3x1x2", {"sigma_analysis"},
       "sampling mean square: division by zero (one sample per site)",
       "sampling mean square: no degrees of freedom (no site has two samples)"},
      {"10 12\r\n20 22\r\n15 19\r\n", "3x2x1", {"sigma_geochem"},
       "analysis mean square: division by zero (one analysis per sample)",
       "analysis mean square: no degrees of freedom (no sample has two values)"},
      // Two levels without degrees of freedom: each divides by zero, and
      // each sigma formed from either mean square is empty.
      {"10 12\r\n", "1x1x2", {"sigma_analysis"},
       "geochem mean square: division by zero (one site); sampling mean square: division by zero (one sample per site)",
       "geochem mean square: no degrees of freedom (one site); sampling mean square: no degrees of freedom (no site has "
       "two samples)"},
  };
  for (const auto& c : cases) {
    for (const bool single : {true, false}) {
      SCOPED_TRACE(std::string(c.design) + (single ? ", single" : ", double"));
      data("f.dat", c.bytes);
      const RunResult run =
          summary(std::string("--design ") + c.design + (single ? " --arithmetic single" : "") + " f.dat");
      ASSERT_EQ(run.status, 0) << run.err;
      const auto rows = csvRows(run.out);
      ASSERT_EQ(rows.size(), 2u);
      for (const auto& row : rows) {
        EXPECT_NE(row.at("mean"), "");
        for (const char* column : sigmaColumns) {
          const bool present = std::find(c.present.begin(), c.present.end(), column) != c.present.end();
          EXPECT_EQ(row.at(column).empty(), !present) << row.at("method") << " " << column;
        }
        EXPECT_EQ(row.at("notes"), single ? c.singleNote : c.doubleNote);
      }
    }
  }
}

TEST_F(SummaryTest, NoSpreadLeavesSharesEmpty) {
  // Every value 5: all sigmas 0, so each share divides by a total variance
  // of 0. The robust site means do not spread either: nestanova's geochem
  // level then divides by its zero scale, while in double the robust
  // geochem sigma is simply 0.
  data("f.dat", "5 5 5 5\r\n5 5 5 5\r\n");
  for (const bool single : {true, false}) {
    SCOPED_TRACE(single ? "single" : "double");
    const RunResult run = summary(std::string("--design 2x2x2 ") + (single ? "--arithmetic single " : "") + "f.dat");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = csvRows(run.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("mean"), "5");
    EXPECT_EQ(rows[0].at("sigma_geochem"), "0");
    EXPECT_EQ(rows[0].at("sigma_total"), "0");
    EXPECT_EQ(rows[1].at("sigma_geochem"), single ? "" : "0");
    EXPECT_EQ(rows[1].at("sigma_sampling"), "0");
    for (const auto& row : rows) {
      EXPECT_EQ(row.at("share_geochem"), "");
      EXPECT_EQ(row.at("share_measurement"), "");
      EXPECT_EQ(row.at("fit_for_purpose"), "");
      EXPECT_EQ(row.at("U"), "0");
    }
    const std::string noShares =
        "percent shares: division by zero (total variance is 0); measurement share: total variance is 0";
    EXPECT_EQ(rows[0].at("notes"), noShares);
    EXPECT_EQ(rows[1].at("notes"), single ? "geochem mean square: division by zero (the robust site means do not "
                                            "spread); percent shares: division by zero (total variance is 0)"
                                          : noShares);
  }
}

}  // namespace
