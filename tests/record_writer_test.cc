// The record writer: the exact bytes of every kind of record the program
// writes (the fields inside them are tested in fields_test.cc), their delivery to a terminal and to a file, the report file's
// life (create, replace at the first record, byte 26 at closing) and the
// failures of creating and writing it, forced through the fault hook.
#include "textio/record_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/single.h"
#include "test_support.h"
#include "textio/format_string.h"

namespace nestanova {
namespace {

// ---- fixtures --------------------------------------------------------------

/// Records every failure, with the osErrorCode it was raised with, and goes
/// on (or stops); restores the handler and the failure state afterwards.
class FailureRecorder {
 public:
  // One failure as the handler saw it. Both values are copied, so what later happens to the shared
  // failure state does not alter an entry already recorded.
  struct Seen {
    RuntimeErrorCode code;
    uint16_t osErrorCode;
  };

  // The members are set up in the order they are declared, not the order written here: seen first,
  // then the copy of the state, then the handler. The copy is therefore taken before this recorder
  // can receive a failure.
  explicit FailureRecorder(bool goOn = true)
      : savedState_(failureState()), handler_([this, goOn](RuntimeErrorCode code) {
          // The error code has to be read here, while the failure is being raised, because the
          // handler receives only the RuntimeErrorCode as its argument.
          seen.push_back({code, failureState().osErrorCode});
          // True lets the writer carry on after the failure; false makes the raising call throw
          // RunStopped, as StopEndsTheRequest checks.
          return goOn;
        }) {}
  // The state is put back first; the handler member is destroyed after this body and then restores
  // the previous handler.
  ~FailureRecorder() { failureState() = savedState_; }

  // Declared before handler_, so it is destroyed after it: the handler's lambda appends here
  // through this.
  std::vector<Seen> seen;

 private:
  FailureState savedState_;
  ScopedFailureHandler handler_;
};

/// One value of a write request.
struct Item {
  // Tells writeItems which of the three values below to read; the other two keep their defaults.
  enum Kind { text, integer, real } kind;
  std::string_view textValue{};
  int32_t integerValue = 0;
  float realValue = 0.0f;
};
// The item only views the text, so the characters must outlive it. The tables meet this with
// literals and with the strings at namespace scope.
Item T(std::string_view v) { return {Item::text, v}; }
Item I(int32_t v) { return {Item::integer, {}, v}; }
Item R(float v) { return {Item::real, {}, 0, v}; }

// Expects a request to be open already: the caller puts beginWrite before it and endWrite after
// it. An empty list makes no call at all, which is how the empty requests are tested.
void writeItems(std::initializer_list<Item> items) {
  for (const Item& item : items) {
    switch (item.kind) {
      case Item::text: writeText(item.textValue); break;
      case Item::integer: writeInteger(item.integerValue); break;
      case Item::real: writeReal(item.realValue); break;
    }
  }
}

/// The bytes one write request delivers to a memory unit.
std::string request(std::optional<std::string_view> format, std::initializer_list<Item> items,
                    bool isDevice = false) {
  // The unit writes through a pointer to this string, so the request has to be ended before the
  // string is returned.
  std::string bytes;
  OutputUnit unit = memoryUnit(&bytes, isDevice);
  // An empty optional selects a list-directed request; a format string, even one such as "()",
  // selects a formatted one.
  if (format) {
    beginWrite(unit, *format);
  } else {
    beginWrite(unit);
  }
  writeItems(items);
  endWrite();
  return bytes;
}

/// Shows CR, LF and byte 26 so a mismatch is readable.
std::string visible(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c == '\r') {
      out += "<CR>";
    } else if (c == '\n') {
      out += "<LF>";
    } else if (c == 26) {
      out += "<26>";
    } else {
      out += c;
    }
  }
  return out;
}

// ---- list-directed records -------------------------------------------------

struct RecordCase {
  const char* name;
  std::optional<std::string_view> format;
  // The list does not own its items. The array behind it lives as long as the table entry it was
  // written in, so an entry should be used in place, as expectRecords does through pointers, and
  // not copied out of its table.
  std::initializer_list<Item> items;
  std::string bytes;  ///< as delivered to a file
};

// Each case goes through request() with isDevice left false, so the expected bytes are those of a
// file: the record, then CR LF. Both sides pass through visible() to make a mismatch printable.
void expectRecords(const RecordCase* begin, const RecordCase* end) {
  for (const RecordCase* c = begin; c != end; ++c) {
    EXPECT_EQ(visible(request(c->format, c->items)), visible(c->bytes)) << c->name;
  }
}

