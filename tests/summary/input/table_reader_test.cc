// The table reader of nestanova-summary: both layouts, the line ends, the
// byte-order mark and the quoting of real exports, numbers correctly rounded
// or converted as nestanova converts them, decimal commas and thousands,
// missing-value tokens, values below the detection limit, the forms that
// labs' exports take (a "sep=" line, a units row, labels, IDs, the names labs
// give the columns, a value column per element), and every message.
#include "summary/input/table_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <string>
#include <vector>

#include "textio/free_form_reader.h"

namespace nestanova::summary {
namespace {

/// A data set in one line: "2x2 | Cu: A 1 2 - 4, B ... | Zn: ...";
/// a missing cell is "-".
std::string describe(const DataSet& data) {
  // The head comes from the data set's own counts, and the cells then follow sample by sample: in
  // a 2x2 set the four columns stand for S1A1, S1A2, S2A1 and S2A2. Notes and warnings are not
  // part of the string, so the tests that care for them compare them separately.
  std::string out = std::to_string(data.samples) + "x" + std::to_string(data.analyses);
  for (const ElementData& e : data.elements) {
    // An element without a name leaves nothing before the colon, which is why tables without
    // elements read "2x2 | : A 1 2 3 4". A unit is shown in brackets only where there is one, as
    // in "Cu [mg/kg]:".
    out += " | " + e.name + (e.unit.empty() ? "" : " [" + e.unit + "]") + ":";
    for (size_t s = 0; s < e.sites.size(); ++s) {
      out += (s ? ", " : " ") + std::string(e.sites[s].label);
      for (const auto& cell : e.sites[s].cells) {
        // Without a precision, to_chars writes the shortest digits that read back to the same
        // double, at most 24 characters, so 32 are enough. It writes no terminating zero, hence
        // the string made from two pointers. The shortest form also exposes rounding: a 0.1 held
        // in single precision would show as 0.10000000149011612, not as 0.1.
        char buffer[32];
        out += " ";
        out += cell ? std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, *cell).ptr) : "-";
      }
    }
  }
  return out;
}

// The file name is what the expected messages begin with; the table itself goes to readTable as
// bytes. Values below the detection limit are a mistake unless a test chooses otherwise, so one
// that slips into an unrelated test makes it fail.
TableSettings settings(BelowLimit belowLimit = BelowLimit::error) {
  TableSettings s;
  s.file = "lab.csv";
  s.belowLimit = belowLimit;
  return s;
}

/// The table read, described; or its message, prefixed by "error: ".
std::string read(const std::string& bytes, const TableSettings& s = settings()) {
  // Only the data or the message is kept. A table that reads with warnings looks the same here as
  // one that reads without, so a test of notes or warnings has to call readTable itself.
  const TableOutcome outcome = readTable(bytes, s);
  return outcome.data ? describe(*outcome.data) : "error: " + outcome.error;
}

// The greatest sample and analysis numbers named anywhere in the table size the grid of each
// element. S1A1, S1A2 and S2A1 make 2x2, and the fourth cell is missing; in the long case Zn's
// sample 2 gives Cu's sites four cells as well, so A reads "10 11 - -". Sites are kept per
// element: Zn lists only the sites that have a row for it.
TEST(TableReader, Layouts) {
  // The setting names the column that holds the elements. The rows of Cu and Zn may then come
  // mixed, and each goes to its own element in the order of the file.
  TableSettings byElement = settings();
  byElement.elementColumn = "Analyte";
  TableSettings mapped = settings();
  // The mapping is partial: only site and value get a name of their own, while sample and analysis
  // are still found in the header by their usual names. The flag is set along with the names. The
  // empty Result of the second row is a missing cell, not a mistake.
  mapped.columns.given = true;
  mapped.columns.site = "Target";
  mapped.columns.value = "Result";
  const struct {
    const char* name;
    std::string bytes;
    TableSettings settings;
    const char* expected;
  } cases[] = {
      {"wide", "target,S1A1,S1A2,S2A1,S2A2\nA,1,2,3,4\nB,5,6,7,8\n", settings(), "2x2 | : A 1 2 3 4, B 5 6 7 8"},
      {"wide, columns in any order, lower case", "s2a2,site,s1a1\n4,A,1\n", settings(), "2x2 | : A 1 - - 4"},
      {"wide, cost-saving design", "site,S1A1,S1A2,S2A1\nA,1,2,3\n", settings(), "2x2 | : A 1 2 3 -"},
      {"wide, no label column: sites numbered", "S1A1,S1A2\n1,2\n3,4\n", settings(), "1x2 | : 1 1 2, 2 3 4"},
      {"wide, elements by prefix", "site,Cu.S1A1,Cu.S1A2,Zn.S1A1,Zn.S1A2\nA,1,2,3,4\nB,5,6,7,8\n", settings(),
       "1x2 | Cu: A 1 2, B 5 6 | Zn: A 3 4, B 7 8"},
      {"wide, an element column", "Analyte,site,S1A1,S1A2\nCu,A,1,2\nZn,A,3,4\nCu,B,5,6\n", byElement,
       "1x2 | Cu: A 1 2, B 5 6 | Zn: A 3 4"},
      {"wide, empty and short rows leave cells missing", "site,S1A1,S1A2,S2A1,S2A2\nA,1,,3,4\nB,5,6\n", settings(),
       "2x2 | : A 1 - 3 4, B 5 6 - -"},
      {"long", "Element,Site,Sample,Analysis,Value\nCu,A,1,1,10\nCu,A,1,2,11\nZn,B,2,1,7\nCu,B,1,1,12\n",
       settings(), "2x2 | Cu: A 10 11 - -, B 12 - - - | Zn: B - - 7 -"},
      {"long without an element column", "site,sample,analysis,value\nA,1,1,10\nA,1,2,11\n", settings(),
       "1x2 | : A 10 11"},
      {"long with mapped columns", "Target,sample,analysis,Result\nA,1,1,10\nA,1,2,\n", mapped, "1x2 | : A 10 -"},
  };
  // The case's name is printed on failure, since the tables themselves are hard to tell apart in a
  // log.
  for (const auto& c : cases) EXPECT_EQ(read(c.bytes, c.settings), c.expected) << c.name;
}

