// The table reader of nestanova-summary: both layouts, the line ends, the
// byte-order mark and the quoting of real exports, numbers converted as
// nestanova converts them, decimal commas, values below the detection limit,
// and every message it gives.
#include "summary/input/table_reader.h"

#include <gtest/gtest.h>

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
  std::string out = std::to_string(data.samples) + "x" + std::to_string(data.analyses);
  for (const ElementData& e : data.elements) {
    out += " | " + e.name + ":";
    for (size_t s = 0; s < e.sites.size(); ++s) {
      out += (s ? ", " : " ") + e.sites[s].label;
      for (const auto& cell : e.sites[s].cells) {
        char buffer[32];
        out += " ";
        out += cell ? std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, *cell).ptr) : "-";
      }
    }
  }
  return out;
}

TableSettings settings(BelowLimit belowLimit = BelowLimit::error) {
  TableSettings s;
  s.file = "lab.csv";
  s.belowLimit = belowLimit;
  return s;
}

/// The table read, described; or its message, prefixed by "error: ".
std::string read(const std::string& bytes, const TableSettings& s = settings()) {
  const TableOutcome outcome = readTable(bytes, s);
  return outcome.data ? describe(*outcome.data) : "error: " + outcome.error;
}

TEST(TableReader, Layouts) {
  TableSettings byElement = settings();
  byElement.elementColumn = "Analyte";
  TableSettings mapped = settings();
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
  for (const auto& c : cases) EXPECT_EQ(read(c.bytes, c.settings), c.expected) << c.name;
}

/// What labs' exports do to the same table: every variant reads alike.
TEST(TableReader, LineEndsByteOrderMarkAndBlankLines) {
  const std::string expected = "2x1 | : A 1 2, B 3 4";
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
  tabs.tabs = true;
  EXPECT_EQ(read("site\tS1A1\tS2A1\nA\t1\t2\nB\t3\t4\n", tabs), expected);
  EXPECT_EQ(read("site\tS1A1\tS2A1\nA\t1\t\nB\t3\t4\n", tabs), "2x1 | : A 1 -, B 3 4");
}

TEST(TableReader, QuotedFields) {
  EXPECT_EQ(read("\"site\",\"S1A1\",\"S2A1\"\n\"A, north\",\"1\",\" 2 \"\n\"B \"\"x\"\"\",3,4\n"),
            "2x1 | : A, north 1 2, B \"x\" 3 4");
  // A quoted line end is part of the label, and the next row still knows its line.
  EXPECT_EQ(read("site,S1A1\n\"bay\r\nA\",1\nB,abc\n"),
            "error: lab.csv:4:3: element 1, site B, S1A1: 'abc' is not a number");
  TableSettings comma = settings();
  comma.decimalComma = true;
  EXPECT_EQ(read("site,S1A1,S2A1\nA,\"3,14\",\"2,5\"\n", comma), "2x1 | : A 3.14 2.5");
  EXPECT_EQ(read("site;S1A1;S2A1\nA;3,14;-1,5E2\n", comma), "2x1 | : A 3.14 -150");
}

/// A cell's number is the single-precision value that nestanova's reader
/// makes of the same text, ties away from zero included.
TEST(TableReader, NumbersAsNestanovaReadsThem) {
  for (const char* text : {"0.1", "16777217", "-16777219", "1.5+3", "1.5D-3", "1234567890123", "4345.5625", "1E-46"}) {
    const TableOutcome outcome = readTable("site,S1A1\nA," + std::string(text) + "\n", settings());
    ASSERT_TRUE(outcome.data) << outcome.error;
    const float cell = *outcome.data->elements[0].sites[0].cells[0];
    EXPECT_EQ(std::bit_cast<uint32_t>(cell), std::bit_cast<uint32_t>(convertReal(text).value)) << text;
  }
  EXPECT_EQ(read("site,S1A1,S1A2\nA,16777217,16777219\n"), "1x2 | : A 16777218 16777220");
}

