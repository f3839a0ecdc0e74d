// The one pass over a plain wide table against the reading of the table
// split whole into a sheet: the same data set to the last bit and the same
// messages, on chosen tables, on generated ones and on the fuzz corpus; and
// the one pass taken where the table is plain, declined where it is not;
// and the same pass over a file read block by block.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz_table_settings.h"
#include "same_data_set.h"
#include "summary/input/table_number.h"
#include "summary/input/table_reader.h"

namespace nestanova::summary {
namespace {

TableSettings labSettings() {
  TableSettings s;
  s.file = "lab.csv";
  return s;
}

/// Whether the readings of `bytes` agree: readTable (which takes the one
/// pass where it can) and the one pass itself, when it is taken, with the
/// sheet's reading. Sets `onePass` to whether the one pass was taken.
::testing::AssertionResult sameOutcome(const TableOutcome& o, const TableOutcome& sheet) {
  if (o.error != sheet.error)
    return ::testing::AssertionFailure() << "message '" << o.error << "', the sheet's '" << sheet.error << "'";
  if (o.data.has_value() != sheet.data.has_value() || (o.data && !sameDataSet(*o.data, *sheet.data)))
    return ::testing::AssertionFailure() << "the data sets differ";
  return ::testing::AssertionSuccess();
}

/// The one pass over `bytes` as a file read block by block, in blocks of
/// `blockBytes`; nothing when it declines or gives up.
std::optional<TableOutcome> readInBlocks(const std::string& bytes, const TableSettings& s, size_t blockBytes) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("one_pass_" + std::to_string(::getpid()) + ".csv");
  std::ofstream(file, std::ios::binary) << bytes;
  SourceLines lines(file.string(), InputLimits{}, blockBytes);
  const std::string_view first = lines.next();
  std::optional<TableOutcome> out = readPlainWideLines(lines, first, s);
  std::filesystem::remove(file);
  return out;
}

::testing::AssertionResult sameReading(const std::string& bytes, const TableSettings& s, bool& onePass) {
  const TableOutcome sheet = readTableBySheet(bytes, s);
  const std::optional<TableOutcome> plain = readPlainWideTable(bytes, s);
  onePass = plain.has_value();
  if (plain) {
    if (auto same = sameOutcome(*plain, sheet); !same) return same << " (the one pass)";
  }
  // Read block by block: the same where it is taken, and taken wherever the
  // one pass is once the blocks hold the head (a file without a byte 0 or 26).
  const bool plainBytes = bytes.find('\0') == std::string::npos && bytes.find('\x1a') == std::string::npos;
  for (const size_t block : {size_t{5}, size_t{64}, size_t{1} << 22}) {
    const std::optional<TableOutcome> blocks = readInBlocks(bytes, s, block);
    if (blocks) {
      if (auto same = sameOutcome(*blocks, sheet); !same) return same << " (in blocks of " << block << ")";
    } else if (plain && plainBytes && block == size_t{1} << 22) {
      return ::testing::AssertionFailure() << "the one pass in blocks declined a table the one pass reads";
    }
  }
  return sameOutcome(readTable(bytes, s), sheet);
}

TEST(OnePassTable, PointDecimalsReadAsTheGrammarReadsThem) {
  std::mt19937_64 random(25);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint64_t>(n)); };
  size_t read = 0;
  for (int t = 0; t < 200000; ++t) {
    std::string text = pick(3) == 0 ? "-" : "";
    const int digits = 1 + pick(t % 10 == 0 ? 30 : 18);
    const int point = pick(digits + 2) - 1;  // -1: no point
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + (pick(4) == 0 ? 0 : pick(10)));
    }
    if (point == digits) text += '.';
    for (const bool single : {false, true}) {
      const std::optional<double> fast = readPointDecimal(text, single);
      const TableNumber n = readTableNumber(text, NumberStyle{Thousands::none, false, single});
      if (!fast) {
        // Declined only where the grammar refuses the value (out of range).
        EXPECT_NE(n.outcome, TableNumber::Outcome::value) << text;
        continue;
      }
      ++read;
      ASSERT_EQ(n.outcome, TableNumber::Outcome::value) << text;
      ASSERT_EQ(std::bit_cast<uint64_t>(*fast), std::bit_cast<uint64_t>(n.value)) << text << (single ? " single" : "");
    }
  }
  EXPECT_GT(read, 390000u);
  for (const char* text : {"+1", "1e3", "1E3", "1,5", "", "-", ".", "-.", "1.2.3", " 1", "1 ", "0x10", "--1", "1-"})
    for (const bool single : {false, true}) EXPECT_FALSE(readPointDecimal(text, single)) << text;
}