/// What labs' exports do to the same table: every variant reads alike.
TEST(TableReader, LineEndsByteOrderMarkAndBlankLines) {
  // The table has two samples but one analysis, so a reader that swapped the two would give 1x2
  // and fail, which a square table would not reveal.
  const std::string expected = "2x1 | : A 1 2, B 3 4";
  // The separator is found from the file itself: the semicolon form needs no setting. The forms
  // are spelled as std::string so that the braces make one list of strings, which lives as long as
  // the loop. In the last form the tab before the 2 is trimmed like a space, because the tabs
  // setting is off.
  for (const std::string& bytes : {
           std::string("site,S1A1,S2A1\nA,1,2\nB,3,4\n"),
           std::string("site,S1A1,S2A1\r\nA,1,2\r\nB,3,4\r\n"),
           std::string("site,S1A1,S2A1\rA,1,2\rB,3,4\r"),
           std::string("site,S1A1,S2A1\nA,1,2\nB,3,4"),  // no line end at the end
           std::string("\xEF\xBB\xBFsite,S1A1,S2A1\r\nA,1,2\r\nB,3,4\r\n"),
           std::string("\n\nsite,S1A1,S2A1\n\nA,1,2\nB,3,4\n\n\r\n,,\n  \n"),  // blank lines and empty rows
           std::string("site;S1A1;S2A1\nA;1;2\nB;3;4\n"),                   // semicolons
           std::string(" site , S1A1 ,S2A1\nA , 1,\t2 \nB,3,4\n"),          // blanks around fields
       })
    EXPECT_EQ(read(bytes), expected) << bytes;
  TableSettings tabs = settings();
  // Tabs separate fields when this is set, and are then no longer trimmed as blanks: in "A\t1\t"
  // the last tab opens an empty third field, so S2A1 is missing instead of the row being short by
  // accident of trimming.
  tabs.tabs = true;
  EXPECT_EQ(read("site\tS1A1\tS2A1\nA\t1\t2\nB\t3\t4\n", tabs), expected);
  EXPECT_EQ(read("site\tS1A1\tS2A1\nA\t1\t\nB\t3\t4\n", tabs), "2x1 | : A 1 -, B 3 4");
}

TEST(TableReader, QuotedFields) {
  // Inside quotes a comma belongs to the label and a doubled quote stands for one, so the last
  // label reads B "x". Quoted numbers are still numbers, and the blanks within " 2 " do not spoil
  // the value.
  EXPECT_EQ(read("\"site\",\"S1A1\",\"S2A1\"\n\"A, north\",\"1\",\" 2 \"\n\"B \"\"x\"\"\",3,4\n"),
            "2x1 | : A, north 1 2, B \"x\" 3 4");
  // A quoted line end is part of the label, and the next row still knows its line.
  EXPECT_EQ(read("site,S1A1\n\"bay\r\nA\",1\nB,abc\n"),
            "error: lab.csv:4:3: element 1, site B, S1A1: 'abc' is not a number");
  TableSettings comma = settings();
  // Where commas also separate the fields, a decimal comma has to stand in quotes; between
  // semicolons it may stand bare, and an exponent may follow it, so -1,5E2 is -150. None of these
  // commas stands before exactly three digits, which would make the column ambiguous with one that
  // groups thousands.
  comma.decimalComma = true;
  EXPECT_EQ(read("site,S1A1,S2A1\nA,\"3,14\",\"2,5\"\n", comma), "2x1 | : A 3.14 2.5");
  EXPECT_EQ(read("site;S1A1;S2A1\nA;3,14;-1,5E2\n", comma), "2x1 | : A 3.14 -150");
}