// With the leading blank this fills 69 columns, so a twelve-column integer field ends exactly in
// column 81; text69 is one character too long for that.
const std::string text68(68, 'a');
const std::string text69(69, 'b');
// The letter changes after character 80, where the record is expected to break: one blank and 80
// characters fill 81 columns.
const std::string text100 = std::string(80, 'c') + std::string(20, 'd');

// An integer after a text takes twelve columns: 1 is preceded by eleven blanks, and 2147483647 by
// two. The smallest integer comes out as one blank and eleven asterisks. It is spelled -2147483647
// - 1 because 2147483648 does not fit an int.
TEST(ListDirected, WorkedExamples) {
  const RecordCase cases[] = {
      {"element line", std::nullopt, {T("--- element"), I(1)}, " --- element           1\r\n"},
      {"mean", std::nullopt, {T("Classical results: Mean = "), R(12.5f)}, " Classical results: Mean =   12.500001\r\n"},
      {"sums of squares",
       std::nullopt,
       {T("Sums of Squares are - "), R(1.0f), R(2345.678f), R(0.001f)},
       " Sums of Squares are -   1.0000000   2345.678  1.0000000E-03\r\n"},
      {"robust mean", std::nullopt, {T("mean = "), R(21.333334f)}, " mean =   21.333333\r\n"},
      {"empty request", std::nullopt, {}, " \r\n"},
      {"integers", std::nullopt, {T("y"), I(0), I(-5), I(2147483647)}, " y           0          -5  2147483647\r\n"},
      {"smallest integer", std::nullopt, {T("y"), I(-2147483647 - 1)}, " y ***********\r\n"},
      {"a field first: no separator", std::nullopt, {I(7), T("x")}, "           7x\r\n"},
      {"texts touch", std::nullopt, {T("ab"), T("cd")}, " abcd\r\n"},
  };
  expectRecords(std::begin(cases), std::end(cases));
}

// From 0.125 up to below 2^25 the field is ten columns wide in F form; 0.1249999, zero and
// 33554432 (2^25) take the E form. The decimals drop by one at 2, 32, 256, 2048, 32768, 262144 and
// 2097152: 2 shows six, 32 shows five and 2097152 shows none, with only the point left.
TEST(ListDirected, RealFieldByMagnitude) {
  struct Case {
    float x;
    const char* field;  ///< after the separator blank that follows "x"
  };
  const Case cases[] = {
      {0.5f, " 0.5000000"},    {0.125f, " 0.1250000"},    {0.1249999f, " 1.2499991E-01"},
      {0.0f, " 0.0000000E+00"}, {7.0f, "  7.000000"},     {100.0f, " 100.00000"},
      {33554432.0f, " 3.3554431E+07"}, {-1.0e20f, "-1.0000000E+20"}, {1.0f, " 1.0000000"},
      {-1.0f, "-1.0000000"},   {0.75f, " 0.7500000"},     {-0.125f, "-0.1250000"},
      {2.0f, "  2.000000"},    {32.0f, "  32.00000"},     {256.0f, "  256.0000"},
      {2048.0f, "  2048.000"}, {32768.0f, "  32768.00"},  {262144.0f, "  262144.0"},
      {2097152.0f, "  2097152."}, {-2097152.0f, " -2097152."}, {Infinity, "??????????????"},
  };
  for (const Case& c : cases) {
    // The text "x" comes first so that the separator blank appears in the record; a number that
    // opens a record has no text to be separated from.
    EXPECT_EQ(visible(request(std::nullopt, {T("x"), R(c.x)})), visible(std::string(" x ") + c.field + "\r\n"))
        << std::hexfloat << c.x;
  }
}