TEST(TableReader, BelowTheDetectionLimit) {
  const std::string bytes = "site,S1A1,S1A2\nA,<0.5,2\nB,ND,< 3\n";
  const TableOutcome half = readTable("site,S1A1,S1A2\nA,<0.5,2\nB,1,< 3\n", settings(BelowLimit::half));
  ASSERT_TRUE(half.data) << half.error;
  EXPECT_EQ(describe(*half.data), "1x2 | : A 0.25 2, B 1 1.5");
  EXPECT_EQ(half.data->elements[0].notes,
            std::vector<std::string>{"below the detection limit: 2 values taken as half the limit (A S1A1 '<0.5', B S1A2 '< 3')"});
  EXPECT_EQ(read("site,S1A1,S1A2\nA,<0.5,2\n", settings(BelowLimit::limit)), "1x2 | : A 0.5 2");
  const TableOutcome dropped = readTable(bytes, settings(BelowLimit::drop));
  ASSERT_TRUE(dropped.data);
  EXPECT_EQ(describe(*dropped.data), "1x2 | : A - 2, B - -");
  EXPECT_EQ(dropped.data->elements[0].notes,
            std::vector<std::string>{"below the detection limit: 3 values dropped (A S1A1 '<0.5', B S1A1 'ND', B S1A2 '< 3')"});
  EXPECT_EQ(read(bytes), "error: lab.csv:2:3: element 1, site A, S1A1: '<0.5' is below the detection limit; give "
                         "--below-limit half, limit or drop");
  EXPECT_EQ(read("site,S1A1\nA,n.d.\n", settings(BelowLimit::half)),
            "error: lab.csv:2:3: element 1, site A, S1A1: 'n.d.' gives no limit to take; write it as '<LIMIT>' or "
            "give --below-limit drop");
  EXPECT_EQ(read("site,S1A1\nA,<x\n", settings(BelowLimit::limit)),
            "error: lab.csv:2:3: element 1, site A, S1A1: '<x' is not a number");
}