/// In nestanova's arithmetic a cell's number is the single-precision value
/// that nestanova's reader makes of the same text, ties away from zero
/// included; otherwise it is the text correctly rounded to double.
TEST(TableReader, NumbersAsNestanovaReadsThemOrCorrectlyRounded) {
  TableSettings single = settings();
  single.single = true;
  // 16777217 is 2^24 + 1, halfway between the single-precision neighbours 16777216 and 16777218:
  // ties to even would give the first, ties away from zero give the second. 1234567890123 needs
  // more than 24 bits, 1E-46 lies below the smallest subnormal (about 1.4e-45), and 4345.5625 and
  // 16.859375 are exact in binary.
  for (const char* text : {"0.1", "16777217", "-16777219", "1234567890123", "4345.5625", "1E-46", "16.859375"}) {
    // The number is tested through the whole reader, as a cell of a one-cell table, so the
    // conversion is checked where it is really used. The message is printed if the table is
    // refused, and the ASSERT keeps the next lines from taking a value that is not there.
    const TableOutcome outcome = readTable("site,S1A1\nA," + std::string(text) + "\n", single);
    ASSERT_TRUE(outcome.data) << outcome.error;
    const double cell = *outcome.data->elements[0].sites[0].cells[0];
    // A double that survives the way to float and back holds a value that single precision can
    // hold. This catches a cell that was left in double precision, which the comparison of bits
    // below would hide, because it narrows the cell first.
    EXPECT_EQ(cell, static_cast<double>(static_cast<float>(cell))) << text << " is not held as binary32";
    // Comparing the bits instead of the values also tells +0 from -0, which compare equal as
    // numbers.
    EXPECT_EQ(std::bit_cast<uint32_t>(static_cast<float>(cell)), std::bit_cast<uint32_t>(convertReal(text).value))
        << text;
  }
  // Both numbers lie halfway between two single-precision values and go to the one farther from
  // zero: 16777217 to 16777218 and 16777219 to 16777220.
  EXPECT_EQ(read("site,S1A1,S1A2\nA,16777217,16777219\n", single), "1x2 | : A 16777218 16777220");
  // In double precision the same 16777217 is exact and stays as it is. 1.70589 is not exact in
  // binary, but a correctly rounded double prints back as the text it came from. Three of the four
  // cells of the 2x2 grid are given, hence the dash.
  EXPECT_EQ(read("site,S1A1,S1A2,S2A1\nA,16777217,16.859375,1.70589\n"), "2x2 | : A 16777217 16.859375 1.70589 -");
  // The raw format's exponents after a sign or a D are no numbers in a table.
  for (const char* text : {"1.5+3", "1.5D-3", "2024-01", "5-10", "12+3"})
    EXPECT_EQ(read("site,S1A1\nA," + std::string(text) + "\n", single),
              "error: lab.csv:2:3: element 1, site A, S1A1: '" + std::string(text) +
                  "' is not a number: an exponent is written after e or E (as 5e-10), and a date or a range is not a "
                  "value");
}

TEST(TableReader, BelowTheDetectionLimit) {
  // This table holds an ND, which carries no limit of its own. It therefore serves the drop and
  // error settings only; the half setting gets a table in which each marked value states its
  // limit.
  const std::string bytes = "site,S1A1,S1A2\nA,<0.5,2\nB,ND,< 3\n";
  // Half of 0.5 is 0.25 and half of 3 is 1.5. The blank in "< 3" does not matter to the value, but
  // the note below quotes the cell as it was written.
  const TableOutcome half = readTable("site,S1A1,S1A2\nA,<0.5,2\nB,1,< 3\n", settings(BelowLimit::half));
  ASSERT_TRUE(half.data) << half.error;
  EXPECT_EQ(describe(*half.data), "1x2 | : A 0.25 2, B 1 1.5");
  EXPECT_EQ(half.data->elements[0].notes,
            std::vector<std::string>{"below the detection limit: 2 values taken as half the limit (A S1A1 '<0.5', B S1A2 '< 3')"});
  // The limit itself is taken here, so <0.5 becomes 0.5 and not 0.25.
  EXPECT_EQ(read("site,S1A1,S1A2\nA,<0.5,2\n", settings(BelowLimit::limit)), "1x2 | : A 0.5 2");
  const TableOutcome dropped = readTable(bytes, settings(BelowLimit::drop));
  ASSERT_TRUE(dropped.data);
  // Dropped values become missing cells, and a site that loses all its values stays in the table:
  // B is listed with two dashes.
  EXPECT_EQ(describe(*dropped.data), "1x2 | : A - 2, B - -");
  EXPECT_EQ(dropped.data->elements[0].notes,
            std::vector<std::string>{"below the detection limit: 3 values dropped (A S1A1 '<0.5', B S1A1 'ND', B S1A2 '< 3')"});
  // Every cell below the limit is named, not only the first.
  EXPECT_EQ(read(bytes), "error: lab.csv:2:3: element 1, site A, S1A1: '<0.5' is below the detection limit; give "
                         "--below-limit half, limit or drop\n"
                         "lab.csv:3:3: element 1, site B, S1A1: 'ND' is below the detection limit; give "
                         "--below-limit half, limit or drop\n"
                         "lab.csv:3:6: element 1, site B, S1A2: '< 3' is below the detection limit; give "
                         "--below-limit half, limit or drop");
  // A marked cell without a number can only be dropped unless a limit is supplied from outside.
  // The element has no name here, so the advice gives the option in its plain form,
  // --detection-limit LIMIT.
  EXPECT_EQ(read("site,S1A1\nA,n.d.\n", settings(BelowLimit::half)),
            "error: lab.csv:2:3: element 1, site A, S1A1: 'n.d.' gives no limit to take; give it with "
            "--detection-limit LIMIT, write it as '<LIMIT>', or give --below-limit drop");
  // The element has a name, and the advice changes with it to Cu=LIMIT, which can be copied to the
  // command line as it stands.
  EXPECT_EQ(read("site,Cu.S1A1\nA,BDL\n", settings(BelowLimit::half)),
            "error: lab.csv:2:3: element Cu, site A, S1A1: 'BDL' gives no limit to take; give it with "
            "--detection-limit Cu=LIMIT, write it as '<LIMIT>', or give --below-limit drop");
  // A "<" alone does not make a value below the limit: what follows has to be a number, or the
  // cell is refused as an ordinary mistake.
  EXPECT_EQ(read("site,S1A1\nA,<x\n", settings(BelowLimit::limit)),
            "error: lab.csv:2:3: element 1, site A, S1A1: '<x' is not a number");
}

