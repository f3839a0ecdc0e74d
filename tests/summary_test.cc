// nestanova-summary: its figures against the classic report of nestanova on
// the same data, its messages for bad data files and bad command lines, the
// notes of arithmetic failures, the bootstrap and the three formats. Most
// tests drive the built binaries in a fresh directory.
#include "summary/bootstrap.h"
#include "summary_support.h"

namespace {

using namespace summary_testing;
using nestanova::summary::drawBelow;
using nestanova::summary::percentileInterval;
using nestanova::summary::resampleGenerator;

// --- agreement with the classic report --------------------------------------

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
  const RunResult run = summary("--design 9x2x3 survey.dat");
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

// --- elements and the end of the file ----------------------------------------

TEST_F(SummaryTest, ReadsElementsUntilTheFileEnds) {
  // Two elements; blank lines after the last one are still a clean end. With
  // --elements 1 the second element is not read at all.
  data("two.dat", "10 12 14 16\r\n20 22 24 26\r\n15 17 19 61\r\n10 12 14 16\r\n\r\n  \r\n");
  const RunResult all = summary("--design 2x2x2 --names Cu,Zn two.dat");
  ASSERT_EQ(all.status, 0) << all.err;
  const auto rows = csvRows(all.out);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[2].at("element"), "2");
  EXPECT_EQ(rows[2].at("name"), "Zn");
  EXPECT_EQ(rows[0].at("mean"), "18");
  EXPECT_EQ(rows[2].at("mean"), "20.5");  // sites 15 17 19 61 and 10 12 14 16

  const RunResult first = summary("--design 2x2x2 --elements 1 two.dat");
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(csvRows(first.out).size(), 2u);
}

// --- messages for a bad data file --------------------------------------------

TEST_F(SummaryTest, BadDataFileGivesOneMessage) {
  const struct {
    const char* bytes;
    const char* options;
    const char* message;
  } cases[] = {
      {"10 12 14 16\r\n20 22 24 26\r\n15 17 abc 61\r\n", "--design 3x2x2",
       "f.dat:3:7: element 1, site 3: 'abc' is not a number"},
      {"10 12 14 16\r\n  20 22 12abc 26\r\n", "--design 2x2x2",
       "f.dat:2:9: element 1, site 2: '12abc' is not a number"},
      // Inside an element, and inside the first element.
      {"10 12 14 16\r\n20 22 24 26\r\n1 2 3\r\n", "--design 2x2x2",
       "f.dat:4:1: element 2, site 1: end of file after 3 of 4 values"},
      {"10 12 14 16\r\n20 22\r\n", "--design 2x2x2", "f.dat:3:1: element 1, site 2: end of file after 2 of 4 values"},
      {"", "--design 2x2x2", "f.dat:1:1: element 1, site 1: end of file after 0 of 4 values"},
      // More elements asked for than the file holds.
      {"10 12 14 16\r\n20 22 24 26\r\n", "--design 2x2x2 --elements 2",
       "f.dat:3:1: element 2, site 1: end of file after 0 of 4 values"},
      // Values that the classic program would take from the element before.
      {"10,,14,16\r\n20 22 24 26\r\n", "--design 2x2x2", "f.dat:1:4: element 1, site 1: value 2 of 4 is missing"},
      {"10 12/\r\n20 22 24 26\r\n", "--design 2x2x2", "f.dat:1:6: element 1, site 1: value 3 of 4 is missing"},
      {"  3*\r\n20 22 24 26\r\n", "--design 2x2x2", "f.dat:1:3: element 1, site 1: value 1 of 4 is missing"},
      {"0*3 1\r\n20 22 24 26\r\n", "--design 2x2x2", "f.dat:1:1: element 1, site 1: '0*3' has a repeat count of 0"},
      {"1 1 1 1\r\n1 1E39 1 1\r\n", "--design 2x2x2",
       "f.dat:2:3: element 1, site 2: '1E39' is beyond the single-precision range"},
      {"1 1 1 1\r\n1E32000 1 1 1\r\n", "--design 2x2x2",
       "f.dat:2:1: element 1, site 2: '1E32000' has an exponent of 32000 or more"},
      // Lines ended by a bare line feed are one long line.
      {"10 12 14 16\n20 22 24 26\n", "--design 2x2x2",
       "f.dat:1:10: element 1, site 1: '16\\n20' is not a number (a line feed without a carriage return does not end "
       "a line)"},
  };
  for (const auto& c : cases) {
    data("f.dat", c.bytes);
    const RunResult run = summary(std::string(c.options) + " f.dat");
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.err, std::string(c.message) + "\n");
    EXPECT_EQ(run.out, "") << c.message;
  }
}