// A record holds 81 columns. After text69, 70 are used: 0.5 needs eleven with its separator and
// ends in column 81, while an integer needs twelve and moves to a new record. After text68, 69 are
// used, and the fifteen columns of 1.0E+20 with its separator would reach 84. A field moves whole;
// only a text is split.
TEST(ListDirected, LineLimit) {
  const RecordCase cases[] = {
      {"68 characters and an integer: 81 columns", std::nullopt, {T(text68), I(12345)},
       " " + text68 + "       12345\r\n"},
      {"69 characters: the integer goes to a new record", std::nullopt, {T(text69), I(12345)},
       " " + text69 + "\r\n       12345\r\n"},
      {"an E field that would pass column 81", std::nullopt, {T(text68), R(1.0e20f)},
       " " + text68 + "\r\n  1.0000000E+20\r\n"},
      {"a real that fits to column 81", std::nullopt, {T(text69), R(0.5f)},
       " " + text69 + "  0.5000000\r\n"},
      {"a long text goes on in column 2", std::nullopt, {T(text100)},
       " " + std::string(80, 'c') + "\r\n " + std::string(20, 'd') + "\r\n"},
  };
  expectRecords(std::begin(cases), std::end(cases));
}

TEST(ListDirected, FFieldShowsTheValueToItsLastDecimal) {
  // Over seeded values of every list-directed F magnitude: the field holds
  // the value to within one unit of its last decimal plus two units in the
  // value's last binary place. (The eighth digit lies below a binary32's
  // precision, and each step of ten truncates a little, so the digits may
  // stray by more than the half that is added.)
  std::mt19937 rng(10);
  // The generator has a fixed seed, so a failure can be repeated.
  for (int i = 0; i < 20'000; ++i) {
    // The first factor lies in [0.5, 1) and the exponent in -2 to 25, which gives the bounds noted
    // below. They hold whichever of the two rng() calls is evaluated first.
    const float magnitude = std::ldexp(0.5f + static_cast<float>(rng() % 1'000'000) / 2e6f,
                                       static_cast<int>(rng() % 28) - 2);  // [0.125, 2^25)
    const float x = (rng() & 1) != 0 ? -magnitude : magnitude;
    const std::string record = request(std::nullopt, {R(x)});
    // Drops the leading blank and the CR LF: a record of 13 bytes leaves the ten-column field.
    const std::string field = record.substr(1, record.size() - 3);
    ASSERT_EQ(field.size(), 10u) << visible(record);
    const size_t point = field.find('.');
    ASSERT_NE(point, std::string::npos) << field;
    // For "  32.00000" the point is at index 4, so 10 - 4 - 1 gives five decimals and a unit of
    // 0.00001. For "  2097152." the result is zero and the unit is 1.
    const int decimals = static_cast<int>(field.size() - point - 1);
    const long double unit = std::pow(10.0L, -decimals);
    // A binary32's last place is between 2^-24 and 2^-23 of its value, so the second term always
    // allows at least two such places.
    EXPECT_LE(std::fabs(shownValue(field) - x), unit + std::fabs(x) * 0x1p-22L)
        << std::hexfloat << x << " -> '" << field << "'";
  }
}

// ---- formatted records -----------------------------------------------------

TEST(Formatted, WorkedExamples) {
  // In the first case 12345.679 fills all nine columns of f9.3 and so touches the -1.250 before
  // it. In the asterisk case the field that overflows still uses up its f8.3, and the next real
  // takes the second one.
  const RecordCase cases[] = {
      {"sigma values",
       "(1x,a,3f9.3)",
       {T("Sigma values(geochem, sampling, analysis)     - "), R(0.5f), R(-1.25f), R(12345.678f)},
       " Sigma values(geochem, sampling, analysis)     -     0.500   -1.25012345.679\r\n"},
      {"percent shares",
       "(1x,a,3f9.2)",
       {T("Percent variance(geochem, sampling, analysis) - "), R(33.333333f), R(66.666664f), R(0.0f)},
       " Percent variance(geochem, sampling, analysis) -     33.33    66.67     0.00\r\n"},
      {"total sigma", "(1x,a,f8.3)", {T("sigma (total) - "), R(3.14159f)}, " sigma (total) -    3.142\r\n"},
      {"text only", "(1x,a)", {T("Robust results:")}, " Robust results:\r\n"},
      {"blanks and upper case", "( 1X , A , F8.3 )", {T("s"), R(3.14159f)}, " s   3.142\r\n"},
      {"asterisks and the record goes on", "(1x,a,f8.3,f8.3)", {T("s"), R(9999.999f), R(1.0f)},
       " s********   1.000\r\n"},
      {"skips left at the end count", "(1x,a,3x)", {T("ab")}, " ab   \r\n"},
      {"no item: the skip is carried out", "(1x,a)", {}, " \r\n"},
      {"no leading skip", "(a,f8.3)", {T("t"), R(0.5f)}, "t   0.500\r\n"},
      {"a text keeps its trailing blanks", "(1x,a)", {T("end  ")}, " end  \r\n"},
  };
  expectRecords(std::begin(cases), std::end(cases));
}