/// ND, n.d. and BDL take the limit of --detection-limit, by element or
/// one for all, and the notes count how each value was taken.
TEST(TableReader, DetectionLimitsForCellsWithoutOne) {
  std::string error;
  TableSettings s = settings(BelowLimit::half);
  // The result of parse can be empty, with the reason left in error; these texts are valid, so it
  // is dereferenced at once. Element names are matched without regard to case: "zn" serves the
  // column Zn.
  s.detectionLimits = *DetectionLimits::parse("Cu=0.5,zn=4", error);
  const TableOutcome outcome =
      readTable("site,Cu.S1A1,Cu.S1A2,Zn.S1A1,Zn.S1A2\nA,ND,<0.3,n.d.,9\nB,1,2,BDL,8\n", s);
  ASSERT_TRUE(outcome.data) << outcome.error;
  // A limit written in the cell goes before that of the option: Cu's <0.3 gives 0.15, not 0.25.
  // Only the cells without a limit take the option's, so Cu's ND is 0.5 / 2 = 0.25 and each of
  // Zn's two marks is 4 / 2 = 2.
  EXPECT_EQ(describe(*outcome.data), "1x2 | Cu: A 0.25 0.15, B 1 2 | Zn: A 2 9, B 2 8");
  // The note counts both the values taken and how many of them rest on the option, since a limit
  // from the command line cannot be seen in the table. Here that is one of two; for Zn it is both.
  EXPECT_EQ(outcome.data->elements[0].notes,
            std::vector<std::string>{"below the detection limit: 2 values taken as half the limit, 1 of them by the "
                                     "limit 0.5 of --detection-limit (A S1A1 'ND', A S1A2 '<0.3')"});
  EXPECT_EQ(outcome.data->elements[1].notes,
            std::vector<std::string>{"below the detection limit: 2 values taken as half the limit, 2 of them by the "
                                     "limit 4 of --detection-limit (A S1A1 'n.d.', B S1A1 'BDL')"});
  // The same lookup under the limit setting: the option's 0.5 is taken whole.
  s.belowLimit = BelowLimit::limit;
  s.detectionLimits = *DetectionLimits::parse("cu=0.5", error);
  EXPECT_EQ(read("site,Cu.S1A1\nA,ND\n", s), "1x1 | Cu: A 0.5");
  // A limit without an element name holds for the table as a whole, and so also reaches an element
  // that has no name.
  s.detectionLimits = *DetectionLimits::parse("0.2", error);
  EXPECT_EQ(read("site,S1A1\nA,ND\n", s), "1x1 | : A 0.2");
  // Pd has no column here. Ignoring it would let a mistyped element pass unnoticed, so the table
  // is refused although none of its cells needs a limit. The message gives no line, because the
  // mistake lies in the option and not in the file.
  s.detectionLimits = *DetectionLimits::parse("Cu=1,Pd=2", error);
  EXPECT_EQ(read("site,Cu.S1A1,Zn.S1A1\nA,1,2\n", s),
            "error: lab.csv: --detection-limit names the element Pd, which the table does not have (its elements: "
            "Cu, Zn)");
}

