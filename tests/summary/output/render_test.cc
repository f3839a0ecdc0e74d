// nestanova-summary's formats (render.cc): JSON carries the CSV figures, an
// empty field is null, the table's columns line up and show the CSV figures
// to five digits.
#include "summary/common/number_text.h"
#include "summary/output/significant_digits.h"
#include "summary_support.h"

namespace {

using namespace summary_testing;

// --- formats -------------------------------------------------------------------

TEST_F(SummaryTest, JsonCarriesTheCsvFigures) {
  fixture("outlier.dat");
  const auto rows = csvRows(summary("--design 3x2x2 outlier.dat").out);
  // The shell's single quotes pass the double quote in Cu"x through untouched, so the name reaches
  // the program with a character that JSON and CSV must each escape in their own way.
  const RunResult json = summary("--design 3x2x2 --format json --names 'Cu\"x' outlier.dat");
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"name\": \"Cu\\\"x\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"bootstrap\": null"), std::string::npos);
  const auto& c = rows[0];
  const auto& r = rows[1];
  // Each expected fragment is pasted together from the CSV text itself, so the JSON must print the
  // same digits, not merely an equal number. The sigmas come from the first CSV row, the mean and
  // U from the second.
  for (const std::string& expected : std::vector<std::string>{
           "\"sigma\": {\"geochem\": " + c.at("sigma_geochem") + ", \"sampling\": " + c.at("sigma_sampling") +
            ", \"analysis\": " + c.at("sigma_analysis") + ", \"total\": " + c.at("sigma_total") + "}",
        "\"mean\": " + r.at("mean"), "\"clipped\": {\"geochem\": 0, \"sampling\": 0, \"analysis\": 2}",
        "\"U\": " + r.at("U"), "\"fit_for_purpose\": false"})
    EXPECT_NE(json.out.find(expected), std::string::npos) << expected;

  const RunResult csv = summary("--design 3x2x2 --names 'Cu\"x' outlier.dat");
  // CSV doubles the quote and encloses the field, where JSON puts a backslash before it. The two
  // commas in a row are an empty field.
  EXPECT_NE(csv.out.find(",\"Cu\"\"x\",,classical,"), std::string::npos) << csv.out;
}

TEST_F(SummaryTest, EmptyFieldIsJsonNull) {
  // One site with two samples of two analyses: the sample means are 11 and 15 around 13, so MSA =
  // (1 + 1 + 1 + 1) ÷ 2 = 2 and MSS = 2 × (4 + 4) ÷ 1 = 16.
  data("f.dat", "10 12 14 16\r\n");
  const RunResult json = summary("--design 1x2x2 --format json f.dat");
  ASSERT_EQ(json.status, 0) << json.err;
  // σ²s = (MSS − MSA) ÷ 2 = (16 − 2) ÷ 2 = 7.
  EXPECT_NE(json.out.find("\"sigma\": {\"geochem\": null, \"sampling\": " + nestanova::summary::shortest(std::sqrt(7.0))),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"notes\": [\"geochem mean square: no degrees of freedom (one site)\"]"),
            std::string::npos);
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
  // Only the figure rows are kept: a blank line, or one that starts with "note" or "sites:", ends
  // the block. rfind with position 0 is a prefix test.
  while (std::getline(in, line) && !line.empty() && line.rfind("note", 0) != 0 && line.rfind("sites:", 0) != 0)
    rows.push_back(line);
  // Stops here if the loop ended early, since rows[0], the heading row, sets the width for the
  // others.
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

TEST_F(SummaryTest, TableShowsTheCsvFiguresToFiveDigits) {
  fixture("outlier.dat");
  const RunResult csv = summary("--design 3x2x2 outlier.dat");
  const RunResult table = summary("--design 3x2x2 --format table outlier.dat");
  ASSERT_EQ(table.status, 0) << table.err;
  const auto rows = csvRows(csv.out);
  ASSERT_EQ(rows.size(), 2u);
  const struct {
    const char* label;
    const char* column;
    bool derived;
  } figures[] = {{"mean", "mean", false},           {"sigma sampling", "sigma_sampling", false},
                 {"% analysis", "share_analysis", false}, {"sigma measurement", "sigma_measurement", true},
                 {"U (K = 2)", "U", true},            {"U %", "U_percent", true}};
  for (const auto& f : figures) {
    SCOPED_TRACE(f.label);
    // The newline ties the label to the start of a line, and the two spaces after it keep a short
    // label from matching a longer one.
    const size_t at = table.out.find(std::string("\n") + f.label + "  ");
    ASSERT_NE(at, std::string::npos);
    // With newlines at 20 and 60 this takes 39 characters from 21, the line without either
    // newline.
    const std::string line = table.out.substr(at + 1, table.out.find('\n', at + 1) - at - 1);
    // The index picks both the CSV row and the matching one of the line's last two fields.
    for (const int method : {0, 1}) {
      const std::string& text = rows[static_cast<size_t>(method)].at(f.column);
      const std::string expected = f.derived ? nestanova::summary::forPeople(std::stod(text))
                                             : nestanova::summary::forPeople(std::stof(text));
      EXPECT_EQ(lastFields(line, 2)[static_cast<size_t>(method)], expected) << line;
    }
  }
}

}  // namespace
