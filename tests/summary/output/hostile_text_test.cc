// Text that is not safe for an output, through every format on the built
// program: bytes that are not UTF-8, the non-characters U+FFFE and U+FFFF,
// control characters and formula prefixes, in an element name, in site
// labels and in the data file's own name. Every output is parsed by a
// parser of its format; the CSV keeps every formula out of its cells.
#include <nlohmann/json.hpp>

#include "summary_markup_support.h"
#include "output_text_checks.h"
#include "summary_support.h"

namespace {

using namespace summary_testing;

#define FFFD "\xef\xbf\xbd"

/// The element's name: a formula, a byte that is not UTF-8, a terminal's
/// clear-screen sequence and U+FFFF.
const std::string HostileName = "@SUM(1+1)\xff\x1b[2J\xef\xbf\xbf";
/// The data file's name: a bell and a clear-screen sequence.
const std::string HostileFile = "lab\x07\x1b[2J.csv";

/// A wide table of six sites whose labels hold the rest: an overlong form,
/// U+FFFE, a bell, a C0 control, a tab, a terminal title sequence, U+009B.
std::string hostileTable() {
  std::string header = "site";
  for (const char* cell : {"S1A1", "S1A2", "S2A1", "S2A2"}) header += "," + HostileName + "." + cell;
  return header + "\n"
                  "=1+1\xc0\xaf,10,11,12,13\n"
                  "-x\xef\xbf\xbe\x07,14,15,19,17\n"
                  "+cmd|\x01,12,12,13,15\n"
                  "\"\tTab\",11,12,14,15\n"
                  "@a\x1b]0;t\x07,18,13,14,12\n"
                  "\xc2\x9bq,13,16,15,40\n";
}

class HostileTextTest : public SummaryTest {
 protected:
  void SetUp() override {
    SummaryTest::SetUp();
    data(HostileFile, hostileTable());
  }
  RunResult run(const std::string& options) { return summary(options + " '" + HostileFile + "'"); }
};

TEST_F(HostileTextTest, JsonIsValidUtf8WithTheReplacementsCounted) {
  const RunResult r = run("--format json --bootstrap 20");
  ASSERT_EQ(r.status, 0) << r.err;
  // Each bad byte as often as it is written: the element's name holds one,
  // and its statement sentence names the element again.
  EXPECT_EQ(r.err, "nestanova-summary: warning: 4 bytes that are not UTF-8 are written as U+FFFD in the JSON output\n");
  nlohmann::json json;
  ASSERT_NO_THROW(json = nlohmann::json::parse(r.out)) << r.out.substr(0, 400);
  EXPECT_EQ(json["input"]["file"], HostileFile);  // controls escaped, and read back
  const nlohmann::json& element = json["elements"][0];
  EXPECT_EQ(element["name"], "@SUM(1+1)" FFFD "\x1b[2J\xef\xbf\xbf");
  EXPECT_EQ(element["sites"][0], "=1+1" FFFD FFFD);
  EXPECT_EQ(element["sites"][1], "-x\xef\xbf\xbe\x07");
  EXPECT_FALSE(element["down_weighted"].empty());
  for (const auto& value : element["down_weighted"]) EXPECT_TRUE(isUtf8(value["site"].get<std::string>()));
}

TEST_F(HostileTextTest, MarkupParsesAsXml) {
  for (const char* options : {"--format html --bootstrap 20", "--format svg --element 1"}) {
    SCOPED_TRACE(options);
    const RunResult r = run(options);
    ASSERT_EQ(r.status, 0) << r.err;
    const Markup markup(r.out);
    ASSERT_TRUE(markup.wellFormed());
    // The chart's title names the element, with every character XML forbids replaced.
    const std::vector<std::string> titles = markup.strings("//s:svg/s:title");
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.front(), "Element 1 (@SUM(1+1)" FFFD "" FFFD "[2J" FFFD "): values by site and sample");
  }
}

TEST_F(HostileTextTest, TableAndMessagesShowNoRawControl) {
  const RunResult table = run("--format table --outliers");
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(rawControl(table.out), std::string::npos) << table.out;
  EXPECT_TRUE(isUtf8(table.out));
  EXPECT_NE(table.out.find("element 1 (@SUM(1+1)\\xFF\\x1B[2J\xef\xbf\xbf)\n"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("sites: =1+1\\xC0\\xAF, -x\xef\xbf\xbe\\x07, +cmd|\\x01, \\x09Tab, @a\\x1B]0;t\\x07, "
                           "\\xC2\\x9Bq\n"),
            std::string::npos);
  EXPECT_NE(table.out.find("input: lab\\x07\\x1B[2J.csv (csv)\n"), std::string::npos);

  // A message names the file as it is, its controls escaped.
  const RunResult missing = summary("'gone\x1b[2J\x07.csv'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "nestanova-summary: gone\\x1B[2J\\x07.csv: No such file or directory\n");
}

// Every text cell that a spreadsheet would take for a formula gets a leading
// apostrophe, in the run's CSV and in validate's; numbers stay numbers.
TEST_F(HostileTextTest, CsvCellsAreNeverFormulas) {
  for (const std::string prefix : {"=", "+", "-", "@", "\t", "\r"}) {
    SCOPED_TRACE("prefix " + (prefix == "\t" ? std::string("tab") : prefix == "\r" ? std::string("CR") : prefix));
    data("p.csv", "site,S1A1,S1A2,S2A1,S2A2\n\"" + prefix + "HYPERLINK(1)\",10,11,12,13\nB,-14,15,19,17\n"
                  "C,12,12,13,15\n");
    const RunResult r = summary("--names '" + prefix + "SUM(1+1)' p.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = csvRows(r.out);
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
      EXPECT_EQ(row.at("name"), std::string("'") + prefix + "SUM(1+1)");
      EXPECT_EQ(row.at("sites"), std::string("'") + prefix + "HYPERLINK(1); B; C");
    }
    EXPECT_EQ(rows[0].at("mean").front(), '1');  // a number, as it was
  }
  // A negative figure stays a number: the mean of values below zero.
  data("negative.csv", "site,S1A1,S1A2,S2A1,S2A2\nA,-10,-11,-12,-13\nB,-14,-15,-19,-17\nC,-12,-12,-13,-15\n");
  const RunResult negative = summary("negative.csv");
  ASSERT_EQ(negative.status, 0) << negative.err;
  EXPECT_EQ(csvRows(negative.out)[0].at("mean"), "-13.583333333333334");  // -163 / 12

  // validate's CSV: a data set whose name is a formula.
  fs::create_directory(dir_ / "sets");
  for (const char* extension : {".dat", ".expected"})
    fs::copy_file(fs::path(NESTANOVA_VALIDATION_DIR) / (std::string("twosites") + extension),
                  dir_ / "sets" / (std::string("=HYPERLINK(1)") + extension));
  const RunResult validate = summary("validate --format csv sets");
  ASSERT_EQ(validate.status, 0) << validate.err;
  std::string figures, line;
  for (std::istringstream in(validate.out); std::getline(in, line);)
    if (!line.starts_with("#")) figures += line + "\n";
  const auto rows = csvRows(figures);
  ASSERT_EQ(rows.size(), 15u);
  for (const auto& row : rows) EXPECT_EQ(row.at("data_set"), "'=HYPERLINK(1)");
}

}  // namespace