TEST(TableReader, Messages) {
  // Mistakes of the header share this ending, which tells the reader how to name the columns. It
  // is kept in one place so that a change of the wording is a change of one string.
  const std::string help =
      "; name the columns with --columns site=NAME,sample=NAME,analysis=NAME,value=NAME, a column of elements with "
      "--element-column NAME, or split a column of IDs with --id-pattern {site}-D{sample}-A{analysis}";
  // The range depends on the arithmetic: 1E39 exceeds the largest single-precision value, about
  // 3.4e38, but fits a double, which only 1E400 overflows. An exponent of 32000 or more has a
  // message of its own, apart from the range.
  TableSettings single = settings();
  single.single = true;
  // Under this setting a point is not accepted as a second way to write decimals. '3.14' is
  // refused, and the message says which setting would read it.
  TableSettings comma = settings();
  comma.decimalComma = true;
  // One setting serves two cases: a header that lacks the named column, and a header that has it
  // with a row in which the element's name is empty.
  TableSettings missingColumn = settings();
  missingColumn.elementColumn = "Analyte";
  // The mapped name replaces the usual one: the header has a column 'value', but it is not used in
  // place of the 'Result' that was asked for.
  TableSettings mapped = settings();
  mapped.columns.given = true;
  mapped.columns.value = "Result";
  const struct {
    std::string bytes;
    TableSettings settings;
    std::string message;
  } cases[] = {
      {"", settings(), "lab.csv: the table is empty: it has no header row"},
      {"\r\n\r\n", settings(), "lab.csv: the table is empty: it has no header row"},
      {"site,S1A1\n", settings(), "lab.csv:1:1: the table has a header row but no data rows"},
      {"site,value\nA,1\n", settings(),
       "lab.csv:1:1: the header 'site', 'value' has no column for the sample (sample, duplicate, dup, field "
       "replicate, field duplicate, field dup, sample number, sample no)" + help},
      {"site,S1A1\nA,3,14\n", settings(),
       "lab.csv:2:5: the row has 3 fields, the header 2; decimal commas must be quoted (\"3,14\") and given "
       "--decimal-comma, or thousands given --thousands ,"},
      {"site;S1A1\nA;3,14\n", settings(),
       "lab.csv:2:3: element 1, site A, S1A1: '3,14' is not a number; it reads as 3.14 with --decimal-comma: give it "
       "if the file is written so"},
      {"site;S1A1\nA;3.14\n", comma,
       "lab.csv:2:3: element 1, site A, S1A1: '3.14' is not a number: with --decimal-comma a number has no point; it "
       "reads as 3.14 without --decimal-comma: give it if the file is written so"},
      {"site;S1A1\nA;\"8,311\"\n", settings(),
       "lab.csv:2:3: element 1, site A, S1A1: '8,311' is not a number; it reads as 8.311 with --decimal-comma or as "
       "8311 with --thousands ,: give the option the file is written with"},
      {"site,S1A1\nA,12abc\n", settings(), "lab.csv:2:3: element 1, site A, S1A1: '12abc' is not a number"},
      {"site,S1A1\nA,--\n", settings(), "lab.csv:2:3: element 1, site A, S1A1: '--' is not a number"},
      {"site,S1A1\nA,1E39\n", single, "lab.csv:2:3: element 1, site A, S1A1: '1E39' is beyond the single-precision range"},
      {"site,S1A1\nA,1E32000\n", single, "lab.csv:2:3: element 1, site A, S1A1: '1E32000' has an exponent of 32000 or more"},
      {"site,S1A1\nA,1E400\n", settings(),
       "lab.csv:2:3: element 1, site A, S1A1: '1E400' is beyond the range of double precision (about 1e-308 to 1e308)"},
      {"site,Cu.S1A1\nA,1,\n", settings(),
       "lab.csv:2:5: the row has 3 fields, the header 2; decimal commas must be quoted (\"3,14\") and given "
       "--decimal-comma, or thousands given --thousands ,"},
      {"site,Cu.S1A1\nAé,x\n", settings(), "lab.csv:2:4: element Cu, site Aé, S1A1: 'x' is not a number"},
      {"site,S1A1\n\"a\nb\",x\n", settings(), "lab.csv:3:4: element 1, site a\\nb, S1A1: 'x' is not a number"},
      {"site,S1A1\n,1\n", settings(), "lab.csv:2:1: the site label is empty"},
      {"site,S1A1\nA,1\nA,2\n", settings(),
       "lab.csv:3:1: element 1: the site 'A' is there twice; if each row holds one element of a site, name the "
       "column of elements with --element-column NAME"},
      {"site,S1A1,s1a1\nA,1,2\n", settings(),
       "lab.csv:1:11: the column 's1a1' is there twice (first at column 6) (the header read: 'site', 'S1A1', "
       "'s1a1')" + help},
      {"site,name\nA,1\n", settings(),
       "lab.csv:1:1: the header 'site', 'name' has no column for the sample (sample, duplicate, dup, field "
       "replicate, field duplicate, field dup, sample number, sample no)" + help},
      {"Analyte,Dup,Rep,Result\nCu,1,1,5\n", settings(),
       "lab.csv:1:1: the header 'Analyte', 'Dup', 'Rep', 'Result' has no column for the site (site, location, "
       "station, target, point, site id, location id, station id, sampling point, sampling site)" + help},
      {"site,S1A1,Cu.S1A2\nA,1,2\n", settings(),
       "lab.csv:1:1: some cell columns name their element (Cu.S1A1) and some do not (the header read: 'site', "
       "'S1A1', 'Cu.S1A2')" + help},
      {"site,S1A1\nA,1\n", missingColumn,
       "lab.csv:1:1: the header 'site', 'S1A1' has no column 'Analyte' that --element-column names" + help},
      {"Analyte,site,S1A1\n,A,1\n", missingColumn, "lab.csv:2:1: the element name is empty"},
      {"site,sample,analysis,value\nA,1,1,5\nA,1,1,6\n", settings(),
       "lab.csv:3:7: element 1, site A, S1A1: a second value; the first is on line 2"},
      {"site,sample,analysis,value\nA,,1,5\n", settings(), "lab.csv:2:3: the sample is empty"},
      {"element,site,sample,analysis,value\nCu,A,1,,5\n", settings(), "lab.csv:2:8: element Cu: the analysis is empty"},
      {"site,sample,analysis,value\nA,1,1,5\n", mapped,
       "lab.csv:1:1: the header 'site', 'sample', 'analysis', 'value' has no column 'Result' for the value" + help},
      {"site,sample,analysis,Note\nA,1,1,checked\n", settings(),
       "lab.csv:1:1: the header 'site', 'sample', 'analysis', 'Note' has no column for the value (value, result, "
       "concentration, reading, conc, measurement) and no column of numbers for each element" + help},
      {"site,S1A1\nA,1\"2\n", settings(),
       "lab.csv:2:4: a quote inside a field that does not begin with one; a field that holds quotes is quoted as a "
       "whole, its quotes doubled"},
      {"site,S1A1\nA,\"1\"2\n", settings(),
       "lab.csv:2:6: text after the closing quote of a quoted field; a field that holds quotes is quoted as a whole, "
       "its quotes doubled"},
      {"site,S1A1\nA,\"1\n2\n", settings(), "lab.csv:2:3: the quoted field that begins here is never closed"},
      {"site,S1A1\nA," + std::string(65537, '7') + "\n", settings(),
       "lab.csv:2:3: a field longer than 65536 bytes begins here"},
      {"site,S1A1,S3000A3000\nA,1\n", settings(),
       "lab.csv:2:1: the table names more than 8388608 cells (sites x samples x analyses); is a sample or analysis "
       "number mistyped?"},
  };
  // Whole messages are compared, positions included. Columns count characters, not bytes: in
  // "Aé,x" the x is at 4 although é takes two bytes. A quoted line end moves the line on, and the
  // label is then shown with an escaped \n. The last case gives one cell only, but S3000A3000
  // names 3000 x 3000 = 9000000 for one site, more than 8388608: it is the full grid that counts.
  for (const auto& c : cases) EXPECT_EQ(read(c.bytes, c.settings), "error: " + c.message) << c.bytes;
}

