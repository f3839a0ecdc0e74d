// The exports that labs have, run through the built program: each form of
// the same values gives the figures of the plain wide table, to the last
// digit; only the units and the notes about the reading differ.
#include <string>
#include <vector>

#include "summary_support.h"

namespace summary_testing {
namespace {

/// One value of the survey: element, site, sample, analysis (from 1).
struct Value {
  const char* element;
  const char* site;
  int sample, analysis;
  const char* text;  ///< as the plain table writes it; empty: missing
};

/// Two elements, four sites, 2 × 2: Cu in the thousands with one value
/// missing, Zn balanced.
const std::vector<Value>& survey() {
  // Built once, on the first call, in the order element, site, sample, analysis. The tests index
  // it by that order: the value of element e, site s and cell c is at 16 * e + 4 * s + c, so an
  // added site or replicate changes those factors everywhere.
  static const std::vector<Value> values = [] {
    // A row is a site, in the order of `sites`; its columns are S1A1, S1A2, S2A1, S2A2. The empty
    // text is East's first analysis of the second sample.
    const char* cu[4][4] = {{"3457.5", "3512", "3390.25", "3601"},
                            {"2980", "3105.75", "", "3050"},
                            {"3204", "3150", "3299.5", "3280"},
                            {"4011", "3950.5", "4120", "4075.25"}};
    const char* zn[4][4] = {{"81.5", "79", "88.25", "86"},
                            {"64", "66.75", "70", "71.5"},
                            {"92", "90.5", "85", "87"},
                            {"77.25", "78", "80.5", "83"}};
    const char* sites[4] = {"North", "East", "South", "West"};
    std::vector<Value> v;
    // The pairs hold pointers to the local tables, which are used only inside this lambda; what
    // the values keep are pointers to string literals, which outlive it. Column c = 2 becomes
    // sample 2, analysis 1.
    for (const auto& [name, table] : {std::pair{"Cu", cu}, std::pair{"Zn", zn}})
      for (int s = 0; s < 4; ++s)
        for (int c = 0; c < 4; ++c) v.push_back({name, sites[s], c / 2 + 1, c % 2 + 1, table[s][c]});
    return v;
  }();
  return values;
}

/// `text` written with the decimal `comma` and `group` between thousands:
/// ("3457.5", ',', ".") -> "3.457,5".
std::string written(const std::string& text, char decimal, const std::string& group) {
  if (text.empty()) return text;
  // A text without a point gives npos, which the minimum turns into the text's length: all of it
  // is then the whole part.
  const size_t point = std::min(text.find('.'), text.size());
  std::string whole = text.substr(0, point), out;
  for (size_t i = 0; i < whole.size(); ++i) {
    // A separator goes before a digit when the digits left, itself included, are a multiple of
    // three: in "3457" that is the 4, with three left. The test of i keeps one from leading a
    // number such as "601".
    if (i > 0 && (whole.size() - i) % 3 == 0) out += group;
    out += whole[i];
  }
  // A whole number gets no decimal mark: "3512" with points between thousands is "3.512", not
  // "3.512,".
  if (point < text.size()) out += decimal + text.substr(point + 1);
  return out;
}

/// The wide table, one row per site: "site,Cu.S1A1,...,Zn.S2A2".
std::string wideTable(char delimiter, char decimal, const std::string& group, const std::string& quote,
                      const std::string& missing, const std::string& unitsRow = "") {
  std::string out = "site";
  for (const char* e : {"Cu", "Zn"})
    for (const char* c : {"S1A1", "S1A2", "S2A1", "S2A2"}) out += delimiter + std::string(e) + "." + c;
  // `unitsRow` brings its own line end, so that the empty default adds no blank line under the
  // header.
  out += "\n" + unitsRow;
  for (size_t s = 0; s < 4; ++s) {
    out += survey()[4 * s].site;
    for (size_t e = 0; e < 2; ++e)
      for (size_t c = 0; c < 4; ++c) {
        // For example Zn, South, S2A1 is 16 + 4 * 2 + 2 = 26, the text "85".
        const std::string text = survey()[16 * e + 4 * s + c].text;
        // A missing value is written bare, without quotes, as `missing` gives it. The quotes
        // around a number keep a thousands comma from splitting the cell where the delimiter is a
        // comma too.
        out += delimiter + (text.empty() ? missing : quote + written(text, decimal, group) + quote);
      }
    out += "\n";
  }
  return out;
}

class ExportForms : public SummaryTest {
 protected:
  /// The figures of a run's CSV: every column but the unit, the notes and the input.
  std::vector<std::map<std::string, std::string>> figures(const std::string& arguments) {
    const RunResult run = summary(arguments);
    EXPECT_EQ(run.status, 0) << arguments << "\n" << run.err;
    auto rows = csvRows(run.out);
    // These columns may differ between forms of the same values: the file's name, its units and
    // the notes on how it was read. All others are compared as text, hence to the last digit.
    for (auto& row : rows) row.erase("unit"), row.erase("notes"), row.erase("input");
    return rows;
  }
};

TEST_F(ExportForms, EachFormGivesThePlainWideTablesFigures) {
  data("plain.csv", wideTable(',', '.', "", "", ""));
  const auto expected = figures("plain.csv");
  ASSERT_EQ(expected.size(), 4u);
  // Comparing the forms with each other would not show a misreading common to all, so the
  // reference itself is checked: each Cu value lies between 2980 and 4120.
  ASSERT_GT(std::stod(expected[0].at("mean")), 3000) << "Cu is read in the thousands";

  std::string longLabels = "Analyte,Location,Dup,Rep,Result,UOM\n";
  std::string longById = "Sample ID;Analyte;Result\n";
  std::string longByElement = "site,sample,analysis,Cu,Zn,Comment\n";
  for (const Value& v : survey()) {
    // Words and letters instead of numbers, so that the reader has to number the replicates from
    // their labels.
    const std::string dup = v.sample == 1 ? "Orig" : "Dup", rep = v.analysis == 1 ? "a" : "b";
    // The first character of an empty text is its terminating zero, so the missing value is
    // written "n/a" here; the form with IDs leaves its result empty, as "East-D2-A1;Cu;".
    longLabels += std::string(v.element) + "," + v.site + "," + dup + "," + rep + "," +
                  (*v.text ? v.text : "n/a") + ",mg/kg\n";
    longById += std::string(v.site) + "-D" + std::to_string(v.sample) + "-A" + std::to_string(v.analysis) + ";" +
                v.element + ";" + written(v.text, ',', "") + "\n";
  }
  // The first 16 values are Cu's, and the one 16 further on is the same site, sample and analysis
  // of Zn. Only the row of i = 3 has a comment, a text that must not be taken for a value of a
  // third element.
  for (size_t i = 0; i < 16; ++i) {
    const Value& cu = survey()[i];
    longByElement += std::string(cu.site) + "," + std::to_string(cu.sample) + "," + std::to_string(cu.analysis) + "," +
                     cu.text + "," + survey()[16 + i].text + (i == 3 ? ",redone\n" : ",\n");
  }
  std::string byElementRow = "Element,Site,S1A1,S1A2,S2A1,S2A2\n";
  for (size_t e = 0; e < 2; ++e)
    for (size_t s = 0; s < 4; ++s) {
      byElementRow += std::string(survey()[16 * e].element) + "," + survey()[4 * s].site;
      for (size_t c = 0; c < 4; ++c) byElementRow += std::string(",") + survey()[16 * e + 4 * s + c].text;
      byElementRow += "\n";
    }

  const struct {
    const char* form;
    std::string file, bytes, options;
  } forms[] = {
      {"a spreadsheet's semicolon export: its sep= line, CR LF and decimal commas", "excel.txt",
       "sep=;\r\n" + wideTable(';', ',', "", "", ""), "--decimal-comma"},
      {"thousands separated by quoted commas", "thousands.csv", wideTable(',', '.', ",", "\"", ""), "--thousands ,"},
      {"thousands separated by points, decimal commas", "points.csv", wideTable(';', ',', ".", "", ""),
       "--thousands ."},
      {"thousands separated by no-break spaces", "spaces.csv", wideTable(',', '.', "\xC2\xA0", "", ""),
       "--thousands space"},
      {"a units row under the header", "units.csv",
       wideTable(',', '.', "", "", "", "Units,mg/kg,mg/kg,mg/kg,mg/kg,mg/kg,mg/kg,mg/kg,mg/kg\n"), ""},
      {"missing values written NA", "na.csv", wideTable(',', '.', "", "", "NA"), ""},
      {"one row per element and site, its element column named as labs do", "rows.csv", byElementRow, ""},
      {"long, the names labs use, labels for the replicates, a unit column", "long.csv", longLabels, ""},
      {"long, site, sample and analysis in one ID, decimal commas", "ids.csv", longById,
       "--decimal-comma --id-pattern '{site}-D{sample}-A{analysis}'"},
      {"long, one value column per element", "elements.csv", longByElement, ""},
  };
  // A failed form does not stop the loop; the trace names the form in the message.
  for (const auto& f : forms) {
    SCOPED_TRACE(f.form);
    data(f.file, f.bytes);
    EXPECT_EQ(figures(f.options + " " + f.file), expected);
  }
}

/// The unit of a units row or a unit column reaches every output.
TEST_F(ExportForms, UnitsReachEveryOutput) {
  // The units row's first cell is empty here, where the other test writes "Units" in it. The two
  // elements have different units, so a unit given to the wrong element would show.
  data("units.csv", wideTable(',', '.', "", "", "", ",mg/kg,mg/kg,mg/kg,mg/kg,µg/g,µg/g,µg/g,µg/g\n"));
  const auto rows = csvRows(summary("units.csv").out);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].at("unit"), "mg/kg");
  EXPECT_EQ(rows[3].at("unit"), "µg/g");
  EXPECT_NE(summary("--format json units.csv").out.find("\"unit\": \"mg/kg\""), std::string::npos);
  EXPECT_NE(summary("--format table units.csv").out.find("\nunit: µg/g\n"), std::string::npos);
  EXPECT_NE(summary("--format html units.csv").out.find("<th>unit</th><td>mg/kg, µg/g</td>"), std::string::npos);
  // The element is asked for in lower case, and the chart must still carry the file's own
  // spelling, "Zn".
  const RunResult svg = summary("--format svg --element zn units.csv");
  EXPECT_EQ(svg.status, 0) << svg.err;
  EXPECT_NE(svg.out.find("Zn (µg/g)"), std::string::npos) << svg.out.substr(0, 2000);
  const RunResult unknown = summary("--format svg --element Pb units.csv");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err,
            "nestanova-summary: units.csv: --element Pb, but the file has no element of that name (its elements: Cu, "
            "Zn)\n");
}

}  // namespace
}  // namespace summary_testing