TEST(OnePassTable, ChosenTables) {
  TableSettings half = labSettings();
  half.belowLimit = BelowLimit::half;
  TableSettings single = labSettings();
  single.single = true;
  TableSettings tabs = labSettings();
  tabs.tabs = true;
  TableSettings comma = labSettings();
  comma.decimalComma = true;
  TableSettings groups = labSettings();
  groups.thousands = Thousands::comma;
  TableSettings limits = labSettings();
  limits.detectionLimits = *[] {
    std::string error;
    return DetectionLimits::parse("Pb=0.5", error);
  }();
  limits.belowLimit = BelowLimit::limit;
  TableSettings byElement = labSettings();
  byElement.elementColumn = "element";
  const struct {
    std::string bytes;
    TableSettings settings;
    bool onePass;
  } cases[] = {
      {"site,S1A1,S1A2,S2A1,S2A2\nA,1,2,3,4\nB,5.5,-6,.5,7.\n", labSettings(), true},
      {"\xEF\xBB\xBFsite,Cu.S1A1,Cu.S1A2,Zn.S1A1,Zn.S1A2\r\nA,1,2,3,4\r\nB,5,6,7,8\r\n", labSettings(), true},
      {"sep=;\r\nsite;S1A1;S1A2\r\nA;1;2\r\nB;3;4", labSettings(), true},                  // no last line end
      {"site\tS1A1\tS1A2\nA\t1\t2\nB\t3\t4\n C \t 1\t2 \n", tabs, true},                // blanks around fields
      {"site,S1A1 , S1A2\nA,1,2\nB,3,4\n\tC\t,\t1 ,2\t\n\n , ,\r\rD,3,4\n", labSettings(), true},  // blank lines and rows
      {"site,S1A1,S1A2\r,mg/kg,mg/kg\rA,1,2\rB,3,4\r", labSettings(), true},                // units row, CR alone
      {"site,Cu.S1A1,Cu.S1A2\n,mg/kg,ppm\nA,1,2\n", labSettings(), true},                   // two units: message
      {"site,S1A1,S1A2,S2A1\nA,NA,,3\nB,4\nC,-,n/a,6\nD,7\nE,NA,,9\n", labSettings(), true},  // tokens, short rows
      {"site,S1A1,S1A2\nA,<0.5,2\nB,1,< 3\nC,1,2\nD,<0.5,<1\n", half, true},              // below the limit, noted
      {"site,S1A1,S1A2\nA,1,2\nB,1,2\nC,1,2\nD,<0.5,2\n", labSettings(), false},              // ... refused: a message
      {"site,Pb.S1A1,Pb.S1A2\nA,ND,2\nB,1,3\n", limits, true},
      {"site,S1A1,S1A2\nA,1,2\nB,1,2\nC,1e3,+2\nD,1.5E-3,0000.25\nE,-0,-.5\n", labSettings(), true},  // other numbers
      {"site,S1A1,S1A2\nA,1,2\nB,1,2\nC,1,2\nD,\"1\",2\n", labSettings(), false},              // quoted
      {"site,S1A1,S1A2\nA,1,2\nB,3,4\nC,1,2\nA,3,4\n", labSettings(), false},                // a site twice
      {"site,S1A1,S1A2\nA,1,2\nB,1,2\nC,1,2\nD,1,2,3\n", labSettings(), false},              // a field too many
      {"site,S1A1,S1A2\nA,1,2\nB,1,2\nC,1,2\n,1,2\n", labSettings(), false},                  // no label
      {"site,S1A1,S1A2\nA,1,2\nB,1,2\nC,1,x\nD,2,3e\n", labSettings(), false},               // not numbers
      {"S1A1,S1A2\n1,2\n3,4\n", labSettings(), true},                                        // sites numbered
      {"site,note,S1A1\nA,ok,1\nB,,2\n", labSettings(), true},                               // a column not read
      {"site,S1A1,S1A2\nA,1,2\nB,1,2\nC,1,2\nD,1,20000\n", labSettings(), true},             // implausible: warning
      {"site,S1A1\nA,1000\nB,1000\nC,1000\nD,<0.0001\nE,1e-5\nF,0\n", half, true},        // ... by the cell's rules
      {"site,S1A1\nA,0.1\nB,16777217\nC,-0\nD,1e-50\nE,3.4028236e38\nF,0.1\n", single, false},  // nestanova's conversion
      {"site,S1A1\nA,1\nB,2\nC,3\nD,1e-400\n", labSettings(), false},                         // out of range
      {"site,S1A1\nA,1\nB,2\nC,3\nD," + std::string(400, '1') + "\n", labSettings(), false},
      {"site,S1A1\nA,1\nB,2\nC,3\nD,0." + std::string(400, '0') + "1\n", labSettings(), false},
      {"site,S1A1,S1A2\nA,3.14,2\n", comma, false},                                       // decimal comma
      {"site,S1A1,S1A2\nA,\"1,234\",2\nB,1234,5\n", groups, false},
      {"site,S1A1\nA,1234\nB,5\nC,1,234\nD,\"1,234\"\n", groups, false},
      {"site,S1A1\nA,1234\nB,5\nC,6\nD,7.5\n", groups, true},
      {"element,site,S1A1\nCu,A,1\nZn,A,2\n", byElement, false},                          // a column of elements
      {"site,unit,S1A1\nA,mg,1\n", labSettings(), false},                                    // a unit column
      {"element,site,sample,analysis,value\nCu,A,1,1,3\n", labSettings(), false},            // long
      {"site,S1A1,S1A1\nA,1,2\n", labSettings(), false},                                     // a header's mistake
      {"site,S1A1\n", labSettings(), false},
      {"", labSettings(), false},
      {"site,S1A4000000\nA,1\nB,2\nC,3\n", labSettings(), false},                           // too many cells
      {std::string("site,S1A1\nA,1\nB,1\nC\0D,1\nE,2\0\n", 28), labSettings(), false},        // NUL bytes
      {"site,S1A1\nA,1\nB,1\nC,1\nD," + std::string(40000, ' ') + "1\n", labSettings(), false},  // a line too long
      {"site,S1A1\nA,1\nB,1\nC,1\nD," + std::string(70000, '1') + "\n", labSettings(), false},  // a field too long
  };
  for (const auto& c : cases) {
    bool onePass = false;
    EXPECT_TRUE(sameReading(c.bytes, c.settings, onePass)) << c.bytes;
    EXPECT_EQ(onePass, c.onePass) << c.bytes;
  }
}