/// The exports that labs have, each of the same values as one plain wide
/// table: every form reads to the same data set (the units aside), so the
/// analysis sees the same numbers.
TEST(TableReader, ExportFormsReadAsThePlainWideTable) {
  // B has no value for S2A1, so each of the other forms also has to carry a gap: an empty field, a
  // token such as NA, or a row that is left out.
  const std::string plain = "site,Cu.S1A1,Cu.S1A2,Cu.S2A1,Cu.S2A2\nA,3457,3512,3390,3601\nB,2980,3105,,3050\n";
  // The plain table is read by the same reader and then held against a literal string. Without
  // that check, a fault common to all forms would make them agree with each other and pass.
  const std::string expected = read(plain);
  ASSERT_EQ(expected, "2x2 | Cu: A 3457 3512 3390 3601, B 2980 3105 - 3050");
  // Each form states only what it changes; the lambda starts from fresh settings, so no form
  // inherits an option from the one before.
  const auto with = [](auto change) {
    TableSettings s = settings();
    change(s);
    return s;
  };
  // The ID pattern's lambda writes its message here through its reference capture, so this has to
  // be declared before the list of forms is built.
  std::string error;
  const struct {
    const char* form;
    std::string bytes;
    TableSettings settings;
  } forms[] = {
      {"a spreadsheet's semicolon export with its sep= line and decimal commas",
       "sep=;\r\nsite;Cu.S1A1;Cu.S1A2;Cu.S2A1;Cu.S2A2\r\nA;3457,0;3512;3390;3601\r\nB;2980;3105;;3050,00\r\n",
       with([](TableSettings& s) { s.decimalComma = true; })},
      {"thousands separated by commas, quoted",
       "site,Cu.S1A1,Cu.S1A2,Cu.S2A1,Cu.S2A2\nA,\"3,457\",\"3,512\",\"3,390\",\"3,601\"\nB,\"2,980\",\"3,105\",,\"3,050\"\n",
       with([](TableSettings& s) { s.thousands = Thousands::comma; })},
      {"thousands separated by points, decimal commas",
       "site;Cu.S1A1;Cu.S1A2;Cu.S2A1;Cu.S2A2\nA;3.457;3.512;3.390;3.601,0\nB;2.980;3.105;;3.050\n",
       with([](TableSettings& s) { s.thousands = Thousands::point; })},
      {"a missing-value token",
       "site,Cu.S1A1,Cu.S1A2,Cu.S2A1,Cu.S2A2\nA,3457,3512,3390,3601\nB,2980,3105,NA,3050\n", settings()},
      {"a units row", "site,Cu.S1A1,Cu.S1A2,Cu.S2A1,Cu.S2A2\n,mg/kg,mg/kg,mg/kg,mg/kg\nA,3457,3512,3390,3601\nB,2980,3105,,3050\n",
       settings()},
      {"one row per element and site, the element's column found by its name",
       "Analyte,site,S1A1,S1A2,S2A1,S2A2\nCu,A,3457,3512,3390,3601\nCu,B,2980,3105,#N/A,3050\n", settings()},
      {"long, with the names labs use and labels for the replicates",
       "Analyte,Location,Dup,Rep,Result,UOM\nCu,A,D1,A,3457,mg/kg\nCu,A,D1,B,3512,mg/kg\nCu,A,D2,A,3390,mg/kg\n"
       "Cu,A,D2,B,3601,mg/kg\nCu,B,D1,A,2980,mg/kg\nCu,B,D1,B,3105,mg/kg\nCu,B,D2,A,n/a,mg/kg\nCu,B,D2,B,3050,mg/kg\n",
       settings()},
      {"long, one value column per element",
       "site,sample,analysis,Cu,Comment\nA,1,1,3457,ok\nA,1,2,3512,\nA,2,1,3390,\nA,2,2,3601,\nB,1,1,2980,\nB,1,2,3105,\n"
       "B,2,2,3050,redone\n",
       settings()},
      {"long, the site, sample and analysis in one ID",
       "Sample ID,Analyte,Result\nA-D1-A1,Cu,3457\nA-D1-A2,Cu,3512\nA-D2-A1,Cu,3390\nA-D2-A2,Cu,3601\nB-D1-A1,Cu,2980\n"
       "B-D1-A2,Cu,3105\nB-D2-A2,Cu,3050\n",
       with([&](TableSettings& s) { s.idPattern = IdPattern::parse("{site}-D{sample}-A{analysis}", error); })},
  };
  // With points as thousands separators the comma is the decimal sign without a further setting:
  // 3.601,0 is 3601. The labels D1, D2 and A, B become the numbers 1 and 2 in the order of their
  // rows. In the form with one column per element, Comment holds words and does not become a
  // second element beside Cu.
  for (const auto& f : forms) {
    const TableOutcome outcome = readTable(f.bytes, f.settings);
    ASSERT_TRUE(outcome.data) << f.form << ": " << outcome.error;
    // The outcome is const, so the units are cleared in a copy.
    DataSet data = *outcome.data;
    // Some forms state mg/kg in a units row or column and the plain table states none; without
    // this they would differ in the "[mg/kg]" of the description alone.
    for (ElementData& e : data.elements) e.unit.clear();
    EXPECT_EQ(describe(data), expected) << f.form;
  }
}