TEST_F(SummaryTest, LineTooLong) {
  data("f.dat", "1 2 3 4\r\n" + std::string(250, ' ') + "5 6 7 8\r\n");
  const RunResult run = summary("--design 2x2x2 f.dat");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "f.dat:2:254: element 1, site 2: line longer than 253 characters\n");
}

TEST_F(SummaryTest, DataFileThatCannotBeOpened) {
  fs::create_directory(dir_ / "folder");
  const struct {
    const char* file;
    const char* message;
  } cases[] = {{"missing.dat", "nestanova-summary: missing.dat: No such file or directory\n"},
               {"folder", "nestanova-summary: folder: Is a directory\n"}};
  for (const auto& c : cases) {
    const RunResult run = summary(std::string("--design 2x2x2 ") + c.file);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
  }
}

// --- arithmetic failures: empty fields with a note ---------------------------

TEST_F(SummaryTest, ArithmeticFailuresLeaveEmptyFieldsWithANote) {
  const char* const sigmaColumns[] = {"sigma_geochem", "sigma_sampling", "sigma_analysis", "sigma_total",
                                      "share_geochem", "share_sampling", "share_analysis", "sigma_measurement",
                                      "share_measurement", "U", "U_percent", "fit_for_purpose"};
  const struct {
    const char* bytes;
    const char* design;
    std::vector<std::string> present;  // of sigmaColumns, in both methods; the others are empty
    const char* classicalNotes;
    const char* robustNotes;
  } cases[] = {
      {"10 12 14 16\r\n", "1x2x2", {"sigma_sampling", "sigma_analysis", "sigma_measurement", "U", "U_percent"},
       "geochem mean square: division by zero (one site)", "geochem mean square: division by zero (one site)"},
      {"10 12\r\n20 22\r\n15 19\r\n", "3x1x2", {"sigma_analysis"},
       "sampling mean square: division by zero (one sample per site)",
       "sampling mean square: division by zero (one sample per site)"},
      {"10 12\r\n20 22\r\n15 19\r\n", "3x2x1", {"sigma_geochem"},
       "analysis mean square: division by zero (one analysis per sample)",
       "analysis mean square: division by zero (one analysis per sample)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.design);
    data("f.dat", c.bytes);
    const RunResult run = summary(std::string("--design ") + c.design + " f.dat");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = csvRows(run.out);
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
      EXPECT_NE(row.at("mean"), "");
      for (const char* column : sigmaColumns) {
        const bool present = std::find(c.present.begin(), c.present.end(), column) != c.present.end();
        EXPECT_EQ(row.at(column).empty(), !present) << row.at("method") << " " << column;
      }
    }
    EXPECT_EQ(rows[0].at("notes"), c.classicalNotes);
    EXPECT_EQ(rows[1].at("notes"), c.robustNotes);
  }
}

TEST_F(SummaryTest, NoSpreadLeavesSharesEmpty) {
  // Every value 5: all sigmas 0, so each share divides by a total variance
  // of 0; the robust site means do not spread either.
  data("f.dat", "5 5 5 5\r\n5 5 5 5\r\n");
  const RunResult run = summary("--design 2x2x2 f.dat");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = csvRows(run.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("mean"), "5");
  EXPECT_EQ(rows[0].at("sigma_geochem"), "0");
  EXPECT_EQ(rows[0].at("sigma_total"), "0");
  EXPECT_EQ(rows[1].at("sigma_geochem"), "");
  EXPECT_EQ(rows[1].at("sigma_sampling"), "0");
  for (const auto& row : rows) {
    EXPECT_EQ(row.at("share_geochem"), "");
    EXPECT_EQ(row.at("share_measurement"), "");
    EXPECT_EQ(row.at("fit_for_purpose"), "");
    EXPECT_EQ(row.at("U"), "0");
  }
  EXPECT_EQ(rows[0].at("notes"),
            "percent shares: division by zero (total variance is 0); measurement share: total variance is 0");
  EXPECT_EQ(rows[1].at("notes"),
            "geochem mean square: division by zero (the robust site means do not spread); "
            "percent shares: division by zero (total variance is 0)");
}

// --- bootstrap -----------------------------------------------------------------