/// A generated table: wide or long, one element or several, with the line
/// ends, marks, delimiters, units rows and cells that exports write, now
/// and then a mistake.
std::string generatedTable(std::mt19937& random, TableSettings& s) {
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  s = labSettings();
  s.single = pick(2) == 0;
  s.belowLimit = static_cast<BelowLimit>(pick(4));
  s.decimalComma = pick(6) == 0;
  s.tabs = pick(6) == 0;
  const std::string end = std::vector<std::string>{"\n", "\r\n", "\r"}[static_cast<size_t>(pick(3))];
  char delimiter = s.tabs ? '\t' : pick(4) == 0 ? ';' : ',';
  std::string out = pick(5) == 0 ? "\xEF\xBB\xBF" : "";
  if (!s.tabs && pick(5) == 0) out += std::string("sep=") + delimiter + end;
  const int elements = 1 + pick(3), samples = 1 + pick(2), analyses = 1 + pick(2), sites = 1 + pick(12);
  const std::vector<std::string> texts = {"1",    "2.5",  "-3.25", ".5",   "7.",  "1e3",  "+4",    "",    "NA",
                                          "<0.5", "ND",   "x",     "3,5",  "1,234", " 8 ", "0.000", "-0",  "1e-400",
                                          "12.125", "9999.999", "\"5\"", "\"a,b\"", "16777217", "0.1", "\t7", "-", " ", "1.5e-3"};
  const auto cell = [&] { return pick(4) == 0 ? texts[static_cast<size_t>(pick(static_cast<int>(texts.size())))]
                                              : std::to_string(pick(9000) + 100) + "." + std::to_string(pick(1000)); };
  const auto name = [&](int e) { return elements == 1 ? std::string() : "E" + std::to_string(e + 1) + "."; };
  if (pick(4) != 0) {  // wide
    out += "site";
    for (int e = 0; e < elements; ++e)
      for (int j = 1; j <= samples; ++j)
        for (int k = 1; k <= analyses; ++k) out += delimiter + name(e) + "S" + std::to_string(j) + "A" + std::to_string(k);
    out += end;
    if (pick(4) == 0) {
      for (int f = 0; f < elements * samples * analyses; ++f) out += delimiter + std::string(pick(8) == 0 ? "ppm" : "mg/kg");
      out += end;
    }
    for (int r = 0; r < sites; ++r) {
      out += pick(30) == 0 ? "S1" : pick(30) == 0 ? "" : (pick(10) == 0 ? " S" : "S") + std::to_string(r + 1);
      const int fields = elements * samples * analyses - (pick(8) == 0 ? 1 : 0) + (pick(30) == 0 ? 1 : 0);
      for (int f = 0; f < fields; ++f) out += delimiter + cell();
      out += end;
      if (pick(8) == 0) out += end;
    }
  } else {  // long
    out += std::string("element") + delimiter + "site" + delimiter + "sample" + delimiter + "analysis" + delimiter +
           "value" + end;
    for (int e = 0; e < elements; ++e)
      for (int r = 0; r < sites; ++r)
        for (int j = 1; j <= samples; ++j)
          for (int k = 1; k <= analyses; ++k)
            out += "E" + std::to_string(e + 1) + delimiter + "S" + std::to_string(r + 1) + delimiter +
                   std::to_string(j) + delimiter + std::to_string(k) + delimiter + cell() + end;
  }
  return out;
}