// When items remain after the last format item, the record ends and the format starts over, its 1x
// included, which is why b also follows a blank. An item that does not match its format item takes
// its list-directed field without the separator: 42 fills eleven columns, not the eight of f8.3.
TEST(Formatted, ValuesBeyondTheFormat) {
  const RecordCase cases[] = {
      {"format used up: a new record, the format again", "(1x,a,f8.3)", {T("a"), R(1.0f), T("b"), R(2.0f)},
       " a   1.000\r\n b   2.000\r\n"},
      {"a real where the format has a text", "(1x,a)", {R(0.5f)}, "  0.5000000\r\n"},
      {"an integer takes the list-directed field", "(1x,a,f8.3)", {T("n"), I(42)}, " n         42\r\n"},
  };
  expectRecords(std::begin(cases), std::end(cases));
}

TEST(Formatted, ReadsFormatStrings) {
  struct Case {
    const char* text;
    std::vector<FormatItem> items;
    bool complete;
  };
  using K = FormatItemKind;
  // The expected items list kind, repeat, width and decimals. The number before f or a is a
  // repeat, but the number before x is the width: 12x is one skip of twelve. A bare x counts as
  // 1x. When reading fails, the items before the trouble are kept and only complete turns false,
  // as with (1x,i5), which keeps its skip.
  const Case cases[] = {
      {"(1x,a,3f9.3)", {{K::skip, 1, 1, 0}, {K::text, 1, 0, 0}, {K::real, 3, 9, 3}}, true},
      {"(1X, A ,F8.3)", {{K::skip, 1, 1, 0}, {K::text, 1, 0, 0}, {K::real, 1, 8, 3}}, true},
      {"( 1x , a )", {{K::skip, 1, 1, 0}, {K::text, 1, 0, 0}}, true},
      {"(x,2a,12x)", {{K::skip, 1, 1, 0}, {K::text, 2, 0, 0}, {K::skip, 1, 12, 0}}, true},
      {"()", {}, true},
      {"(1x,i5)", {{K::skip, 1, 1, 0}}, false},
      {"(1x,a", {{K::skip, 1, 1, 0}, {K::text, 1, 0, 0}}, false},
      {"(f9)", {}, false},
      {"1x,a", {}, false},
      {"(1x,a)x", {{K::skip, 1, 1, 0}, {K::text, 1, 0, 0}}, false},
  };
  for (const Case& c : cases) {
    const FormatString format = readFormat(c.text);
    // Has to stop the test on a mismatch, since the loop below indexes format.items by the
    // expected size.
    ASSERT_EQ(format.count, static_cast<int>(c.items.size())) << c.text;
    for (size_t i = 0; i < c.items.size(); ++i) {
      const FormatItem& got = format.items[i];
      const FormatItem& want = c.items[i];
      EXPECT_TRUE(got.kind == want.kind && got.repeat == want.repeat && got.width == want.width &&
                  got.decimals == want.decimals)
          << c.text << " item " << i;
    }
    EXPECT_EQ(format.complete, c.complete) << c.text;
  }
}

// ---- delivery ----------------------------------------------------------------

/// Points the console unit into memory, as a terminal or redirected, and
/// puts it back afterwards.
class ConsoleInMemory {
 public:
  // Copies the whole unit before changing it, so the destructor can restore the target, the device
  // flag and the written flag together.
  explicit ConsoleInMemory(bool isDevice) : saved_(consoleUnit()) {
    // The unit now points into this object, which must therefore stay where it is while the
    // console is in use.
    consoleUnit().memory = &bytes;
    consoleUnit().isDevice = isDevice;
    // Cleared because finishOutput treats a terminal that was written to differently from an
    // untouched one; output from an earlier test must not count here.
    consoleUnit().written = false;
  }
  // Runs before bytes is destroyed, so the console unit is not left pointing at a dead string.
  ~ConsoleInMemory() { consoleUnit() = saved_; }
  std::string bytes;

 private:
  OutputUnit saved_;
};

