// Reading the data file by its format: the published duplicate experiments
// read as wide and as long CSV, a table giving the raw format's figures to
// the bit, the choice of the format, and a --design given with a table.
#include "summary/input/data_reader.h"

#include "summary_support.h"
#include "summary_workbook_support.h"

namespace summary_testing {
namespace {

/// The wide table `wide` (label, S1A1, S1A2, S2A1, S2A2) as one value per row.
std::string toLong(const std::string& wide) {
  std::istringstream in(wide);
  std::string line, out = "Element,Site,Sample,Analysis,Value\r\n";
  std::getline(in, line);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::vector<std::string> f = csvFields(line);
    for (size_t c = 1; c < f.size(); ++c)
      out += "X," + f[0] + "," + std::to_string((c + 1) / 2) + "," + std::to_string(2 - c % 2) + "," + f[c] + "\r\n";
  }
  return out;
}

/// The values of the wide table as a raw-data file, one line per site.
std::string toRaw(const std::string& wide) {
  std::istringstream in(wide);
  std::string line, out;
  std::getline(in, line);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::vector<std::string> f = csvFields(line);
    for (size_t c = 1; c < f.size(); ++c) out += f[c] + (c + 1 < f.size() ? " " : "\r\n");
  }
  return out;
}

/// Every field of the rows but the named ones.
std::vector<std::map<std::string, std::string>> without(std::vector<std::map<std::string, std::string>> rows,
                                                        std::initializer_list<const char*> columns) {
  for (auto& row : rows)
    for (const char* c : columns) row.erase(c);
  return rows;
}

/// The two published examples give their published classical figures, read
/// as the wide CSV they come as and as long CSV made from it; and the long
/// table gives the wide one's figures to the bit.
TEST_F(SummaryTest, PublishedExamplesAsWideAndLongCsv) {
  const struct {
    const char* file;
    const char* sites;
    std::map<std::string, std::string> published;
  } examples[] = {
      {"lettuce-nitrate.csv",
       "A B C D E F G H",
       {{"mean", "4345.5625"},
        {"sigma_geochem", "556.2804"},
        {"sigma_sampling", "518.16089"},
        {"sigma_analysis", "148.18063"},
        {"sigma_total", "774.5296"},
        {"share_geochem", "51.58"},
        {"share_sampling", "44.76"},
        {"share_analysis", "3.66"}}},
      {"porridge-vitamin-a-40g.csv",
       "B1 B2 B3 B4 B5 B6 B7 B8 B9 B10",
       {{"mean", "347.85"}, {"sigma_analysis", "28.805"}, {"sigma_sampling", "17.224"}}},
  };
  for (const auto& example : examples) {
    SCOPED_TRACE(example.file);
    fixture(example.file);
    const RunResult wide = summary(std::string("--format csv ") + example.file);
    ASSERT_EQ(wide.status, 0) << wide.err;
    EXPECT_EQ(wide.err, "");
    const auto rows = csvRows(wide.out);
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& [figure, shown] : example.published) EXPECT_TRUE(roundsTo(rows[0].at(figure), shown)) << figure;
    EXPECT_EQ(rows[0].at("input"), "csv");
    std::string sites, jsonSites = "\"sites\": [";
    std::istringstream labels(example.sites);
    for (std::string label; labels >> label;) {
      sites += (sites.empty() ? "" : "; ") + label;
      jsonSites += (jsonSites.back() == '[' ? "\"" : ", \"") + label + "\"";
    }
    jsonSites += "]";
    EXPECT_EQ(rows[1].at("sites"), sites);

    data("long.csv", toLong(readFile(dir_ / example.file)));
    const RunResult longRun = summary("long.csv");
    ASSERT_EQ(longRun.status, 0) << longRun.err;
    const auto longRows = csvRows(longRun.out);
    ASSERT_EQ(longRows.size(), 2u);
    EXPECT_EQ(longRows[0].at("name"), "X");
    EXPECT_EQ(without(longRows, {"name"}), without(rows, {"name"}));

    const RunResult json = summary(std::string("--format json ") + example.file);
    EXPECT_NE(json.out.find(jsonSites), std::string::npos) << jsonSites;
    EXPECT_NE(json.out.find("\"input\": {\"file\": \"" + std::string(example.file) + "\", \"format\": \"csv\""),
              std::string::npos);
  }
}

/// A balanced table and the same values as a raw-data file give the same
/// figures to the last bit, by both methods and with the bootstrap.
TEST_F(SummaryTest, BalancedTableGivesTheRawFormatsFigures) {
  fixture("lettuce-nitrate.csv");
  data("lettuce.dat", toRaw(readFile(dir_ / "lettuce-nitrate.csv")));
  const RunResult table = summary("--bootstrap 50 lettuce-nitrate.csv");
  const RunResult raw = summary("--bootstrap 50 --design 8x2x2 lettuce.dat");
  ASSERT_EQ(table.status, 0) << table.err;
  ASSERT_EQ(raw.status, 0) << raw.err;
  EXPECT_EQ(csvRows(raw.out)[0].at("input"), "raw");
  EXPECT_EQ(csvRows(raw.out)[0].at("sites"), "1; 2; 3; 4; 5; 6; 7; 8");
  EXPECT_EQ(without(csvRows(table.out), {"input", "sites"}), without(csvRows(raw.out), {"input", "sites"}));
}

