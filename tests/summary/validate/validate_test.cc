// nestanova-summary validate, on the built binary: the bundled data sets
// pass and the certificate lists every one of their figures; a wrong
// expected figure fails and is named; a data set added as two files is run
// without any change to the program; the four forms of the certificate; the
// command line and the data sets that cannot be run.
#include "summary/common/number_text.h"
#include "summary_support.h"

namespace {

using namespace summary_testing;

/// A small data set of two sites whose figures are worked out by hand:
/// sample means 1, 3, 5, 7, site means 2 and 6, grand mean 4; sums of
/// squares 4 × 8 = 32, 2 × 4 = 8 and 0; mean squares 32, 4, 0; variances
/// (32 − 4) / 4 = 7, (4 − 0) / 2 = 2 and 0, total 9.
const char* const HandData = "1 1 3 3\r\n5 5 7 7\r\n";
const char* const HandExpected =
    "title: Worked by hand\n"
    "source: the test's own arithmetic\n"
    "design: 2x2x2\n"
    "classical mean 4.0\n"
    "classical ss_geochem 32\n"
    "classical ss_sampling 8.000\n"
    "classical ss_analysis 0\n"
    "classical sigma_geochem 2.6458\n"     // √7
    "classical sigma_sampling 1.41421\n"   // √2
    "classical sigma_analysis 0.000\n"
    "classical sigma_total 3.0000\n"
    "classical share_geochem 77.78\n"      // 700 / 9
    "classical share_sampling 22.22\n"
    "classical share_analysis 0.00\n"
    "classical rsd_geochem 66.14\n"        // 100 × √7 / 4
    "classical U_percent_sampling 70.71\n"  // 100 × 2 × √2 / 4
    "classical U_percent 70.71\n";         // the analysis adds nothing

class ValidateTest : public SummaryTest {
 protected:
  /// The figure lines of an expected-figures text: "ELEMENT METHOD FIGURE PUBLISHED".
  static std::vector<std::string> figureKeys(const std::string& text) {
    std::vector<std::string> keys;
    std::istringstream in(text);
    std::string line;
    int element = 1;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string method, figure, published;
      words >> method >> figure >> published;
      if (method == "element:") element = std::stoi(figure);
      if (method == "classical" || method == "robust")
        keys.push_back(std::to_string(element) + " " + method + " " + figure + " " + published);
    }
    return keys;
  }

  /// The figure rows of a CSV certificate, without its "# " lines.
  static std::vector<std::map<std::string, std::string>> certificateRows(const std::string& csv) {
    std::istringstream in(csv);
    std::string line, table;
    while (std::getline(in, line)) {
      if (!line.starts_with("# ")) table += line + "\n";
    }
    return csvRows(table);
  }

  void copyBundled() {
    for (const auto& entry : fs::directory_iterator(NESTANOVA_VALIDATION_DIR))
      fs::copy_file(entry.path(), dir_ / entry.path().filename());
  }
};

TEST_F(ValidateTest, BundledDataSetsPassAndTheCertificateListsEveryFigure) {
  const RunResult run = summary("validate --format csv");
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  EXPECT_EQ(run.err, "");
  const auto rows = certificateRows(run.out);
  size_t figures = 0, sets = 0;
  for (const auto& entry : fs::directory_iterator(NESTANOVA_VALIDATION_DIR)) {
    if (entry.path().extension() != ".expected") continue;
    ++sets;
    const std::string name = entry.path().stem().string();
    const std::string text = readFile(entry.path());
    for (const std::string& key : figureKeys(text)) {
      ++figures;
      const auto found = std::find_if(rows.begin(), rows.end(), [&](const auto& row) {
        const std::string element = row.at("element").substr(0, row.at("element").find(' '));
        return row.at("data_set") == name &&
               element + " " + row.at("method") + " " + row.at("figure") + " " + row.at("published") == key;
      });
      ASSERT_NE(found, rows.end()) << name << ": " << key;
      EXPECT_EQ(found->at("result"), "pass") << name << ": " << key;
    }
    // Every figure compared at fewer digits than published gives its reason.
    for (const auto& row : rows) {
      if (row.at("data_set") == name && row.at("compared_at").ends_with("digits")) {
        EXPECT_NE(row.at("reason"), "") << name << " " << row.at("figure");
      }
    }
  }
  EXPECT_GE(sets, 3u);
  EXPECT_EQ(rows.size(), figures);
  EXPECT_NE(run.out.find("# summary: " + std::to_string(sets) + " data sets, " + std::to_string(figures) +
                         " figures: " + std::to_string(figures) + " passed"),
            std::string::npos)
      << run.out;
}