// Four requests: three single texts and one text with an integer, so that the same dialogue can be
// compared on a terminal and in a redirected console.
void writeConsoleDialogue() {
  for (const std::string_view line :
       {"Classical & Robust ANOVA: results in RESULTS.LIS", "Enter file name of raw data  ", "# elements "}) {
    beginWrite(consoleUnit());
    writeText(line);
    endWrite();
  }
  beginWrite(consoleUnit());
  writeText("--- element");
  writeInteger(1);
  endWrite();
}

// On a terminal the CR LF comes before each record and the record's leading blank is left out, so
// the cursor stays behind a prompt such as "# elements ". The last line is thus still open after
// the dialogue, and finishOutput ends it.
TEST(Delivery, TerminalGetsTheLineEndFirst) {
  ConsoleInMemory console(true);
  writeConsoleDialogue();
  EXPECT_TRUE(consoleUnit().written);
  finishOutput(RunEnd::normal);
  EXPECT_EQ(visible(console.bytes),
            visible("\r\nClassical & Robust ANOVA: results in RESULTS.LIS\r\nEnter file name of raw data  "
                    "\r\n# elements \r\n--- element           1\r\n"));
}

// Here each record keeps its leading blank and is followed by its own CR LF, so finishOutput has
// nothing to add.
TEST(Delivery, RedirectedConsoleGetsWholeLines) {
  ConsoleInMemory console(false);
  writeConsoleDialogue();
  finishOutput(RunEnd::normal);
  EXPECT_EQ(visible(console.bytes),
            visible(" Classical & Robust ANOVA: results in RESULTS.LIS\r\n Enter file name of raw data  \r\n"
                    " # elements \r\n --- element           1\r\n"));
}

// The closing CR LF is tied to the written flag: with no record delivered there is no open line to
// end.
TEST(Delivery, UnwrittenTerminalGetsNothingAtTheEnd) {
  ConsoleInMemory console(true);
  finishOutput(RunEnd::normal);
  EXPECT_EQ(console.bytes, "");
}

TEST(Delivery, WriteFailures) {
  struct Case {
    const char* name;
    bool isDevice;
    std::initializer_list<Item> items;
    FileFault fault;  ///< for the first write; the second goes through
    RuntimeErrorCode code;
    uint16_t osErrorCode;
    std::string stored;
  };
  // Which failure is named depends on where the bytes stop. To a file, hello is one blank, five
  // letters and CR LF, eight bytes: three stored lose the line, six or seven lose only its end. To
  // a terminal the CR LF leads, so four stored bytes are CR LF and "he", a lost line. A refusal
  // carries its error code; a short write carries 0.
  const Case cases[] = {
      {"refused: the line is lost", false, {T("hello")}, {.refuseWith = ENOSPC}, failure::LineLost, ENOSPC, ""},
      {"fewer characters stored", false, {T("hello")}, {.storeOnly = 3}, failure::LineLost, 0, " he"},
      {"nothing stored, no refusal", false, {T("hello")}, {.storeOnly = 0}, failure::LineLost, 0, ""},
      {"characters stored, line end cut", false, {T("hello")}, {.storeOnly = 7}, failure::LineEndLost, 0,
       " hello\r"},
      {"characters stored, line end lost", false, {T("hello")}, {.storeOnly = 6}, failure::LineEndLost, 0,
       " hello"},
      {"terminal refused", true, {T("hello")}, {.refuseWith = EIO}, failure::LineLost, EIO, ""},
      {"terminal cut in the text", true, {T("hello")}, {.storeOnly = 4}, failure::LineLost, 0, "\r\nhe"},
      {"terminal, empty record cut", true, {}, {.storeOnly = 1}, failure::LineEndLost, 0, "\r"},
  };
  for (const Case& c : cases) {
    FailureRecorder failures;
    std::string bytes;
    OutputUnit unit = memoryUnit(&bytes, c.isDevice);
    int writes = 0;
    // The counter moves only on write requests, because && stops before it for the others. The
    // first write meets the fault and later ones get an empty FileFault, which lets them through.
    unit.faultHook = [&](FileRequest r, size_t) { return r == FileRequest::write && writes++ == 0 ? c.fault : FileFault{}; };
    beginWrite(unit);
    writeItems(c.items);
    endWrite();
    // Stops the test when nothing was recorded, since the next lines read the first entry.
    ASSERT_EQ(failures.seen.size(), 1u) << c.name;
    EXPECT_EQ(failures.seen[0].code, c.code) << c.name;
    EXPECT_EQ(failures.seen[0].osErrorCode, c.osErrorCode) << c.name;
    EXPECT_EQ(visible(bytes), visible(c.stored)) << c.name;

    // Going on, the next request is delivered as usual.
    bytes.clear();
    // The same unit is used again, with no reset, to show that neither the failure nor the partly
    // stored record carries over.
    beginWrite(unit);
    writeText("next");
    endWrite();
    EXPECT_EQ(visible(bytes), visible(c.isDevice ? "\r\nnext" : " next\r\n")) << c.name;
    EXPECT_EQ(failures.seen.size(), 1u) << c.name;
  }
}