/// The rows of a wide CSV table, each cell a number (with its text) or a text.
std::vector<std::vector<WrittenCell>> cellsOf(const std::string& csv) {
  std::vector<std::vector<WrittenCell>> rows;
  std::istringstream in(csv);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    rows.emplace_back();
    for (const std::string& f : csvFields(line)) {
      char* end = nullptr;
      const double x = std::strtod(f.c_str(), &end);
      rows.back().push_back(!f.empty() && *end == '\0' ? WrittenCell{x, f, false} : txt(f));
    }
  }
  return rows;
}

/// The same table as the one sheet "Data" of an .ods, each number shown
/// with a thousands separator (the display a reader must not take).
std::string odsOfCells(const std::vector<std::vector<WrittenCell>>& rows) {
  std::string table = "<table:table table:name=\"Data\">";
  for (size_t r = 0; r < rows.size(); ++r) {
    table += "<table:table-row>";
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const WrittenCell& cell = rows[r][c];
      if (cell.isText)
        table += "<table:table-cell office:value-type=\"string\"><text:p>" + xmlEscaped(cell.text) +
                 "</text:p></table:table-cell>";
      else
        table += "<table:table-cell office:value-type=\"float\" office:value=\"" + cell.text +
                 "\"><text:p>9,999.99</text:p></table:table-cell>";
    }
    table += "</table:table-row>";
  }
  return odsOf(table + "</table:table>");
}

/// Each workbook of a wide table, as libxlsxwriter writes it (shared or
/// inline strings) and as an .ods, gives the CSV's figures to the bit: the
/// numbers are the cells' stored values, whatever their display and
/// whatever --decimal-comma says of text; the content, not the name, shows
/// a workbook.
TEST_F(SummaryTest, WorkbooksGiveTheWideCsvsFigures) {
  fixture("lettuce-nitrate.csv");
  // The published values in thousands, so that every value has decimals.
  std::string thousands;
  for (const auto& row : cellsOf(readFile(dir_ / "lettuce-nitrate.csv"))) {
    for (size_t c = 0; c < row.size(); ++c) {
      char text[32];
      std::snprintf(text, sizeof text, "%.3f", row[c].number / 1000);
      thousands += (c == 0 ? "" : ",") + (row[c].isText ? row[c].text : std::string(text));
    }
    thousands += "\r\n";
  }
  data("thousands.csv", thousands);
  for (const char* csv : {"lettuce-nitrate.csv", "thousands.csv"}) {
    SCOPED_TRACE(csv);
    const RunResult plain = summary(std::string("--bootstrap 20 ") + csv);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const auto cells = cellsOf(readFile(dir_ / csv));
    data("shared.xlsx", libxlsxwriterWorkbook("Nitrate", cells, false));
    data("inline.dat", libxlsxwriterWorkbook("Nitrate", cells, true));
    data("data.ods", odsOfCells(cells));
    data("named.csv", readFile(dir_ / "data.ods"));
    const struct {
      const char* run;
      const char* format;
    } runs[] = {{"shared.xlsx", "xlsx"},
                {"--decimal-comma inline.dat", "xlsx"},
                {"--sheet Nitrate shared.xlsx", "xlsx"},
                {"data.ods", "ods"},
                {"--input csv named.csv", "ods"}};
    for (const auto& run : runs) {
      SCOPED_TRACE(run.run);
      const RunResult book = summary(std::string("--bootstrap 20 ") + run.run);
      ASSERT_EQ(book.status, 0) << book.err;
      EXPECT_EQ(book.err, "");
      const auto rows = csvRows(book.out);
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows[0].at("input"), run.format);
      EXPECT_EQ(without(rows, {"input"}), without(csvRows(plain.out), {"input"}));
    }
  }
}

