// Reading a workbook's sheet into rows of cells: every kind of cell of an
// .xlsx and an .ods, the sheet chosen, the positions, workbooks written by
// libxlsxwriter, and each way a workbook can be wrong or too large.
#include "summary/input/workbook_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "summary_workbook_support.h"

namespace summary_testing {
namespace {

using nestanova::summary::Field;
using nestanova::summary::InputLimits;
using nestanova::summary::readWorkbook;
using nestanova::summary::Sheet;
using nestanova::summary::WorkbookOutcome;

/// The rows of a sheet, one line each: "LINE@FIRSTCOLUMN: cell|cell|...",
/// a stored number with '#' before it. Checks on the way that the cells of
/// a row lie on the row's line in consecutive columns.
std::string shown(const Sheet& sheet) {
  // The string shows what a comparison of texts alone would miss: the line and first column of
  // each row, and whether a cell was stored as a number or as text.
  std::string out;
  for (const auto& row : sheet.rows) {
    EXPECT_FALSE(row.fields.empty());
    // The line is the sheet's own row number, so a jump such as 2 to 5 shows that blank rows were
    // left out without renumbering the rest.
    out += std::to_string(row.line) + "@" + nestanova::summary::columnLetters(row.fields.front().column) + ":";
    for (size_t c = 0; c < row.fields.size(); ++c) {
      const Field& f = row.fields[c];
      EXPECT_EQ(f.line, row.line);
      // Cells are consecutive because gaps are filled with empty fields. A row with only A8 and C8
      // set has three fields and is shown as "#1||#-2"; the position of a field can thus be
      // counted from the first.
      EXPECT_EQ(f.column, row.fields.front().column + static_cast<int>(c));
      out += std::string(c == 0 ? " " : "|") + (f.number ? "#" : "") + f.text;
    }
    out += "\n";
  }
  return out;
}

/// The sheet of `bytes` as shown(), or the message.
std::string read(const std::string& bytes, const std::string& sheet = "", const InputLimits& limits = {}) {
  // The name is lab.xlsx even for the .ods workbooks, whose results still say "(ods)": the kind is
  // told from the content, and the name serves the messages.
  const WorkbookOutcome outcome = readWorkbook(bytes, "lab.xlsx", sheet, limits);
  if (!outcome.sheet) return "error: " + outcome.error;
  // Success has to leave no message behind, as a caller might look at either one.
  EXPECT_EQ(outcome.error, "");
  return outcome.sheet->name + " (" + outcome.format + ")\n" + shown(*outcome.sheet);
}

TEST(WorkbookReader, XlsxCellsOfEveryKind) {
  const std::string rows =
      // inline string, shared strings (a rich one with a phonetic reading)
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>site</t></is></c><c r=\"B1\" t=\"s\"><v>0</v></c>"
      "<c r=\"C1\" t=\"s\"><v>1</v></c></row>"
      // numbers as stored (the style asks a display, which is not taken)
      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\" s=\"3\"><v>3457.125</v></c>"
      "<c r=\"C2\"><v>1.5E-3</v></c></row>"
      // a formatted cell without a value: the row is blank and left out
      "<row r=\"3\"><c r=\"A3\" s=\"1\"/></row>"
      // true/false, an error, a formula's text and its number, with the formula left out
      "<row r=\"5\"><c r=\"A5\" t=\"b\"><v>1</v></c><c r=\"B5\" t=\"e\"><v>#N/A</v></c>"
      "<c r=\"C5\" t=\"str\"><f>A1&amp;\"x\"</f><v>sitex</v></c><c r=\"D5\"><f>SUM(B2:C2)</f><v>3457.1265</v></c></row>"
      // a gap in a row is a blank cell; cells and rows without r follow the last
      "<row r=\"8\"><c r=\"A8\"><v>1</v></c><c r=\"C8\"><v>-2</v></c><c><v>3</v></c></row>"
      "<row><c><v>4</v></c><c t=\"inlineStr\"><is><r><t xml:space=\"preserve\">a </t></r><r><t>b</t></r></is></c></row>";
  // Shared strings are named by their index from 0. The second one is made of two runs, which are
  // joined to S1A2, while its phonetic reading is not part of the text.
  const std::vector<std::string> shared = {"<t>S1A1</t>", "<r><t>S1</t></r><r><t>A2</t></r><rPh><t>ignored</t></rPh>",
                                           "<t>A</t>"};
  // Row 3 holds only a style and is left out. The number's text is kept as stored, so 1.5E-3 is
  // not rewritten. TRUE and #N/A are text and have no '#'. In row 8 the cell without a reference
  // follows C8 and becomes D8, and the row without a number after it becomes row 9.
  EXPECT_EQ(read(xlsxOf({{"Data", rows}}, shared)),
            "Data (xlsx)\n"
            "1@A: site|S1A1|S1A2\n"
            "2@A: A|#3457.125|#1.5E-3\n"
            "5@A: TRUE|#N/A|sitex|#3457.1265\n"
            "8@A: #1||#-2|#3\n"
            "9@A: #4|a b\n");
}

TEST(WorkbookReader, RowsBeginAtTheSheetsFirstUsedColumn) {
  const std::string rows =
      "<row r=\"3\"><c r=\"C3\" t=\"inlineStr\"><is><t>site</t></is></c><c r=\"D3\" t=\"inlineStr\"><is><t>S1A1</t></is></c></row>"
      "<row r=\"4\"><c r=\"D4\"><v>10</v></c></row>"
      "<row r=\"5\"><c r=\"C5\" t=\"inlineStr\"><is><t> </t></is></c></row>";
  // Row 4 has its first value in D, yet begins at C with an empty field, so that the same index
  // means the same column in each row. Row 5 holds a single space, which counts as blank, and is
  // left out.
  EXPECT_EQ(read(xlsxOf({{"T", rows}})), "T (xlsx)\n3@C: site|S1A1\n4@C: |#10\n");
}

TEST(WorkbookReader, TheSheetChosen) {
  // Each sheet holds its own word in A1, so the result proves which sheet was read and not merely
  // which name was reported.
  const auto sheet = [](const std::string& text) {
    return "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>";
  };
  // A hidden sheet and a chart stand before the first ordinary one, so the default choice has to
  // pass over both.
  const std::string book = xlsxOf({{"Old", sheet("old"), "hidden"},
                                   {"Chart", "", {}, true},
                                   {"Cu & Zn", sheet("cu")},
                                   {"Pb", sheet("pb")}});
  const struct {
    std::string wanted, result;
  } cases[] = {
      {"", "Cu & Zn (xlsx)\n1@A: cu\n"},  // the first visible sheet of cells
      {"Pb", "Pb (xlsx)\n1@A: pb\n"},
      {"Old", "Old (xlsx)\n1@A: old\n"},  // hidden, but named
      {"pb", "error: lab.xlsx: the workbook has no sheet 'pb'; its sheets are 'Old', 'Cu & Zn', 'Pb'"},
      {"Chart", "error: lab.xlsx: the workbook has a sheet 'Chart', but it holds a chart, not cells"},
  };
  // Names are compared with regard to case: "pb" does not find Pb. The list in the message
  // includes the hidden sheet, which may be asked for by name, but leaves out the chart, which has
  // no cells to read.
  for (const auto& c : cases) EXPECT_EQ(read(book, c.wanted), c.result) << c.wanted;
  // Every sheet hidden: the first.
  EXPECT_EQ(read(xlsxOf({{"A", sheet("a"), "hidden"}, {"B", sheet("b"), "veryHidden"}})), "A (xlsx)\n1@A: a\n");
}

TEST(WorkbookReader, OdsCellsRepeatsAndSheets) {
  const std::string data =
      "<table:table table:name=\"Notes\"><table:table-row><table:table-cell office:value-type=\"string\">"
      "<text:p>not this</text:p></table:table-cell></table:table-row></table:table>"
      "<table:table table:name=\"Data\"><table:table-column table:number-columns-repeated=\"3\"/>"
      "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell table:number-columns-repeated=\"5\"/>"
      "</table:table-row>"
      "<table:table-header-rows><table:table-row><table:table-cell/>"
      "<table:table-cell office:value-type=\"string\"><text:p>site</text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"string\"><text:p>S1<text:span>A1</text:span></text:p>"
      "<office:annotation><text:p>a note</text:p></office:annotation></table:table-cell>"
      "</table:table-row></table:table-header-rows>"
      "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell/>"
      "<table:table-cell office:value-type=\"string\"><text:p>a<text:s text:c=\"2\"/>b</text:p><text:p>c</text:p>"
      "</table:table-cell><table:table-cell office:value-type=\"float\" office:value=\"3457.125\">"
      "<text:p>3,457.13</text:p></table:table-cell></table:table-row>"
      "<table:table-row><table:table-cell/><table:table-cell table:number-columns-repeated=\"2\" "
      "office:value-type=\"percentage\" "
      "office:value=\"0.25\"><text:p>25%</text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"float\" office:value=\"0\" calcext:value-type=\"error\">"
      "<text:p>#N/A</text:p></table:table-cell><table:covered-table-cell/>"
      "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"false\"><text:p>FALSE</text:p>"
      "</table:table-cell></table:table-row>"
      // the rest of the sheet, as a spreadsheet writes it
      "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell table:number-columns-repeated=\"16384\"/>"
      "</table:table-row></table:table>";
  // The XML above begins with two blank rows given as one repeated row, and ends with a repeated
  // row of 1048570 x 16384, over 17 billion blank cells. The first must still count towards the
  // line numbers; the last must be passed over without being laid out.
  const std::string book = odsOf(data);
  EXPECT_EQ(read(book, "Data"),
            "Data (ods)\n"
            "3@B: site|S1A1\n"
            "4@B: a  b\nc|#3457.125\n"
            "5@B: a  b\nc|#3457.125\n"
            "6@B: #0.25|#0.25|#N/A||FALSE\n");
  // Without a name the first sheet is taken, even if another looks more like a table.
  EXPECT_EQ(read(book), "Notes (ods)\n1@A: not this\n");
  EXPECT_EQ(read(book, "Cu"), "error: lab.xlsx: the workbook has no sheet 'Cu'; its sheets are 'Notes', 'Data'");
}

/// libxlsxwriter's workbooks, with shared and with inline strings: the
/// numbers are their stored values, read back to the same double.
TEST(WorkbookReader, WorkbooksOfLibxlsxwriter) {
  // The numbers are chosen to strain the writing and reading of digits: 0.1 is not exact in
  // binary, -1e-7 is likely to need an exponent, and 123456789012 has twelve digits.
  const std::vector<std::vector<WrittenCell>> rows = {
      {txt("site"), txt("S1A1"), txt("S1A2")},
      {txt("A"), num(3457.125), num(0.1)},
      {txt("B"), num(-1e-7), num(123456789012.0)},
  };
  for (const bool inlineStrings : {false, true}) {
    // The trace adds the kind of strings to each failure within the loop, where the line number
    // alone would not tell the two passes apart.
    SCOPED_TRACE(inlineStrings ? "inline strings" : "shared strings");
    const WorkbookOutcome outcome = readWorkbook(libxlsxwriterWorkbook("Lab data", rows, inlineStrings), "w.xlsx", "");
    ASSERT_TRUE(outcome.sheet) << outcome.error;
    EXPECT_EQ(outcome.sheet->name, "Lab data");
    // The sizes are asserted before the rows are indexed, and likewise for the cells below; a
    // short sheet then ends the test with a message instead of reading past the end.
    ASSERT_EQ(outcome.sheet->rows.size(), rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
      const auto& fields = outcome.sheet->rows[r].fields;
      ASSERT_EQ(fields.size(), rows[r].size());
      EXPECT_EQ(outcome.sheet->rows[r].line, static_cast<int>(r + 1));
      for (size_t c = 0; c < fields.size(); ++c) {
        EXPECT_EQ(fields[c].number, !rows[r][c].isText) << r << "," << c;
        // Text is compared as it is. Numbers are converted back first, because the writer may
        // spell them in another way than the test does, and then have to equal the original double
        // exactly, without a tolerance.
        if (rows[r][c].isText)
          EXPECT_EQ(fields[c].text, rows[r][c].text);
        else
          EXPECT_EQ(std::strtod(fields[c].text.c_str(), nullptr), rows[r][c].number) << fields[c].text;
      }
    }
  }
}

TEST(WorkbookReader, WrongWorkbooks) {
  const std::string sheet1 = "xl/worksheets/sheet1.xml";
  std::string damaged = xlsxOf({{"D", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}});
  // Sixteen bytes in the middle are overwritten, not inserted or removed: the length and the
  // directory at the end keep their places, so the file still looks like a zip archive and the
  // damage has to be found inside.
  damaged.replace(damaged.size() / 2, 16, std::string(16, 'x'));
  const struct {
    const char* what;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"not a workbook", zipOf({{"notes.txt", "hello"}}),
       "lab.xlsx: a zip archive, but not a workbook: it holds neither xl/workbook.xml (.xlsx) nor content.xml (.ods)"},
      {"the older kind", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'),
       "lab.xlsx: a workbook of the older .xls kind, or one saved with a password: save it as .xlsx without a "
       "password, or as CSV UTF-8"},
      {"no zip archive", "PK\x03\x04 and then nothing of one",
       "lab.xlsx: the workbook cannot be read as a zip archive: Not a zip archive (is it damaged?)"},
      {"a stored number that is not one", xlsxOf({{"D", "<row r=\"2\"><c r=\"B2\"><v>1,5</v></c></row>"}}),
       "lab.xlsx:D!B2: the stored number '1,5' is not a number (is the workbook damaged?)"},
      {"a shared string beyond the table", xlsxOf({{"D", "<row r=\"1\"><c r=\"C1\" t=\"s\"><v>1</v></c></row>"}}, {"<t>x</t>"}),
       "lab.xlsx:D!C1: the cell names shared string '1', but the workbook has 1 (is it damaged?)"},
      {"an unknown type", xlsxOf({{"D", "<row r=\"1\"><c r=\"A1\" t=\"q\"><v>1</v></c></row>"}}),
       "lab.xlsx:D!A1: the cell has the type 'q', which no workbook has"},
      {"a formula without its value", xlsxOf({{"D", "<row r=\"1\"><c r=\"A1\"><f>1+1</f></c></row>"}}),
       "lab.xlsx:D!A1: the cell holds a formula without its value; open the workbook in a spreadsheet and save it, "
       "which stores the values"},
      {"an .ods formula without its value",
       odsOf("<table:table table:name=\"D\"><table:table-row><table:table-cell table:formula=\"of:=1+1\"/>"
             "</table:table-row></table:table>"),
       "lab.xlsx:D!A1: the cell holds a formula without its value; open the workbook in a spreadsheet and save it, "
       "which stores the values"},
      {"rows out of order", xlsxOf({{"D", "<row r=\"4\"/><row r=\"2\"/>"}}),
       "lab.xlsx:D!A2: the row comes after row 4 (is the workbook damaged?)"},
      {"a cell named for another row", xlsxOf({{"D", "<row r=\"4\"><c r=\"A5\"><v>1</v></c></row>"}}),
       "lab.xlsx:D!A4: the cell is named 'A5' (is the workbook damaged?)"},
      {"XML that is not well-formed", xlsxOf({{"D", "<row r=\"1\"><c r=\"A1\"><v>1</c></row>"}}),
       "lab.xlsx: the workbook is damaged: the part " + sheet1 + " is not well-formed XML (line 2)"},
      {"a document type", zipOf({{"xl/workbook.xml", "<!DOCTYPE w [<!ENTITY a \"aaaa\">]><workbook>&a;</workbook>"}}),
       "lab.xlsx: the workbook has a part with a document type, which no workbook has: xl/workbook.xml"},
      {"a sheet without its part",
       zipOf({{"xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"a\"/></sheets></workbook>"},
              {"xl/_rels/workbook.xml.rels",
               "<Relationships><Relationship Id=\"a\" Type=\"x/worksheet\" Target=\"worksheets/gone.xml\"/></Relationships>"}}),
       "lab.xlsx: the workbook has no part xl/worksheets/gone.xml"},
  };
  // Where a cell is at fault the message gives sheet and cell, as D!B2; elsewhere it gives the
  // part. Shared string '1' fails with one string in the table because the index begins at 0. A
  // document type is refused as such, so its entities need not be expanded. The .xls case is
  // recognised by its first eight bytes, the rest being zeros.
  for (const auto& c : cases) EXPECT_EQ(read(c.bytes), "error: " + c.error) << c.what;
  // A zip archive damaged inside: libzip's consistency check or the XML part says so.
  EXPECT_TRUE(read(damaged).starts_with("error: lab.xlsx: the workbook ")) << read(damaged);
}

TEST(WorkbookReader, LimitsOfCellsTextAndParts) {
  // Only A1 and J1 hold values, but the row is laid out from A to J with eight blanks between them
  // and so counts as ten cells.
  const std::string wide = "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"J1\"><v>2</v></c></row>";
  const std::string text = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + std::string(40, 'x') + "</t></is></c></row>";
  InputLimits cells;
  cells.maxSheetCells = 9;  // the row is dense: 10 cells
  InputLimits field;
  // One byte below the 40 characters of the text.
  field.maxFieldBytes = 39;
  InputLimits part;
  // The limit is on the uncompressed size: the repeated x would pack well, and a limit on the
  // archive's size would say little about the memory needed.
  part.maxBytes = 300;
  const struct {
    const char* what;
    std::string bytes;
    InputLimits limits;
    std::string error;
  } cases[] = {
      {"cells", xlsxOf({{"D", wide}}), cells,
       "lab.xlsx: D: the sheet holds more than 9 cells, blank ones within a row included"},
      {"cells of repeated rows",
       odsOf("<table:table table:name=\"D\"><table:table-row table:number-rows-repeated=\"5\">"
             "<table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"float\" office:value=\"1\"/>"
             "</table:table-row></table:table>"),
       cells, "lab.xlsx: D: the sheet holds more than 9 cells, blank ones within a row included"},
      {"text", xlsxOf({{"D", text}}), field, "lab.xlsx:D!A1: the cell holds more than 39 bytes of text"},
      {"part", xlsxOf({{"D", text + text}}), part,
       "lab.xlsx: the workbook has a part larger than 300 bytes uncompressed, the input limit: xl/worksheets/sheet1.xml"},
  };
  // Repeats count as often as they stand for: five rows of two cells are ten, although the XML
  // writes one of each. The part that is too large also gives row 1 twice, but the message is
  // about its size, which therefore goes before a complaint about its rows.
  for (const auto& c : cases) EXPECT_EQ(read(c.bytes, "", c.limits), "error: " + c.error) << c.what;
  // At the limits themselves, each is read.
  cells.maxSheetCells = 10;
  // Each limit is now exactly what the table needs, ten cells and 40 bytes, and is raised by one
  // from above, so an off-by-one in either comparison would show.
  field.maxFieldBytes = 40;
  // Eight blank cells between the two numbers give nine bars.
  EXPECT_EQ(read(xlsxOf({{"D", wide}}), "", cells), "D (xlsx)\n1@A: #1|||||||||#2\n");
  EXPECT_EQ(read(xlsxOf({{"D", text}}), "", field), "D (xlsx)\n1@A: " + std::string(40, 'x') + "\n");
}

}  // namespace
}  // namespace summary_testing