TEST(TableReader, UnitsFromARowOrAColumn) {
  // The word "unit" in the label column does not become a site. Zn's second cell has no unit, and
  // the element takes the one given for its first.
  EXPECT_EQ(read("site,Cu.S1A1,Cu.S1A2,Zn.S1A1,Zn.S1A2\nunit,mg/kg,mg/kg,µg/kg,\nA,1,2,3,4\n"),
            "1x2 | Cu [mg/kg]: A 1 2 | Zn [µg/kg]: A 3 4");
  // In a long table the unit comes with each row. The empty unit of Cu's second row does not
  // conflict with ppm, and the element keeps it.
  EXPECT_EQ(read("element,site,sample,analysis,value,unit\nCu,A,1,1,5,ppm\nZn,A,1,1,6,ppb\nCu,B,1,1,7,\n"),
            "1x1 | Cu [ppm]: A 5, B 7 | Zn [ppb]: A 6");
  // The units row may also stand above a long table with one value column per element; its empty
  // site, sample and analysis are then not reported as missing.
  EXPECT_EQ(read("site,sample,analysis,Cu,Zn\n,,,ppm,%\nA,1,1,5,6\n"), "1x1 | Cu [ppm]: A 5 | Zn [%]: A 6");
  // A row of missing values or numbers is data, not units.
  EXPECT_EQ(read("site,S1A1,S1A2\nA,NA,\nB,1,2\nC,3,4\n"), "1x2 | : A - -, B 1 2, C 3 4");
  // The columns of one element have to agree. Values are not converted between units, so the table
  // is refused, and the message gives both places to compare.
  EXPECT_EQ(read("site,Cu.S1A1,Cu.S1A2\n,mg/kg,ppm\nA,1,2\n"),
            "error: lab.csv:2:8: element Cu: the unit 'ppm' differs from 'mg/kg' at lab.csv:2:2; one element has "
            "one unit");
  // The same rule for a unit column, where the two units stand on different lines.
  EXPECT_EQ(read("element,site,sample,analysis,value,unit\nCu,A,1,1,5,ppm\nCu,A,1,2,6,ppb\n"),
            "error: lab.csv:3:12: element Cu: the unit 'ppb' differs from 'ppm' at lab.csv:2:12; one element has one "
            "unit");
}

TEST(TableReader, LabelsNumberedInTheOrderFirstSeen) {
  // B lists its labels in another order than A, and this is what the test turns on: numbers given
  // once for the whole table would differ from those given site by site.
  const TableOutcome outcome = readTable(
      "site,sample,analysis,value\nA,Orig,a,1\nA,Orig,b,2\nA,Dup,a,3\nA,Dup,b,4\nB,Dup,b,5\nB,Dup,a,6\nB,Orig,a,7\n",
      settings());
  ASSERT_TRUE(outcome.data) << outcome.error;
  // At B the label Dup comes first and is sample 1, with b = 1 and a = 2, so its values 5 and 6
  // stay in the order of the rows. Orig is sample 2 with a single analysis, 7, and its second cell
  // is missing.
  EXPECT_EQ(describe(*outcome.data), "2x2 | : A 1 2 3 4, B 5 6 7 -");
  // The labels themselves do not appear in the data set. The notes are where the numbering can be
  // looked up, and because it may differ from site to site they list it for each one.
  EXPECT_EQ(outcome.data->elements[0].notes,
            (std::vector<std::string>{
                "sample labels numbered in the order first seen at each site: at A: Orig = 1, Dup = 2; at B: Dup = 1, "
                "Orig = 2",
                "analysis labels numbered in the order first seen in each sample: at A sample 1: a = 1, b = 2; at A "
                "sample 2: a = 1, b = 2; at B sample 1: b = 1, a = 2; at B sample 2: a = 1"}));
  // Whole numbers from 1 are the numbers themselves, in any order.
  EXPECT_EQ(read("site,sample,analysis,value\nA,2,1,3\nA,1,1,1\n"), "2x1 | : A 1 3");
}

/// Mistakes of the data rows are all reported, 20 of them and the count.
TEST(TableReader, EveryMistakeAtOnce) {
  // A bad row does not stop the reading. The row with too many fields gets one message, placed at
  // its first surplus field (column 7), and its cells are not judged one by one, since they may
  // have shifted. Only the first line has "error: ", which read() adds.
  EXPECT_EQ(read("site,Cu.S1A1,Zn.S1A1\nA,x,1\nB,2,8,311\nC,3,\"1,5\"\n"),
            "error: lab.csv:2:3: element Cu, site A, S1A1: 'x' is not a number\n"
            "lab.csv:3:7: the row has 4 fields, the header 3; decimal commas must be quoted (\"3,14\") and given "
            "--decimal-comma, or thousands given --thousands ,\n"
            "lab.csv:4:5: element Zn, site C, S1A1: '1,5' is not a number; it reads as 1.5 with --decimal-comma: give "
            "it if the file is written so");
  std::string bytes = "site,S1A1\n";
  // The labels s0 to s56 differ, so each row makes exactly one mistake and none is added for a
  // repeated site.
  for (int i = 0; i < 57; ++i) bytes += "s" + std::to_string(i) + ",bad\n";
  const std::string error = read(bytes);
  // Twenty messages and the closing count make 21 lines, parted by 20 line ends. All 57 mistakes
  // are still counted, although 37 are not shown.
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 20);
  EXPECT_TRUE(error.ends_with("\nlab.csv: 57 mistakes in all; the first 20 are listed")) << error;
}