TEST_F(SummaryTest, WorkbookSheetsAndTheirMessages) {
  fixture("lettuce-nitrate.csv");
  data("lab.xlsx", libxlsxwriterWorkbook("Nitrate", cellsOf(readFile(dir_ / "lettuce-nitrate.csv"))));
  data("lab.zip", zipOf({{"notes.txt", "hello"}}));
  // A label over two lines, then a text where a number belongs: the table
  // reader's places are the sheet's cells.
  data("bad.xlsx", libxlsxwriterWorkbook("Cu", {{txt("site"), txt("S1A1"), txt("S1A2"), txt("comment")},
                                               {txt("A\nnorth"), num(1), num(2)},
                                               {txt("B"), num(3), txt("n.a.")}}));
  const struct {
    const char* options;
    const char* message;
  } cases[] = {
      {"--sheet Cu lab.xlsx", "lab.xlsx: the workbook has no sheet 'Cu'; its sheets are 'Nitrate'\n"},
      {"--sheet Nitrate lettuce-nitrate.csv",
       "nestanova-summary: lettuce-nitrate.csv: --sheet is for workbooks (.xlsx, .ods), and this is a text file\n"},
      {"lab.zip",
       "lab.zip: a zip archive, but not a workbook: it holds neither xl/workbook.xml (.xlsx) nor content.xml (.ods)\n"},
      {"bad.xlsx", "bad.xlsx:Cu!C3: element 1, site B, S1A2: 'n.a.' is not a number\n"},
  };
  for (const auto& c : cases) {
    const RunResult run = summary(c.options);
    EXPECT_EQ(run.status, 1) << c.options;
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
  }
  data("warned.xlsx", libxlsxwriterWorkbook("Cu", {{txt("site"), txt("S1A1"), txt("S1A2"), txt("comment")},
                                                  {txt("A\nnorth"), num(1), num(2), txt("ok")},
                                                  {txt("B"), num(3), num(5)}}));
  const RunResult warned = summary("warned.xlsx");
  EXPECT_EQ(warned.status, 0) << warned.err;
  EXPECT_EQ(warned.err, "warned.xlsx:Cu!D1: the column 'comment' is neither a site label nor a cell such as S1A2, and is "
                        "not read\n");
}

TEST(SummaryInputFormat, ChosenByNameThenFirstLine) {
  using nestanova::summary::detectInputFormat;
  const struct {
    const char* file;
    const char* bytes;
    bool tableOptions;
    const char* format;
  } cases[] = {
      {"lab.csv", "10 12 14 16\r\n", false, "csv"},  // the name wins
      {"LAB.CSV", "", false, "csv"},
      {"lab.tsv", "", false, "tsv"},
      {"lab.tab", "", false, "tsv"},
      {"lab.txt", "target,S1A1\r\n", false, "csv"},
      {"lab.txt", "\xEF\xBB\xBF\r\n  \r\n\"Site\";\"Cu.S1A1\"\r\n", false, "csv"},
      {"lab.txt", "Element\tSite\tSample\tAnalysis\tValue\n", false, "tsv"},
      {"lab.txt", "Target,Result\n", true, "csv"},
      {"data.dat", "10 12 14 16\r\n", false, "raw"},
      {"data.dat", "10 12 abc 16\r\n", false, "raw"},  // the raw reader names the bad value
      {"data.dat", "site,name\r\n", false, "raw"},
      {"data.dat", "", false, "raw"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(detectInputFormat(c.file, c.bytes, c.tableOptions), c.format) << c.file << " " << c.bytes;
}

TEST_F(SummaryTest, TableAndCommandLineMustAgree) {
  data("lab.csv", "site,Cu.S1A1,Cu.S1A2,Zn.S1A1,Zn.S1A2\nA,1,2,3,4\nB,5,6,7,9\n");
  const struct {
    const char* options;
    int status;
    const char* message;
  } cases[] = {
      {"--design 2x1x3", 1, "nestanova-summary: lab.csv: the table has 1 samples x 2 analyses per site, --design 1 x 3\n"},
      {"--design 3x1x2", 1, "nestanova-summary: lab.csv: element Cu has 2 sites, --design 3\n"},
      {"--elements 3", 1, "nestanova-summary: lab.csv: --elements asks for 3 elements, but the file holds 2\n"},
      {"--names Cu,Zn,Pb", 1, "nestanova-summary: lab.csv: --names gives 3 names, but the file holds 2 elements\n"},
      {"--input raw", 2,
       "nestanova-summary: --design is required for a raw-data file; a table (--input csv or tsv) gives it by its "
       "header\nTry 'nestanova-summary --help' for more information.\n"},
      {"--input raw --design 2x1x2 --decimal-comma", 2,
       "nestanova-summary: --decimal-comma, --thousands, --missing, --below-limit, --detection-limit, "
       "--element-column, --columns and --id-pattern are for tables, not --input raw\nTry 'nestanova-summary --help' "
       "for more information.\n"},
  };
  for (const auto& c : cases) {
    const RunResult run = summary(std::string(c.options) + " lab.csv");
    EXPECT_EQ(run.status, c.status) << c.options;
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
  }
  const RunResult agreed = summary("--design 2x1x2 --elements 1 --names Copper lab.csv");
  ASSERT_EQ(agreed.status, 0) << agreed.err;
  const auto rows = csvRows(agreed.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("name"), "Copper");

  // A file that its first line shows to be raw data needs --design as well.
  data("plain.dat", "1 2\r\n");
  const RunResult raw = summary("plain.dat");
  EXPECT_EQ(raw.status, 2);
  EXPECT_EQ(raw.err, "nestanova-summary: --design is required for a raw-data file; a table (--input csv or tsv) gives "
                     "it by its header\nTry 'nestanova-summary --help' for more information.\n");

  data("lab.dat", "site,S1A1\nA,1\n");
  const RunResult guessed = summary("--design 2x1x2 lab.dat");
  EXPECT_EQ(guessed.status, 1);
  EXPECT_EQ(guessed.err, "nestanova-summary: lab.dat: the table has 1 samples x 1 analyses per site, --design 1 x 2\n");
}

}  // namespace
}  // namespace summary_testing