TEST_F(ValidateTest, AWrongExpectedFigureFailsAndIsNamed) {
  copyBundled();
  std::string text = readFile(dir_ / "twosites.expected");
  const std::string right = "classical sigma_sampling 2.646\n";
  ASSERT_NE(text.find(right), std::string::npos);
  text.replace(text.find(right), right.size(), "classical sigma_sampling 2.647\n");
  writeFile(dir_ / "twosites.expected", text);

  const RunResult run = summary("validate --format csv .");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("1 failed: FAIL"), std::string::npos) << run.err;
  std::vector<std::string> failed;
  for (const auto& row : certificateRows(run.out)) {
    if (row.at("result") != "pass")
      failed.push_back(row.at("data_set") + " " + row.at("method") + " " + row.at("figure") + " " +
                       row.at("published") + " " + row.at("ours_rounded") + " " + row.at("result"));
  }
  EXPECT_EQ(failed, std::vector<std::string>{"twosites classical sigma_sampling 2.647 2.646 fail"});
}

TEST_F(ValidateTest, AnAddedDataSetIsRunWithoutAChange) {
  // The same data as a raw-data file and as a table; the table's extra
  // column is not read, and the reader's warning reaches the certificate.
  copyBundled();
  data("hand.dat", HandData);
  data("hand.expected", HandExpected);
  data("handtable.csv", "site,S1A1,S1A2,S2A1,S2A2,note\nA,1,1,3,3,x\nB,5,5,7,7,y\n");
  data("handtable.expected", HandExpected);
  const RunResult run = summary("validate --format csv .");
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  for (const char* name : {"hand", "handtable"}) {
    size_t figures = 0;
    for (const auto& row : certificateRows(run.out)) {
      if (row.at("data_set") != name) continue;
      ++figures;
      EXPECT_EQ(row.at("result"), "pass") << name << " " << row.at("figure") << " " << row.at("ours");
    }
    EXPECT_EQ(figures, figureKeys(HandExpected).size()) << name;
  }
  EXPECT_NE(run.out.find("# handtable warning: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("'note' is neither a site label nor a cell"), std::string::npos);
}

TEST_F(ValidateTest, EveryFormNamesTheRunEachFigureAndTheSummary) {
  data("hand.dat", HandData);
  data("hand.expected", HandExpected);
  const std::string summaryText = "1 data set, 14 figures: 14 passed, 0 failed: PASS";
  for (const char* format : {"table", "csv", "json", "html"}) {
    SCOPED_TRACE(format);
    const RunResult run = summary(std::string("validate --format ") + format + " .");
    ASSERT_EQ(run.status, 0) << run.err;
    // Ours with every digit: √2 and 100 × √7 ÷ 4 in double.
    for (const std::string& fact : {std::string("nestanova-summary 1.0.0"), std::string("-ffp-contract=off"),
                                    std::string("Worked by hand"), std::string("the test's own arithmetic"),
                                    std::string("hand.dat"), std::string("U_percent"), std::string("70.71"),
                                    nestanova::summary::shortest(std::sqrt(2.0)),
                                    nestanova::summary::shortest(100.0 * std::sqrt(7.0) / 4.0)})
      EXPECT_NE(run.out.find(fact), std::string::npos) << fact;
    EXPECT_NE(run.out.find(summaryText), std::string::npos);
    // The date of the run, in UTC.
    const std::time_t now = std::time(nullptr);
    char year[8];
    std::strftime(year, sizeof year, "%Y-", std::gmtime(&now));
    EXPECT_NE(run.out.find(year), std::string::npos);
  }
  const std::string html = summary("validate --format html .").out;
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
  EXPECT_NE(html.find("<style>"), std::string::npos);
  for (const char* outside : {"<script", "src=", "href=", "http"}) EXPECT_EQ(html.find(outside), std::string::npos) << outside;
}

TEST_F(ValidateTest, AKnownDifferenceIsListedWithItsReason) {
  // √7 = 2.6457513...: 2.64577 agrees with it at five digits (2.6458), 2.64565
  // does not (2.6457).
  data("hand.dat", HandData);
  data("hand.expected", std::string(HandExpected) +
                            "classical sigma_geochem 2.64577 agrees to 5 digits: a stated reason\n"
                            "classical sigma_geochem 2.64565 agrees to 5 digits: digits that do not agree\n");
  const RunResult run = summary("validate --format csv .");
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> stated;
  for (const auto& row : certificateRows(run.out)) {
    if (row.at("compared_at") == "5 digits")
      stated.push_back(row.at("published") + " " + row.at("ours_rounded") + " " + row.at("result") + " " +
                       row.at("reason") + " | " + row.at("problem"));
  }
  EXPECT_EQ(stated, (std::vector<std::string>{
                        "2.64577 2.6458 pass a stated reason | ",
                        "2.64565 2.6458 fail digits that do not agree | the published figure at 5 digits is 2.6457"}));
  EXPECT_NE(run.out.find("# summary: 1 data set, 16 figures: 15 passed (1 at a stated number of digits), 1 failed: FAIL"),
            std::string::npos)
      << run.out;
  EXPECT_NE(summary("validate .").out.find("agrees to 5 digits: a stated reason\n"), std::string::npos);
}

TEST_F(ValidateTest, DataSetsThatCannotBeRunFail) {
  const struct {
    const char* name;
    std::string expected;
    const char* data;
    const char* message;
  } cases[] = {
      {"nodata", HandExpected, nullptr, "cannot be run: no data file nodata.csv or nodata.dat"},
      {"nodesign", "title: t\nsource: s\nclassical mean 4\n", HandData,
       "cannot be run: nodesign.expected: a raw-data file needs a design: line"},
      {"badline", "title: t\nsource: s\nclassical mean four\n", HandData,
       "cannot be run: badline.expected:3: mean: 'four' is not a decimal number"},
      {"baddata", HandExpected, "1 1 3 3\r\n5 x 7 7\r\n", "cannot be run: ./baddata.dat:2:3: element 1, site 2: 'x' is not a number"},
      {"short", std::string(HandExpected) + "element: 2\nclassical mean 1\n", HandData,
       "no figure: the data file holds 1 element, not element 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    data(std::string(c.name) + ".expected", c.expected);
    if (c.data) data(std::string(c.name) + ".dat", c.data);
    const RunResult run = summary("validate .");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("FAIL\n"), std::string::npos);
  }
}

TEST_F(ValidateTest, CommandLine) {
  const struct {
    std::string arguments;
    int status;
    const char* err;
  } cases[] = {
      {"validate --format pdf", 2, "nestanova-summary: validate: --format needs table, csv, json or html, not 'pdf'\n"},
      {"validate --format", 2, "nestanova-summary: validate: --format needs a value\n"},
      {"validate none/such", 2, "nestanova-summary: validate: 'none/such' is not a folder\n"},
      {"validate . ..", 2, "nestanova-summary: validate: only one folder may be given, not '..' as well\n"},
      {"validate --frobnicate", 2, "nestanova-summary: validate: unknown option '--frobnicate'\n"},
      {"validate empty", 1, "nestanova-summary: validate: no data sets: FAIL\n"},
  };
  fs::create_directories(dir_ / "empty");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const RunResult run = summary(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
  }
  const RunResult help = summary("validate --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: nestanova-summary validate [--format FORMAT] [DIR]\n"));
}

}  // namespace