/// Under --decimal-comma, a column whose values separate thousands with
/// commas has no decimal comma: its comma values are refused, not read as
/// a thousandth of what they are.
TEST(TableReader, DecimalCommasInAColumnOfThousands) {
  TableSettings comma = settings();
  comma.decimalComma = true;
  EXPECT_EQ(read("site;S1A1;S1A2\nA;8,311;3,5\nB;1,234,567;2\n", comma),
            "error: lab.csv:3:3: element 1, site B, S1A1: '1,234,567' is not a number; it reads as 1234567 with "
            "--thousands ,: give it if the file is written so\n"
            "lab.csv:2:3: element 1, site A, S1A1: '8,311' is read with a decimal comma, but '1,234,567' on line 3 of "
            "its column separates thousands with commas; give --thousands , in place of --decimal-comma if the file "
            "does so");
  // A column whose every comma stands before three digits is read either
  // way: refused, unless --thousands none says that no number groups its digits.
  EXPECT_EQ(read("site;S1A1;S1A2\nA;8,311;3,5\nB;1;2\n", comma),
            "error: lab.csv:2:3: element 1, site A, S1A1: '8,311' is read with a decimal comma, but every comma of "
            "its column stands before three digits, as a thousands separator does; give --thousands , if the commas "
            "separate thousands, or --thousands none if they are decimal commas");
  TableSettings confirmed = comma;
  // This is more than the default: by default the reader has no word on grouping and refuses a
  // doubtful column, whereas here the user has stated that there is none.
  confirmed.thousands = Thousands::confirmedNone;
  // The same bytes that were refused just above now read as 8.311, so the setting alone decides.
  EXPECT_EQ(read("site;S1A1;S1A2\nA;8,311;3,5\nB;1;2\n", confirmed), "1x2 | : A 8.311 3.5, B 1 2");
  // In a long table each element's commas are judged on their own.
  EXPECT_EQ(read("element;site;sample;analysis;value\nCu;A;1;1;3,457\nZn;A;1;1;81,5\nCu;A;1;2;3,512\n", comma),
            "error: lab.csv:2:10: element Cu, site A, S1A1: '3,457' is read with a decimal comma, but every comma of "
            "its column stands before three digits, as a thousands separator does; give --thousands , if the commas "
            "separate thousands, or --thousands none if they are decimal commas\n"
            "lab.csv:4:10: element Cu, site A, S1A2: '3,512' is read with a decimal comma, but every comma of its "
            "column stands before three digits, as a thousands separator does; give --thousands , if the commas "
            "separate thousands, or --thousands none if they are decimal commas");
  // A comma before fewer or more digits, or after a 0, is a decimal comma only.
  EXPECT_EQ(read("site;S1A1;S1A2\nA;8,311;3,5\nB;8,5;0,125\n", comma), "1x2 | : A 8.311 3.5, B 8.5 0.125");
}

TEST(TableReader, MissingTokensAndImplausibleValuesInTheNotes) {
  TableSettings s = settings();
  const TableOutcome outcome =
      readTable("site,Cu.S1A1,Cu.S1A2\nA,3457,NA\nB,3.311,3390\nC,-,3512\nD,3601,2980\n", s);
  ASSERT_TRUE(outcome.data) << outcome.error;
  // Only cells with a token are counted as marked, with the token quoted as written; the note lets
  // the user see what was taken for missing.
  EXPECT_EQ(outcome.data->elements[0].notes,
            std::vector<std::string>{"marked missing: 2 cells (A S1A2 'NA', C S1A1 '-')"});
  // Of the six values the middle two are 3390 and 3457, hence the median 3423.5. It is about 1034
  // times 3.311, just over the bound of 1000. This is a warning and not a mistake: the value stays
  // in the data set.
  EXPECT_EQ(outcome.data->warnings,
            std::vector<std::string>{"lab.csv: element Cu: 1 value lies more than 1000 times above or below the "
                                     "median 3423.5 of its magnitudes (B S1A1 3.311); is a unit or a separator "
                                     "misread?"});
  std::string error;
  // A list given by the user replaces the usual tokens instead of adding to them: x is now
  // missing, and NA is refused as a number.
  s.missing = *MissingTokens::parse("x", error);
  EXPECT_EQ(read("site,S1A1,S1A2\nA,x,NA\n", s),
            "error: lab.csv:2:5: element 1, site A, S1A2: 'NA' is not a number");
}

TEST(TableReader, ColumnsThatAreNotReadAreNamed) {
  const TableOutcome outcome = readTable("site,comment,S1A1\nA,checked,1\n", settings());
  ASSERT_TRUE(outcome.data) << outcome.error;
  EXPECT_EQ(describe(*outcome.data), "1x1 | : A 1");
  // A column that is not understood does not stop the reading, but it is named, so that a mistyped
  // cell name does not lose its values in silence.
  EXPECT_EQ(outcome.data->warnings, std::vector<std::string>{"lab.csv:1:6: the column 'comment' is neither a site "
                                                             "label nor a cell such as S1A2, and is not read"});
  // Many such columns make one warning, however many there are.
  std::string header = "site,S1A1";
  // The names c0 to c4999 cannot be taken for cells such as S1A1. There are far more of them than
  // the warning lists.
  for (int i = 0; i < 5000; ++i) header += ",c" + std::to_string(i);
  const TableOutcome wide = readTable(header + "\nA,1\n", settings());
  ASSERT_TRUE(wide.data) << wide.error;
  // Ten names and the total are enough to find the cause. The position is that of the first such
  // column, c0, at character 11.
  EXPECT_EQ(wide.data->warnings,
            std::vector<std::string>{"lab.csv:1:11: the columns 'c0', 'c1', 'c2', 'c3', 'c4', 'c5', 'c6', 'c7', 'c8', "
                                     "'c9', ... (the first 10 of 5000) are neither site labels nor cells such as "
                                     "S1A2, and are not read"});
  // In a long table a column of dates or comments is no element's.
  const TableOutcome dated = readTable("site,sample,analysis,Date,Cu,Note\nA,1,1,2024-01-05,3,ok\nA,1,2,,4,\n", settings());
  ASSERT_TRUE(dated.data) << dated.error;
  // Cu becomes an element because its column holds numbers. A date is not read as a number, not
  // even by its leading 2024, so Date does not become an element beside it.
  EXPECT_EQ(describe(*dated.data), "1x2 | Cu: A 3 4");
  EXPECT_EQ(dated.data->warnings, std::vector<std::string>{"lab.csv:1:22: the columns 'Date', 'Note' hold no number, "
                                                           "and are not read"});
}

}  // namespace
}  // namespace nestanova::summary