// With a handler that answers false, the failure leaves endWrite as an exception, and the request
// must be closed on that path too.
TEST(Delivery, StopEndsTheRequest) {
  FailureRecorder failures(/*goOn=*/false);
  std::string bytes;
  OutputUnit unit = memoryUnit(&bytes, false);
  unit.faultHook = [](FileRequest, size_t) { return FileFault{.refuseWith = ENOSPC}; };
  beginWrite(unit);
  writeText("lost");
  EXPECT_THROW(endWrite(), RunStopped);
  // The request is over: an item call now writes nothing anywhere.
  unit.faultHook = nullptr;
  writeText("stray");
  // With the hook removed nothing would refuse this write, so the empty string checked next shows
  // that the stopped request was not resumed.
  endWrite();
  EXPECT_EQ(bytes, "");
  ASSERT_EQ(failures.seen.size(), 1u);
  EXPECT_EQ(failures.seen[0].code, (failure::LineLost));
}

// ---- the report unit ---------------------------------------------------------

std::string readFile(const std::filesystem::path& path) {
  // Binary mode keeps CR, LF and byte 26 as stored. A file that cannot be opened also reads as an
  // empty string, so tests that care about the difference check for existence separately.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  // Replaces any earlier content. The stream is a temporary, so it is flushed and closed by the
  // end of this statement and the bytes can be read at once.
  std::ofstream(path, std::ios::binary) << bytes;
}

// One complete list-directed request; in the report file the text arrives as a blank, the text and
// CR LF.
void writeLine(OutputUnit& unit, std::string_view text) {
  beginWrite(unit);
  writeText(text);
  endWrite();
}

/// A fresh temporary directory per test; the report unit is detached and
/// its fault hook removed afterwards.
class ReportUnit : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place with the name it chose.
    char pattern[] = "/tmp/nestanova-report-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Only the name is set; no file exists until a test or openReportUnit creates it.
    path_ = dir_ / "results.lis";
  }
  void TearDown() override {
    // Must come before closeUnit: hooks set by the tests capture local variables by reference, and
    // those are gone once the test body has ended.
    reportUnit().faultHook = nullptr;
    {
      // Takes in any failure raised by this last close and restores the failure state at the end
      // of the block, before the next test.
      FailureRecorder quiet;
      closeUnit(reportUnit());
    }
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path dir_;
  std::filesystem::path path_;
};

TEST_F(ReportUnit, CreatesAMissingFileAndEndsItWithByte26) {
  FailureRecorder failures;
  // The blanks around the name are not part of it: the recorded file name and the file created are
  // both without them.
  openReportUnit("  " + path_.string() + " ");
  EXPECT_EQ(failureState().lastFileName, path_.string());
  ASSERT_TRUE(std::filesystem::exists(path_));
  EXPECT_EQ(readFile(path_), "");  // created at once
  writeLine(reportUnit(), "hello");
  writeLine(reportUnit(), "world");
  EXPECT_EQ(readFile(path_), " hello\r\n world\r\n");  // each line as it is delivered
  closeUnit(reportUnit());
  EXPECT_EQ(visible(readFile(path_)), visible(" hello\r\n world\r\n\x1a"));
  EXPECT_TRUE(failures.seen.empty());
}

TEST_F(ReportUnit, ReplacesAnExistingFileAtTheFirstRecord) {
  FailureRecorder failures;
  writeFile(path_, "an older report\r\n\x1a");
  openReportUnit(path_.string());
  EXPECT_EQ(readFile(path_), "an older report\r\n\x1a");  // untouched for the moment
  // Placed before any text is written to show that opening the request, not delivering the record,
  // empties the file.
  beginWrite(reportUnit());
  EXPECT_EQ(readFile(path_), "");  // made anew by the first request
  writeText("new");
  endWrite();
  writeLine(reportUnit(), "second");
  closeUnit(reportUnit());
  EXPECT_EQ(visible(readFile(path_)), visible(" new\r\n second\r\n\x1a"));
  EXPECT_TRUE(failures.seen.empty());
}