TEST(OnePassTable, GeneratedTables) {
  std::mt19937 random(25);
  size_t onePass = 0, declined = 0;
  for (int t = 0; t < 3000; ++t) {
    TableSettings s;
    const std::string bytes = generatedTable(random, s);
    bool taken = false;
    ASSERT_TRUE(sameReading(bytes, s, taken)) << bytes;
    ++(taken ? onePass : declined);
  }
  // Both readings are exercised: the plain tables go the one pass, the rest the sheet.
  EXPECT_GT(onePass, 300u);
  EXPECT_GT(declined, 300u);
}

// Beyond 2^23 cells a table may name one cell per byte of its text: a full
// table of 2.2 million sites reads, a header's mistyped index still does not.
TEST(OnePassTable, ALargeFullTableReadsAMistypedIndexDoesNot) {
  std::string bytes = "S1A1,S1A2,S2A1,S2A2\n";
  for (int r = 0; r < 2200000; ++r) bytes += "1,2,3,4\n";
  const TableOutcome full = readTable(bytes, labSettings());
  ASSERT_TRUE(full.data) << full.error;
  EXPECT_EQ(full.data->elements.front().sites.size(), 2200000u);
  EXPECT_EQ(full.data->elements.front().sites.back().label, "2200000");
  bool onePass = false;
  EXPECT_TRUE(sameReading("site,S1A1,S3000A3000\nA,1\n", labSettings(), onePass));
  EXPECT_NE(readTable("site,S1A1,S3000A3000\nA,1\n", labSettings()).error.find("more than 8388608 cells"),
            std::string::npos);
}