TEST(SummaryBootstrap, PercentileAtNearestRanks) {
  std::vector<float> thousand;
  for (int i = 1000; i >= 1; --i) thousand.push_back(static_cast<float>(i));
  EXPECT_EQ(percentileInterval(thousand), (std::pair{25.0f, 975.0f}));
  std::vector<float> ten = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  EXPECT_EQ(percentileInterval(ten), (std::pair{1.0f, 10.0f}));
  std::vector<double> one = {0x1.8p-3};
  EXPECT_EQ(percentileInterval(one), (std::pair{0x1.8p-3, 0x1.8p-3}));
  std::vector<double> none;
  EXPECT_EQ(percentileInterval(none), std::nullopt);
}

TEST(SummaryBootstrap, DrawsCoverEveryIndexOnly) {
  std::mt19937_64 generator = resampleGenerator(1, 1, 0);
  std::vector<int> seen(7);
  for (int i = 0; i < 7000; ++i) {
    const uint32_t d = drawBelow(generator, 7);
    ASSERT_LT(d, 7u);
    ++seen[d];
  }
  for (const int count : seen) EXPECT_GT(count, 800);
  EXPECT_EQ(drawBelow(generator, 1), 0u);
}

TEST_F(SummaryTest, BootstrapIsReproducibleForASeed) {
  fixture("outlier.dat");
  const RunResult a = summary("--design 3x2x2 --bootstrap 200 --seed 42 outlier.dat");
  const RunResult b = summary("--design 3x2x2 --bootstrap 200 --seed 42 outlier.dat");
  const RunResult c = summary("--design 3x2x2 --bootstrap 200 --seed 43 outlier.dat");
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out, c.out);
  // Each resample's draws depend on its index alone: any number of threads
  // gives the same intervals.
  for (const char* threads : {"1", "3", "16"})
    EXPECT_EQ(summary(std::string("--design 3x2x2 --bootstrap 200 --seed 42 --threads ") + threads + " outlier.dat").out,
              a.out)
        << threads << " threads";
  const auto robust = csvRows(a.out).at(1);
  for (const char* figure : {"sigma_sampling", "sigma_analysis", "sigma_measurement"}) {
    const double low = std::stod(robust.at(std::string(figure) + "_low"));
    const double high = std::stod(robust.at(std::string(figure) + "_high"));
    EXPECT_LE(low, high) << figure;
  }
  EXPECT_EQ(csvRows(a.out).at(0).at("sigma_sampling_low"), "");  // no interval for the classical method
}

TEST_F(SummaryTest, BootstrapOfIdenticalSites) {
  // Every resample is the element itself: the intervals shrink to the
  // element's own robust sigmas, and every resample leaves the geochem sigma
  // empty, since the robust site means never spread.
  data("f.dat", "10 12 14 16\r\n10 12 14 16\r\n10 12 14 16\r\n");
  const RunResult run = summary("--design 3x2x2 --bootstrap 50 f.dat");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto robust = csvRows(run.out).at(1);
  for (const char* figure : {"sigma_sampling", "sigma_analysis", "sigma_measurement"}) {
    EXPECT_EQ(robust.at(std::string(figure) + "_low"), robust.at(figure)) << figure;
    EXPECT_EQ(robust.at(std::string(figure) + "_high"), robust.at(figure)) << figure;
  }
  EXPECT_EQ(robust.at("sigma_geochem_low"), "");
  EXPECT_EQ(robust.at("sigma_total_high"), "");
  EXPECT_NE(robust.at("notes").find("geochem sigma interval: 50 of 50 resamples left out"), std::string::npos)
      << robust.at("notes");
}

// --- formats -------------------------------------------------------------------

TEST_F(SummaryTest, JsonCarriesTheCsvFigures) {
  fixture("outlier.dat");
  const auto rows = csvRows(summary("--design 3x2x2 outlier.dat").out);
  const RunResult json = summary("--design 3x2x2 --format json --names 'Cu\"x' outlier.dat");
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"name\": \"Cu\\\"x\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"bootstrap\": null"), std::string::npos);
  const auto& c = rows[0];
  const auto& r = rows[1];
  for (const std::string& expected : std::vector<std::string>{
           "\"sigma\": {\"geochem\": " + c.at("sigma_geochem") + ", \"sampling\": " + c.at("sigma_sampling") +
            ", \"analysis\": " + c.at("sigma_analysis") + ", \"total\": " + c.at("sigma_total") + "}",
        "\"mean\": " + r.at("mean"), "\"clipped\": {\"geochem\": 0, \"sampling\": 0, \"analysis\": 2}",
        "\"U\": " + r.at("U"), "\"fit_for_purpose\": false"})
    EXPECT_NE(json.out.find(expected), std::string::npos) << expected;

  const RunResult csv = summary("--design 3x2x2 --names 'Cu\"x' outlier.dat");
  EXPECT_NE(csv.out.find(",\"Cu\"\"x\",classical,"), std::string::npos) << csv.out;
}