TEST_F(ReportUnit, RunWithoutRecords) {
  FailureRecorder failures;
  writeFile(path_, "kept");
  openReportUnit(path_.string());
  // Closing without a request leaves an existing file alone, since it is emptied only by the first
  // beginWrite.
  closeUnit(reportUnit());
  EXPECT_EQ(readFile(path_), "kept");  // no byte 26, not emptied

  const auto fresh = dir_ / "fresh.lis";
  openReportUnit(fresh.string());
  // The other way to end: finishOutput closes the report unit as well. The new file stays at zero
  // bytes because byte 26 is written only after a record.
  finishOutput(RunEnd::normal);
  EXPECT_TRUE(std::filesystem::exists(fresh));
  EXPECT_EQ(readFile(fresh), "");
  EXPECT_TRUE(failures.seen.empty());
}

TEST_F(ReportUnit, FinishOutputClosesAndDropsAnUnfinishedRecord) {
  FailureRecorder failures;
  openReportUnit(path_.string());
  writeLine(reportUnit(), "done");
  beginWrite(reportUnit(), "(1x,a,f8.3)");
  writeText("unfinished");
  // The record has its text but lacks endWrite, so it is dropped. Byte 26 then follows directly
  // after the last complete record.
  finishOutput(RunEnd::normal);
  EXPECT_FALSE(reportUnit().attached);
  EXPECT_EQ(visible(readFile(path_)), visible(" done\r\n\x1a"));
}

TEST_F(ReportUnit, ReadOnlyFileCannotBeMadeAnew) {
  FailureRecorder failures;
  writeFile(path_, "read only");
  openReportUnit(path_.string());
  int replaceAttempts = 0;
  reportUnit().faultHook = [&](FileRequest r, size_t) {
    // Everything except the replacement goes through, so the failure can come only from making the
    // file anew.
    if (r != FileRequest::replace) return FileFault{};
    ++replaceAttempts;
    return FileFault{.refuseWith = EACCES};
  };
  beginWrite(reportUnit());
  writeText("given up");
  writeReal(1.0f);
  endWrite();
  // One failure for the whole request, although two items and endWrite follow beginWrite: the
  // remaining calls do not report it again.
  ASSERT_EQ(failures.seen.size(), 1u);
  EXPECT_EQ(failures.seen[0].code, (failure::ReplaceFailed));
  EXPECT_EQ(failures.seen[0].osErrorCode, EACCES);

  // Every later request fails again, without touching the file.
  writeLine(reportUnit(), "again");
  beginWrite(reportUnit(), "(1x,a)");
  endWrite();
  // The third failure comes from a formatted request with no items, so a request fails even when
  // it has nothing to write.
  ASSERT_EQ(failures.seen.size(), 3u);
  EXPECT_EQ(failures.seen[1].code, (failure::ReplaceFailed));
  EXPECT_EQ(failures.seen[2].code, (failure::ReplaceFailed));
  // The unit remembers the refusal: the later requests report it again without asking for another
  // replacement.
  EXPECT_EQ(replaceAttempts, 1);
  closeUnit(reportUnit());
  EXPECT_EQ(readFile(path_), "read only");
}

TEST_F(ReportUnit, ReadOnlyFileOnDisk) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
  FailureRecorder failures;
  writeFile(path_, "read only");
  // Removes write permission from the file only. The directory stays writable, so TearDown can
  // still delete it.
  ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
  openReportUnit(path_.string());
  writeLine(reportUnit(), "x");
  ASSERT_EQ(failures.seen.size(), 1u);
  EXPECT_EQ(failures.seen[0].code, (failure::ReplaceFailed));
  EXPECT_EQ(failures.seen[0].osErrorCode, EACCES);
  EXPECT_EQ(readFile(path_), "read only");
}