TEST(TableReader, Messages) {
  TableSettings comma = settings();
  comma.decimalComma = true;
  TableSettings missingColumn = settings();
  missingColumn.elementColumn = "Analyte";
  TableSettings mapped = settings();
  mapped.columns.given = true;
  mapped.columns.value = "Result";
  const struct {
    std::string bytes;
    TableSettings settings;
    const char* message;
  } cases[] = {
      {"", settings(), "lab.csv: the table is empty: it has no header row"},
      {"\r\n\r\n", settings(), "lab.csv: the table is empty: it has no header row"},
      {"site,S1A1\n", settings(), "lab.csv:1:1: the table has a header row but no data rows"},
      {"site,value\nA,1\n", settings(), "lab.csv:1:1: the header has no column 'sample' for the sample (map it with --columns)"},
      {"site,S1A1\nA,3,14\n", settings(),
       "lab.csv:2:5: the row has 3 fields, the header 2; decimal commas must be quoted (\"3,14\") and given --decimal-comma"},
      {"site;S1A1\nA;3,14\n", settings(), "lab.csv:2:3: element 1, site A, S1A1: '3,14' is not a number; for decimal commas give --decimal-comma"},
      {"site;S1A1\nA;3.14\n", comma, "lab.csv:2:3: element 1, site A, S1A1: '3.14' is not a number: with --decimal-comma a number has no point"},
      {"site,S1A1\nA,12abc\n", settings(), "lab.csv:2:3: element 1, site A, S1A1: '12abc' is not a number"},
      {"site,S1A1\nA,-\n", settings(), "lab.csv:2:3: element 1, site A, S1A1: '-' is not a number"},
      {"site,S1A1\nA,1E39\n", settings(), "lab.csv:2:3: element 1, site A, S1A1: '1E39' is beyond the single-precision range"},
      {"site,S1A1\nA,1E32000\n", settings(), "lab.csv:2:3: element 1, site A, S1A1: '1E32000' has an exponent of 32000 or more"},
      {"site,Cu.S1A1\nA,1,\n", settings(), "lab.csv:2:5: the row has 3 fields, the header 2; decimal commas must be quoted (\"3,14\") and given --decimal-comma"},
      {"site,Cu.S1A1\nAé,x\n", settings(), "lab.csv:2:4: element Cu, site Aé, S1A1: 'x' is not a number"},
      {"site,S1A1\n\"a\nb\",x\n", settings(), "lab.csv:3:4: element 1, site a\\nb, S1A1: 'x' is not a number"},
      {"site,S1A1\n,1\n", settings(), "lab.csv:2:1: element 1: the site label is empty"},
      {"site,S1A1\nA,1\nA,2\n", settings(), "lab.csv:3:1: element 1: the site 'A' is there twice"},
      {"site,S1A1,s1a1\nA,1,2\n", settings(), "lab.csv:1:11: the column 's1a1' is there twice (first at column 6)"},
      {"site,name\nA,1\n", settings(),
       "lab.csv:1:1: the header names no cells (S1A1, S1A2, ... or Cu.S1A1, ...) and not the columns site, sample, "
       "analysis and value of one value per row"},
      {"site,S1A1,Cu.S1A2\nA,1,2\n", settings(), "lab.csv:1:1: some cell columns name their element (Cu.S1A1) and some do not"},
      {"site,S1A1\nA,1\n", missingColumn, "lab.csv:1:1: the header has no column 'Analyte' that --element-column names"},
      {"Analyte,site,S1A1\n,A,1\n", missingColumn, "lab.csv:2:1: the element name is empty"},
      {"site,sample,analysis,value\nA,1,1,5\nA,1,1,6\n", settings(),
       "lab.csv:3:7: element 1, site A, S1A1: a second value; the first is on line 2"},
      {"site,sample,analysis,value\nA,0,1,5\n", settings(), "lab.csv:2:3: the sample must be a whole number from 1 on, not '0'"},
      {"site,sample,analysis,value\nA,1,x,5\n", settings(), "lab.csv:2:5: the analysis must be a whole number from 1 on, not 'x'"},
      {"site,sample,analysis,value\nA,1,1,5\n", mapped, "lab.csv:1:1: the header has no column 'result' for the value"},
      {"site,S1A1\nA,1\"2\n", settings(),
       "lab.csv:2:4: a quote inside a field that does not begin with one; a field that holds quotes is quoted as a "
       "whole, its quotes doubled"},
      {"site,S1A1\nA,\"1\"2\n", settings(),
       "lab.csv:2:6: text after the closing quote of a quoted field; a field that holds quotes is quoted as a whole, "
       "its quotes doubled"},
      {"site,S1A1\nA,\"1\n2\n", settings(), "lab.csv:2:3: the quoted field that begins here is never closed"},
      {"site,S1A1,S3000A3000\nA,1\n", settings(),
       "lab.csv:2:1: the table names more than 8388608 cells (sites x samples x analyses); is a sample or analysis "
       "number mistyped?"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.bytes, c.settings), "error: " + std::string(c.message)) << c.bytes;
}

TEST(TableReader, ColumnsThatAreNotReadAreNamed) {
  const TableOutcome outcome = readTable("site,unit,S1A1\nA,mg/kg,1\n", settings());
  ASSERT_TRUE(outcome.data) << outcome.error;
  EXPECT_EQ(describe(*outcome.data), "1x1 | : A 1");
  EXPECT_EQ(outcome.data->warnings, std::vector<std::string>{"lab.csv:1:6: the column 'unit' is neither a site label "
                                                             "nor a cell such as S1A2, and is not read"});
}

}  // namespace
}  // namespace nestanova::summary