// Tables of a few thousand rows read in blocks of a few hundred bytes:
// every kind of line end (a CR LF split between two blocks among them),
// blank lines, a units row, a last line without its end; the same data set
// as the sheet's reading, each time.
TEST(OnePassTable, ATableReadInBlocksOfAnySize) {
  std::mt19937 random(2512);
  for (int t = 0; t < 12; ++t) {
    const std::string end = std::vector<std::string>{"\n", "\r\n", "\r"}[static_cast<size_t>(t % 3)];
    std::string bytes = "site,Cu.S1A1,Cu.S1A2,Zn.S1A1,Zn.S1A2" + end;
    if (t % 4 == 1) bytes += ",ppm,ppm,ppm,ppm" + end;
    for (int r = 0; r < 3000; ++r) {
      bytes += "P" + std::to_string(r + 1);
      for (int c = 0; c < 4; ++c)
        bytes += (random() % 50 == 0 ? std::string(",") : "," + std::to_string(random() % 90000 + 1000) + "." +
                                                             std::to_string(random() % 1000));
      bytes += end;
      if (random() % 40 == 0) bytes += end;
    }
    if (t % 2 == 1) bytes.resize(bytes.size() - end.size());
    const TableOutcome sheet = readTableBySheet(bytes, labSettings());
    ASSERT_TRUE(sheet.data) << sheet.error;
    for (const size_t block : {size_t{128}, size_t{129}, size_t{200}, size_t{333}, size_t{4096}}) {
      const std::optional<TableOutcome> blocks = readInBlocks(bytes, labSettings(), block);
      ASSERT_TRUE(blocks) << "blocks of " << block << ", table " << t;
      EXPECT_TRUE(sameOutcome(*blocks, sheet)) << "blocks of " << block << ", table " << t;
    }
  }
}

// A small file gets blocks of its own size. One that grows after it was
// opened, to many times that size, is read on in such blocks: the same data
// set as the sheet's reading of all its bytes.
TEST(OnePassTable, AFileThatGrowsAfterItWasOpenedReadsWhole) {
  const std::string head = "site,S1A1,S1A2\nA,1,2\nB,3,4\nC,5,6\n";
  std::string grown = head;
  for (int r = 0; r < 20000; ++r)
    grown += "P" + std::to_string(r) + "," + std::to_string(r % 97) + ".5," + std::to_string(r % 89) + "\n";
  ASSERT_GT(grown.size(), 4 * (size_t{1} << 16));
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("one_pass_grows_" + std::to_string(::getpid()) + ".csv");
  std::ofstream(file, std::ios::binary) << head;
  SourceLines lines(file.string(), InputLimits{});
  ASSERT_TRUE(lines.open());
  std::ofstream(file, std::ios::binary | std::ios::app) << grown.substr(head.size());
  const std::string_view first = lines.next();
  const std::optional<TableOutcome> blocks = readPlainWideLines(lines, first, labSettings());
  std::filesystem::remove(file);
  ASSERT_TRUE(blocks);
  const TableOutcome sheet = readTableBySheet(grown, labSettings());
  ASSERT_TRUE(sheet.data) << sheet.error;
  EXPECT_EQ(sheet.data->elements.front().sites.size(), 20003u);
  EXPECT_TRUE(sameOutcome(*blocks, sheet));
}

TEST(OnePassTable, FuzzCorpus) {
  const std::filesystem::path corpus = std::filesystem::path(NESTANOVA_SUMMARY_FIXTURES) / "../fuzz/corpus/table";
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (input.size() < 2) continue;
    const TableSettings s =
        fuzzTableSettings(static_cast<uint8_t>(input[0]), static_cast<uint8_t>(input[1]));
    bool taken = false;
    EXPECT_TRUE(sameReading(input.substr(2), s, taken)) << entry.path();
    ++files;
  }
  EXPECT_GT(files, 10u);
}

}  // namespace
}  // namespace nestanova::summary