TEST_F(ReportUnit, FileThatCannotBeCreated) {
  FailureRecorder failures;
  // The parent directory does not exist, so creation fails with ENOENT from the system itself,
  // without a hook.
  const auto missing = dir_ / "no such directory" / "results.lis";
  openReportUnit(missing.string());
  ASSERT_EQ(failures.seen.size(), 1u);
  EXPECT_EQ(failures.seen[0].code, (failure::CreateFailed));
  EXPECT_EQ(failures.seen[0].osErrorCode, ENOENT);
  // The name is recorded even though the file could not be created.
  EXPECT_EQ(failureState().lastFileName, missing.string());

  // This request reports CreateFailed, the failure of the opening, and not a failure of its own.
  writeLine(reportUnit(), "lost");  // later writes fail again
  ASSERT_EQ(failures.seen.size(), 2u);
  EXPECT_EQ(failures.seen[1].code, (failure::CreateFailed));
  finishOutput(RunEnd::normal);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ReportUnit, CreateRefusedThroughTheHook) {
  FailureRecorder failures;
  // Set before openReportUnit because creation is asked for during opening, which leaves an
  // installed hook in place.
  reportUnit().faultHook = [](FileRequest r, size_t) {
    return r == FileRequest::create ? FileFault{.refuseWith = EROFS} : FileFault{};
  };
  openReportUnit(path_.string());
  ASSERT_EQ(failures.seen.size(), 1u);
  EXPECT_EQ(failures.seen[0].code, (failure::CreateFailed));
  EXPECT_EQ(failures.seen[0].osErrorCode, EROFS);
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(ReportUnit, RefusedByteTwentySixAtTheEndOfTheRun) {
  // Reported at a normal end only: after a stop the run has reported the
  // failure that stopped it and reports no other.
  for (const RunEnd end : {RunEnd::normal, RunEnd::stopped}) {
    // A new recorder for each round, so the count of failures starts at zero.
    FailureRecorder failures;
    // The second round must also start with a missing file; the first one leaves its report
    // behind.
    std::filesystem::remove(path_);
    // The hook from the previous round refuses every kind of request and would stop the file from
    // being created.
    reportUnit().faultHook = nullptr;
    openReportUnit(path_.string());
    writeLine(reportUnit(), "done");
    // Installed only after the line has been delivered, so what it refuses is byte 26.
    reportUnit().faultHook = [](FileRequest, size_t) { return FileFault{.refuseWith = EFBIG}; };
    finishOutput(end);
    EXPECT_FALSE(reportUnit().attached);
    EXPECT_EQ(visible(readFile(path_)), visible(" done\r\n"));
    if (end == RunEnd::normal) {
      ASSERT_EQ(failures.seen.size(), 1u);
      EXPECT_EQ(failures.seen[0].code, (failure::LineLost));
      EXPECT_EQ(failures.seen[0].osErrorCode, EFBIG);
    } else {
      // The refusal happens in this round too, as the missing byte 26 shows, but it is not
      // reported.
      EXPECT_TRUE(failures.seen.empty());
    }
  }
}

TEST_F(ReportUnit, WriteFailuresOnTheFile) {
  FailureRecorder failures;
  openReportUnit(path_.string());
  std::vector<FileFault> faults = {{.refuseWith = ENOSPC}, {.storeOnly = 3}, {.storeOnly = 5}};
  size_t next = 0;
  reportUnit().faultHook = [&](FileRequest r, size_t) {
    // Each write takes the next fault in order; once the three are used up, writes go through,
    // including the one for byte 26 at closing.
    return r == FileRequest::write && next < faults.size() ? faults[next++] : FileFault{};
  };
  writeLine(reportUnit(), "refused");
  writeLine(reportUnit(), "short");
  writeLine(reportUnit(), "cut");
  writeLine(reportUnit(), "whole");
  closeUnit(reportUnit());
  ASSERT_EQ(failures.seen.size(), 3u);
  EXPECT_EQ(failures.seen[0].code, (failure::LineLost));
  EXPECT_EQ(failures.seen[0].osErrorCode, ENOSPC);
  EXPECT_EQ(failures.seen[1].code, (failure::LineLost));
  EXPECT_EQ(failures.seen[1].osErrorCode, 0);  // a full disk: fewer stored, no refusal
  EXPECT_EQ(failures.seen[2].code, (failure::LineEndLost));
  // Bytes already stored stay in the file and the next record follows them directly. The first
  // line leaves nothing, " short" leaves its first three bytes, and " cut" with CR LF is six
  // bytes, of which five are kept, so only its LF is missing.
  EXPECT_EQ(visible(readFile(path_)), visible(" sh cut\r whole\r\n\x1a"));
}

}  // namespace
}  // namespace nestanova