TEST_F(SummaryTest, EmptyFieldIsJsonNull) {
  data("f.dat", "10 12 14 16\r\n");
  const RunResult json = summary("--design 1x2x2 --format json f.dat");
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"sigma\": {\"geochem\": null, \"sampling\": 2.6457512"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"notes\": [\"geochem mean square: division by zero (one site)\"]"), std::string::npos);
}

TEST_F(SummaryTest, TableColumnsAreAligned) {
  fixture("outlier.dat");
  const RunResult run = summary("--design 3x2x2 --format table --bootstrap 20 --names Cu outlier.dat");
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream in(run.out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "element 1 (Cu)");
  std::vector<std::string> rows;
  while (std::getline(in, line) && !line.empty() && line.rfind("note", 0) != 0) rows.push_back(line);
  ASSERT_GT(rows.size(), 10u);
  // Right-aligned numbers: every row ends in the robust column's last place,
  // and the classical column ends in the same place on every row that has one.
  const size_t classicalEnd = rows[0].find("classical") + std::string("classical").size();
  for (const std::string& row : rows) {
    EXPECT_EQ(row.size(), rows[0].size()) << row;
    if (row.rfind("mean", 0) == 0 || row.rfind("sigma", 0) == 0) {
      EXPECT_NE(row[classicalEnd - 1], ' ') << row;
    }
  }
}

// --- command line ----------------------------------------------------------------

TEST_F(SummaryTest, HelpAndVersion) {
  const RunResult help = summary("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: nestanova-summary --design SITESxSAMPLESxANALYSES [options] DATAFILE\n", 0), 0u);
  EXPECT_EQ(help.err, "");
  const RunResult version = summary("--design 2x2 --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "nestanova-summary 1.0.0\n");
}

TEST_F(SummaryTest, CommandLineErrors) {
  const struct {
    const char* arguments;
    const char* complaint;
  } cases[] = {
      {"--frobnicate f.dat", "unknown option '--frobnicate'"},
      {"-x f.dat", "unknown option '-x'"},
      {"f.dat", "--design is required"},
      {"--design", "--design needs a value"},
      {"--design 2x2 f.dat", "--design needs SITESxSAMPLESxANALYSES, each at least 1, not '2x2'"},
      {"--design 0x2x2 f.dat", "--design needs SITESxSAMPLESxANALYSES, each at least 1, not '0x2x2'"},
      {"--design=2x-2x2 f.dat", "--design needs SITESxSAMPLESxANALYSES, each at least 1, not '2x-2x2'"},
      {"--design 2x2x2x2 f.dat", "--design needs SITESxSAMPLESxANALYSES, each at least 1, not '2x2x2x2'"},
      {"--design 2x2x2", "no data file given"},
      {"--design 2x2x2 a.dat b.dat", "only one data file may be given, not 'b.dat' as well"},
      {"--design 2x2x2 --elements 0 f.dat", "--elements needs a whole number of at least 1, not '0'"},
      {"--design 2x2x2 --format xml f.dat", "--format needs csv, json or table, not 'xml'"},
      {"--design 2x2x2 --coverage 0 f.dat", "--coverage needs a number above 0 and at most 100, not '0'"},
      {"--design 2x2x2 --names Cu,,Pb f.dat",
       "--names needs names separated by commas, none of them empty, not 'Cu,,Pb'"},
      {"--design 2x2x2 --elements 1 --names Cu,Zn f.dat", "--names gives 2 names for 1 elements"},
      {"--design 2x2x2 --bootstrap 0 f.dat", "--bootstrap needs a whole number from 1 to 1000000, not '0'"},
      {"--design 2x2x2 --seed 5 f.dat", "--seed needs --bootstrap"},
      {"--design 2x2x2 --threads 0 f.dat", "--threads needs a whole number from 1 to 1024, not '0'"},
  };
  for (const auto& c : cases) {
    const RunResult run = summary(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_EQ(run.err, std::string("nestanova-summary: ") + c.complaint +
                           "\nTry 'nestanova-summary --help' for more information.\n");
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(SummaryTest, MoreNamesThanElementsInTheFile) {
  fixture("twosites.dat");
  const RunResult run = summary("--design 2x2x2 --names Cu,Zn twosites.dat");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "nestanova-summary: twosites.dat: --names gives 2 names, but the file holds 1 elements\n");
  EXPECT_EQ(run.out, "");
}

}  // namespace
