// The free-form reader: separators, nulls, repeats, slashes, integers and
// reals, the line rules of files and devices, and every failure it reports,
// driven by sources in memory, by files on disk and by a pipe.
#include "textio/free_form_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "base/failure.h"
#include "test_support.h"
#include "textio/decimal_steps.h"

namespace nestanova {

std::ostream& operator<<(std::ostream& out, RuntimeErrorCode c) {
  return out << int{c.failureClass} << '/' << int{c.subclass};
}

namespace {

using Codes = std::vector<RuntimeErrorCode>;

/// What a target holds when no value was written to it.
constexpr int32_t U = -77;
constexpr float UR = -0x1.5p-7f;

/// One request on a fresh memory source with `count` integer targets.
struct Integers {
  std::vector<int32_t> values;
  Codes codes;
};
Integers readIntegers(std::string_view text, int count) {
  RecordFailures failures;
  InputSource source;
  openMemorySource(source, text);
  std::vector<int32_t> values(static_cast<size_t>(count), U);
  ReadRequest request = beginRead(source);
  for (auto& v : values) readInteger(request, v);
  endRead(request);
  return {values, failures.codes};
}

struct Reals {
  std::vector<float> values;
  Codes codes;
};
Reals readReals(std::string_view text, int count) {
  RecordFailures failures;
  InputSource source;
  openMemorySource(source, text);
  std::vector<float> values(static_cast<size_t>(count), UR);
  ReadRequest request = beginRead(source);
  for (auto& v : values) readReal(request, v);
  endRead(request);
  return {values, failures.codes};
}

std::string hex(const std::vector<float>& values) {
  std::string out;
  char buffer[40];
  for (float v : values) {
    std::snprintf(buffer, sizeof buffer, "%a ", static_cast<double>(v));
    out += buffer;
  }
  return out;
}

/// Bitwise equality, so that 0.0 and −0.0 differ.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i])) return false;
  }
  return true;
}

/// The exact oracle for a mantissa: m rounded to 24 significant bits, a
/// remainder of half the last place or more rounding up in magnitude, by
/// integer arithmetic alone.
float nearestTiesAway(uint64_t m) {
  const int bits = 64 - std::countl_zero(m);
  if (bits <= 24) return static_cast<float>(m);
  const int dropped = bits - 24;
  uint64_t kept = m >> dropped;
  if ((m >> (dropped - 1)) & 1u) ++kept;
  return std::ldexp(static_cast<float>(kept), dropped);
}

/// The value the reader must give for mantissa M and decimal exponent N:
/// M rounded by the oracle, then the decimal steps.
float fromParts(uint64_t m, int n) {
  bool outOfRange = false;
  const float value = scaleByTen(nearestTiesAway(m), n, outOfRange);
  EXPECT_FALSE(outOfRange);
  return value;
}

struct IntegerRow {
  const char* text;
  std::vector<int32_t> expected;
};

void checkIntegers(const char* family, const std::vector<IntegerRow>& rows) {
  for (const auto& row : rows) {
    const auto got = readIntegers(row.text, static_cast<int>(row.expected.size()));
    EXPECT_EQ(got.values, row.expected) << family << ": '" << row.text << "'";
    EXPECT_TRUE(got.codes.empty()) << family << ": '" << row.text << "'";
  }
}

TEST(FreeForm, Separators) {
  checkIntegers("separators", {
      {"20 2 2", {20, 2, 2}},
      {"20,2,2", {20, 2, 2}},
      {"20 , 2 , 2", {20, 2, 2}},
      {"20\t2\t2", {20, 2, 2}},
      {"  \t 20   2,\t2  ", {20, 2, 2}},
      {"20 2\r\n2", {20, 2, 2}},             // the read waits for the next line
      {"20\r\n\r\n   \r\n2 2", {20, 2, 2}},  // empty and blank lines are passed over
      {"20 2 2 7", {20, 2, 2}},              // the 7 is never read
      {"1\r\n,2", {1, 2}},                   // the line end ended 1; the comma is its separator
  });
}

TEST(FreeForm, Nulls) {
  checkIntegers("nulls", {
      {"1,,2", {1, U, 2}},
      {"1 ,,2", {1, U, 2}},
      {"1 , , 2", {1, U, 2}},
      {",2,3", {U, 2, 3}},
      {" ,2", {U, 2}},
      {",,,", {U, U, U}},
      {"1,2,,", {1, 2, U}},
      {"1,2,\r\n3", {1, 2, 3}},  // a comma after a comma-ended value is not needed
  });
}

TEST(FreeForm, Repeats) {
  checkIntegers("repeats", {
      {"3*7", {7, 7, 7}},
      {"3*2", {2, 2, 2}},
      {"2*5 9", {5, 5, 9}},
      {"2*5,9", {5, 5, 9}},
      {"1*5 6 7", {5, 6, 7}},
      {"3*", {U, U, U}},
      {"2* 9", {U, U, 9}},
      {"2*,9", {U, U, 9}},
      {"2*\r\n9", {U, U, 9}},
      {"1,2*,9", {1, U, U, 9}},
      {"5*1", {1, 1, 1}},  // the rest lapses at the end of the request
      {"2147483647*4 8", {4, 4}},
      {"2*-3", {-3, -3}},
  });
  const auto reals = readReals("3*1.5 2*", 5);
  EXPECT_TRUE(sameBits(reals.values, {0x1.8p0f, 0x1.8p0f, 0x1.8p0f, UR, UR})) << hex(reals.values);

  // A repeat never reaches into the next request.
  RecordFailures failures;
  InputSource source;
  openMemorySource(source, "5*1\r\n2 3\r\n");
  int32_t a = U, b = U, c = U;
  ReadRequest first = beginRead(source);
  readInteger(first, a);
  endRead(first);
  ReadRequest second = beginRead(source);
  readInteger(second, b);
  readInteger(second, c);
  endRead(second);
  EXPECT_EQ(std::vector<int32_t>({a, b, c}), std::vector<int32_t>({1, 2, 3}));
  EXPECT_TRUE(failures.codes.empty());
}

TEST(FreeForm, Slashes) {
  checkIntegers("slashes", {
      {"20/", {20, U, U}},
      {"/", {U, U, U}},
      {"/ 1 2", {U, U}},
      {"1,/", {1, U, U}},
      {"1 2/3", {1, 2, U}},
      {"3*4/", {4, 4, 4, U}},  // the slash waits until the repeats are given out
      {"2*/ 5", {U, U, U}},
      {"1,,/", {1, U, U}},
  });
}

struct FailureRow {
  const char* text;
  RuntimeErrorCode code;
};

TEST(FreeForm, Integers) {
  checkIntegers("integers", {
      {"+7", {7}},
      {"-7", {-7}},
      {"0007", {7}},
      {"-0", {0}},
      {"2147483647", {2147483647}},
      {"-2147483647", {-2147483647}},
  });
  const FailureRow failures[] = {
      {"2147483648", {9, 42}},
      {"-2147483648", {9, 42}},
      {"99999999999x", {9, 42}},  // found at the digit, before the x is looked at
      {"3.0", {9, 39}},
      {"3e0", {9, 39}},
      {"1E3", {9, 39}},
      {"12abc", {9, 39}},
      {"+5*3", {9, 39}},
      {"2*3*4", {9, 39}},
      {"abc", {9, 37}},
      {"-", {9, 37}},
      {"- 5", {9, 37}},
      {"+,5", {9, 37}},
      {".5", {9, 37}},
  };
  for (const auto& row : failures) {
    const auto got = readIntegers(row.text, 2);
    EXPECT_EQ(got.values, std::vector<int32_t>({U, U})) << "'" << row.text << "'";
    EXPECT_EQ(got.codes, Codes{row.code}) << "'" << row.text << "'";
  }
}

struct RealRow {
  const char* text;
  float expected;
};

TEST(FreeForm, Reals) {
  const RealRow rows[] = {
      {".5", 0x1p-1f},
      {"5.", 0x1.4p2f},
      {"+7", 0x1.cp2f},
      {"-.5E-1", -0x1.99999ap-5f},  // 5 × 10^-2: the steps give the nearest single here
      {"1.5E3", 0x1.77p10f},
      {"1.5e3", 0x1.77p10f},
      {"1.5D3", 0x1.77p10f},
      {"1.5d3", 0x1.77p10f},
      {"1.5+3", 0x1.77p10f},
      {"15.E+2", 0x1.77p10f},
      {"150000e-2", 0x1.77p10f},
      {"1.5-3", 0x1.89374cp-10f},
      {"1E", 1.0f},  // a letter with no digits adds nothing
      {"1E+", 1.0f},
      {".", 0.0f},
      {"-", 0.0f},
      {"+", 0.0f},
      {"E3", 0.0f},
      {"-E3", 0.0f},
      {"0E99", 0.0f},
      {"0E3200", 0.0f},
      {"-0", 0.0f},  // stored as +0.0
      {"-0.0E5", 0.0f},
      {"1E-46", 0.0f},
      {"1E-38", 0.0f},  // below 2^-126: flushed without a report
      {"1E-78", 0.0f},
      {"00000000000000000001", 1.0f},  // leading zeros keep M at 0
      {"16777217", 0x1.000002p24f},  // 2^24 + 1, halfway: away from zero
      {"-16777217", -0x1.000002p24f},
      {"2147483647", 0x1p31f},
  };
  for (const auto& row : rows) {
    const auto got = readReals(row.text, 1);
    EXPECT_TRUE(sameBits(got.values, {row.expected}))
        << "'" << row.text << "': got " << hex(got.values) << "want " << hex({row.expected});
    EXPECT_TRUE(got.codes.empty()) << "'" << row.text << "'";
  }

  // A sign and then a blank is a value of its own.
  const auto split = readReals("- 1.5", 2);
  EXPECT_TRUE(sameBits(split.values, {0.0f, 0x1.8p0f})) << hex(split.values);

  const FailureRow failures[] = {
      {"abc", {9, 49}},
      {"12abc", {9, 49}},
      {"1.2.3", {9, 49}},
      {"1.5E3E", {9, 49}},
      {"1*2*3", {9, 49}},
      {"1E39", {9, 68}},
      {"1E78", {9, 68}},
      {"1e99x", {9, 68}},  // the value is judged before the character after it
      {"1E3200", {9, 68}},
      {"1E32000", {9, 67}},
      {"1E-32000", {9, 67}},
      {"0E32000", {9, 67}},
      {"1E31999", {9, 68}},
  };
  for (const auto& row : failures) {
    const auto got = readReals(row.text, 2);
    EXPECT_TRUE(sameBits(got.values, {UR, UR})) << "'" << row.text << "'";
    EXPECT_EQ(got.codes, Codes{row.code}) << "'" << row.text << "'";
  }
}

struct PartsRow {
  const char* text;
  uint64_t mantissa;
  int scale;
};

TEST(FreeForm, MantissaDigitsBeyondTheLimitAreDropped) {
  const PartsRow rows[] = {
      {"1234567890123", 1234567890, 3},
      {"1234567890.123", 1234567890, 0},
      {"2147483647999", 2147483647, 3},
      {"2147483648", 214748364, 1},
      // Once dropping has begun, a later digit that would fit is dropped too.
      {"21474836480", 214748364, 2},
      {"21474836480E-5", 214748364, -3},
      {"0.00000000001234567890123", 1234567890, -20},
      {"123.456E-10", 123456, -13},
      {"1234567890123E-20", 1234567890, -17},
  };
  for (const auto& row : rows) {
    const auto got = readReals(row.text, 1);
    const float want = fromParts(row.mantissa, row.scale);
    EXPECT_TRUE(sameBits(got.values, {want}))
        << "'" << row.text << "': got " << hex(got.values) << "want " << hex({want});
    EXPECT_TRUE(got.codes.empty());
  }
  // Keeping the late 0 (M = 2147483640, N = −4) would end one bit lower:
  // the decimal steps truncate differently from a different start.
  EXPECT_EQ(readReals("21474836480E-5", 1).values, std::vector<float>{0x1.a36e3p17f});
  EXPECT_EQ(fromParts(2147483640, -4), 0x1.a36e2ep17f);
}

/// Every integer mantissa rounds ties away from zero, whatever the position
/// of the point and the exponent that compensates it: a prime-stride walk
/// over 1 .. 2^31 − 1, checked against the integer oracle.
TEST(FreeForm, MantissasAgainstTheExactOracle) {
  constexpr int Count = 20000;
  constexpr int PerLine = 8;
  std::string integers, shifted;
  std::vector<uint32_t> mantissas;
  uint32_t m = 1;
  for (int i = 0; i < Count; ++i) {
    m = static_cast<uint32_t>((uint64_t{m} + 2'147'479'273u) % 2'147'483'647u);
    if (m == 0) m = 1;
    mantissas.push_back(m);
    const std::string digits = std::to_string(m);
    integers += (i % 2 ? "-" : "") + digits;
    // The same mantissa with a point after its first digit and an exponent
    // giving the point back: M and N are those of the plain integer.
    const int back = static_cast<int>(digits.size()) - 1;
    shifted += digits.substr(0, 1) + "." + digits.substr(1) + "E" + std::to_string(back);
    const char* separator = i % PerLine == PerLine - 1 ? "\r\n" : (i % 3 ? " " : ",");
    integers += separator;
    shifted += separator;
  }

  for (const std::string* text : {&integers, &shifted}) {
    RecordFailures failures;
    InputSource source;
    openMemorySource(source, *text);
    int mismatches = 0;
    for (int line = 0; line < Count / PerLine; ++line) {
      float values[PerLine];
      ReadRequest request = beginRead(source);
      for (float& v : values) readReal(request, v);
      endRead(request);
      for (int k = 0; k < PerLine; ++k) {
        const int i = line * PerLine + k;
        const float magnitude = nearestTiesAway(mantissas[static_cast<size_t>(i)]);
        const float want = text == &integers && i % 2 ? -magnitude : magnitude;
        if (std::bit_cast<uint32_t>(values[k]) != std::bit_cast<uint32_t>(want) && ++mismatches < 5) {
          ADD_FAILURE() << mantissas[static_cast<size_t>(i)] << ": got " << std::hexfloat << values[k]
                        << " want " << want;
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(failures.codes.empty());
  }

  // Read as integers, the plain text gives the numbers back exactly.
  RecordFailures failures;
  InputSource source;
  openMemorySource(source, integers);
  bool exact = true;
  for (int line = 0; line < Count / PerLine; ++line) {
    ReadRequest request = beginRead(source);
    for (int k = 0; k < PerLine; ++k) {
      const int i = line * PerLine + k;
      int32_t v = U;
      readInteger(request, v);
      const auto magnitude = static_cast<int32_t>(mantissas[static_cast<size_t>(i)]);
      exact = exact && v == (i % 2 ? -magnitude : magnitude);
    }
    endRead(request);
  }
  EXPECT_TRUE(exact);
  EXPECT_TRUE(failures.codes.empty());
}

TEST(FreeForm, TextRead) {
  struct Row {
    const char* line;
    std::string expected;
  };
  const Row rows[] = {
      {"  data.txt\r\n", "  data.txt" + std::string(20, ' ')},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd\r\n", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"},
      {"\r\n", std::string(30, ' ')},
      {"a,b/c 3*\tx", "a,b/c 3*\tx" + std::string(20, ' ')},
  };
  for (const auto& row : rows) {
    RecordFailures failures;
    InputSource source;
    openMemorySource(source, row.line);
    char name[30];
    std::memset(name, '#', sizeof name);
    ReadRequest request = beginRead(source);
    readText(request, name, 30);
    endRead(request);
    EXPECT_EQ(std::string(name, 30), row.expected) << row.line;
    EXPECT_TRUE(failures.codes.empty());
  }
}

TEST(FreeForm, ARequestStartsOnANewLine) {
  RecordFailures failures;
  InputSource source;
  openMemorySource(source, "1 2\r\n3\r\n4 5 6\r\n7\r\n");
  int32_t a = U, b = U;
  ReadRequest first = beginRead(source);  // takes no targets, still uses up a line
  endRead(first);
  ReadRequest second = beginRead(source);
  readInteger(second, a);
  endRead(second);
  ReadRequest third = beginRead(source);  // leaves 5 and 6 unread
  readInteger(third, b);
  endRead(third);
  int32_t c = U;
  ReadRequest fourth = beginRead(source);
  readInteger(fourth, c);
  endRead(fourth);
  EXPECT_EQ(std::vector<int32_t>({a, b, c}), std::vector<int32_t>({3, 4, 7}));
  EXPECT_TRUE(failures.codes.empty());
}

/// Every line a source gives, one request each, until its end; a request
/// that failed is shown as "!".
std::vector<std::string> linesOf(InputSource& source) {
  std::vector<std::string> lines;
  for (int guard = 0; guard < 100000 && !source.atEnd; ++guard) {
    ReadRequest request = beginRead(source);
    if (source.atEnd) break;
    lines.push_back(request.stopped ? "!" : std::string(source.line, static_cast<size_t>(source.lineLength)));
    endRead(request);
  }
  return lines;
}

struct LineRow {
  const char* name;
  std::string bytes;
  bool isDevice;
  std::vector<std::string> lines;
  Codes codes;  // after the lines; the end of the source always adds 10/52
};

const std::string x253(253, 'x');
const std::string x254(254, 'x');

std::vector<LineRow> lineRows() {
  const std::string marks = "\x1a\x1a\x1a";
  return {
      {"CR LF ends a line", "12\r\n34\r\n", false, {"12", "34"}, {}},
      {"a CR alone ends a line", "12\r34\r", false, {"12", "34"}, {}},
      {"a bare LF is an ordinary character", "12\n34\r\n", false, {"12\n34"}, {}},
      {"an LF after CR LF starts the next line", "12\r\n\n34\r\n", false, {"12", "\n34"}, {}},
      {"CR CR LF is an empty line", "12\r\r\n", false, {"12", ""}, {}},
      {"empty lines and a last line without end", "\r\n\r\n34", false, {"", "", "34"}, {}},
      {"byte 26 first ends the source", "12\r\n\x1a" "34\r\n", false, {"12"}, {}},
      {"byte 26 elsewhere is a character", "1\x1a\r\n", false, {"1\x1a"}, {}},
      {"trailing 26s of the last piece dropped", "12" + marks, false, {"12"}, {}},
      {"only at the very end", "1\x1a" "2", false, {"1\x1a" "2"}, {}},
      {"empty source", "", false, {}, {}},
      {"253 characters", x253 + "\r\n5", false, {x253, "5"}, {}},
      {"254 characters: rest skipped", x254 + "\r\n5", false, {"!", "5"}, {{10, 39}}},
      {"254 without end", x254, false, {"!"}, {{10, 39}}},
      {"marks dropped before the length check", x253 + marks, false, {x253}, {}},
      {"very long line", std::string(100000, '7') + "\r\n8", false, {"!", "8"}, {{10, 39}}},
      {"device: LF ends a line", "12\n34\r\n", true, {"12", "34\r"}, {}},
      {"device: 26 first ends it", "12\n\x1a\n34\n", true, {"12"}, {}},
      {"device: last piece", "12\n34", true, {"12", "34"}, {}},
      {"device: 254 characters", x254 + "\n5\n", true, {"!", "5"}, {{10, 39}}},
  };
}

void checkLines(const LineRow& row, InputSource& source, const char* how) {
  RecordFailures failures;
  EXPECT_EQ(linesOf(source), row.lines) << how << ": " << row.name;
  Codes codes = row.codes;
  codes.push_back({10, 52});
  EXPECT_EQ(failures.codes, codes) << how << ": " << row.name;
  EXPECT_TRUE(source.atEnd);
}

TEST(FreeForm, LineRules) {
  for (const auto& row : lineRows()) {
    InputSource source;
    openMemorySource(source, row.bytes, row.isDevice);
    checkLines(row, source, "memory");
  }
}

/// A temporary directory, removed with its files.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/free_form_reader_XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string file(std::string_view name, std::string_view bytes) const {
    const std::string p = path_ + "/" + std::string(name);
    FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return p;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

/// Lines read from a descriptor, one 64 KiB read at a time, are those read
/// from the same bytes in memory, wherever the read boundary falls: every
/// line row is placed so that each of its bytes in turn (near the ends, for
/// the long rows) is the last byte of the first read.
TEST(FreeForm, LineRulesAcrossReadBoundaries) {
  const TempDir dir;
  constexpr size_t Boundary = InputSource::ReadBufferSize;
  for (const auto& row : lineRows()) {
    if (row.bytes.size() > 1000) continue;
    for (size_t at = 0; at <= row.bytes.size(); ++at) {
      // Long rows: only the boundaries near their line ends matter.
      if (at > 4 && at + 6 < row.bytes.size()) continue;
      // Filler lines of "0" and blanks, each with its line end, filling the
      // bytes before the row exactly.
      const std::string lineEnd = row.isDevice ? "\n" : "\r\n";
      LineRow shifted = row;
      std::string filler;
      std::vector<std::string> fillerLines;
      auto addLine = [&](size_t bytes) {
        fillerLines.push_back("0" + std::string(bytes - lineEnd.size() - 1, ' '));
        filler += fillerLines.back() + lineEnd;
      };
      size_t left = Boundary - at;
      for (; left > 300; left -= 200) addLine(200);
      addLine(left / 2);
      addLine(left - left / 2);
      shifted.lines.insert(shifted.lines.begin(), fillerLines.begin(), fillerLines.end());
      const std::string path = dir.file("shifted", filler + row.bytes);
      InputSource source;
      openDescriptorSource(source, ::open(path.c_str(), O_RDONLY), row.isDevice);
      checkLines(shifted, source, ("boundary at " + std::to_string(at)).c_str());
      closeSource(source);
    }
  }
}

// A source put back at a mark gives the same values, failures and line
// numbers again: from memory, and from a file whose reads after the mark
// cross the 64 KiB read boundary (so the bytes are read from the file
// anew), with the mark at the start, before the boundary and at the end.
// A pipe cannot be marked.
TEST(FreeForm, RewoundSourceReadsTheSameAgain) {
  const TempDir dir;
  std::string text;
  for (int line = 0; line < 12000; ++line) text += std::to_string(line) + (line % 997 == 0 ? " x" : " 1.5") + "\r\n";
  ASSERT_GT(text.size(), InputSource::ReadBufferSize);
  const std::string path = dir.file("marked.dat", text);
  /// Reads `requests` requests of two reals: their values, the failures
  /// and the line number after them.
  const auto readOn = [](InputSource& source, int requests) {
    RecordFailures failures;
    std::vector<float> values;
    for (int r = 0; r < requests; ++r) {
      float a = UR, b = UR;
      ReadRequest request = beginRead(source);
      readReal(request, a);
      readReal(request, b);
      endRead(request);
      values.insert(values.end(), {a, b});
    }
    return std::make_tuple(values, failures.codes, source.lineNumber, source.atEnd);
  };
  for (const bool fromFile : {false, true}) {
    for (const int before : {0, 9000, 12000}) {
      SCOPED_TRACE(std::string(fromFile ? "file" : "memory") + ", mark after " + std::to_string(before));
      InputSource source;
      if (fromFile)
        openOldFile(source, path);
      else
        openMemorySource(source, text);
      readOn(source, before);
      SourceMark mark;
      ASSERT_TRUE(markSource(source, mark));
      const auto first = readOn(source, 12001 - before);
      EXPECT_TRUE(std::get<3>(first));
      rewindSource(source, mark);
      EXPECT_EQ(readOn(source, 12001 - before), first);
      closeSource(source);
    }
  }
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  InputSource pipeSource;
  openDescriptorSource(pipeSource, ends[0], false);
  SourceMark mark;
  EXPECT_FALSE(markSource(pipeSource, mark));
  closeSource(pipeSource);
  ::close(ends[1]);
}

TEST(FreeForm, RealFileOnDisk) {
  const TempDir dir;
  const std::string line253 = "6" + std::string(251, ' ') + "8";
  const std::string line254 = "6" + std::string(252, ' ') + "8";
  const std::string path = dir.file("raw.dat", "1 2 3\r\n"
                                               "4\n5\r\n" +
                                                   line253 + "\r\n" + line254 + "\r\n" +
                                                   "9\r\n"
                                                   "\x1a"
                                                   "10\r\n");
  RecordFailures failures;
  InputSource source;
  openOldFile(source, path);
  ASSERT_TRUE(source.usable);
  EXPECT_FALSE(source.isDevice);
  EXPECT_EQ(failureState().lastFileName, path);

  auto read = [&source](int count) {
    std::vector<float> values(static_cast<size_t>(count), UR);
    ReadRequest request = beginRead(source);
    for (auto& v : values) readReal(request, v);
    endRead(request);
    return values;
  };
  EXPECT_TRUE(sameBits(read(3), {1.0f, 2.0f, 3.0f}));
  EXPECT_TRUE(failures.codes.empty());
  EXPECT_TRUE(sameBits(read(2), {UR, UR}));  // "4\n5": the line feed is no separator
  EXPECT_EQ(failures.codes, Codes({{9, 49}}));
  EXPECT_TRUE(sameBits(read(2), {6.0f, 8.0f}));
  EXPECT_TRUE(sameBits(read(2), {UR, UR}));
  // The line too long keeps its first characters for a report to show.
  EXPECT_EQ(std::string_view(source.line, static_cast<size_t>(source.lineLength)), line254.substr(0, 253));
  EXPECT_TRUE(sameBits(read(1), {9.0f}));
  EXPECT_TRUE(sameBits(read(1), {UR}));  // the byte-26 line ends the file
  EXPECT_TRUE(sameBits(read(1), {UR}));
  EXPECT_EQ(failures.codes, Codes({{9, 49}, {10, 39}, {10, 52}, {10, 47}}));
  EXPECT_TRUE(source.atEnd);
  closeSource(source);
}

TEST(FreeForm, OpenOldFileFailures) {
  const TempDir dir;
  struct Row {
    const char* what;
    std::string name;
    int errorNumber;
  };
  const Row rows[] = {
      {"missing", dir.path() + "/no such file.dat", ENOENT},
      {"empty name", "", ENOENT},
      {"directory", dir.path(), EISDIR},
  };
  for (const auto& row : rows) {
    RecordFailures failures;
    resetFailureState(false);
    InputSource source;
    openOldFile(source, row.name);
    EXPECT_EQ(failures.codes, Codes({{10, 78}})) << row.what;
    EXPECT_EQ(failureState().lastFileName, row.name) << row.what;
    EXPECT_EQ(failureState().osErrorCode, row.errorNumber) << row.what;
    EXPECT_FALSE(source.usable);

    // Every request on it fails again, and leaves its targets alone.
    for (int attempt = 0; attempt < 2; ++attempt) {
      float value = UR;
      ReadRequest request = beginRead(source);
      readReal(request, value);
      endRead(request);
      EXPECT_EQ(std::bit_cast<uint32_t>(value), std::bit_cast<uint32_t>(UR));
    }
    EXPECT_EQ(failures.codes, Codes({{10, 78}, {11, 124}, {11, 124}})) << row.what;
  }

  RecordFailures stop(false);
  InputSource source;
  try {
    openOldFile(source, "");
    ADD_FAILURE() << "the run went on";
  } catch (const RunStopped& stopped) {
    EXPECT_EQ(stopped.status, 10);
  }
}

TEST(FreeForm, ReadRefusedByTheSystem) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  RecordFailures failures;
  resetFailureState(false);
  InputSource source;
  openDescriptorSource(source, ends[1], false);  // the write end cannot be read
  int32_t value = U;
  ReadRequest request = beginRead(source);
  readInteger(request, value);
  endRead(request);
  EXPECT_TRUE(request.stopped);
  EXPECT_EQ(value, U);
  EXPECT_EQ(failures.codes, Codes({{11, 3}}));
  EXPECT_EQ(failureState().osErrorCode, EBADF);
  EXPECT_FALSE(source.atEnd);
  closeSource(source);
  ::close(ends[0]);
}

/// Each failure of the table: reported once, at the target that meets it,
/// and that target and every later one keep their values.
TEST(FreeForm, EveryFailureLeavesItsTargetUnchanged) {
  struct Row {
    const char* text;
    bool real;
    RuntimeErrorCode code;
  };
  const std::string tooLong = "1 " + std::string(252, ' ') + "\r\n2 3";
  const Row rows[] = {
      {"5 - 6 7", false, {9, 37}},
      {"5 3.0 6", false, {9, 39}},
      {"5 2147483648 6", false, {9, 42}},
      {"5 4294967296*1 6", false, {9, 42}},
      {"5 12abc 6", true, {9, 49}},
      {"5 0*2 6", false, {9, 65}},
      {"5 1E32000 6", true, {9, 67}},
      {"5 1E39 6", true, {9, 68}},
      {"5 1e99x 6", true, {9, 68}},
      {"5", true, {10, 52}},
      {tooLong.c_str(), false, {10, 39}},
  };
  for (const auto& row : rows) {
    std::vector<int32_t> ints;
    Codes codes;
    if (row.real) {
      const auto got = readReals(row.text, 3);
      for (float v : got.values) ints.push_back(v == UR ? U : static_cast<int32_t>(v));
      codes = got.codes;
    } else {
      const auto got = readIntegers(row.text, 3);
      ints = got.values;
      codes = got.codes;
    }
    const std::vector<int32_t> want =
        row.code == RuntimeErrorCode{10, 39} ? std::vector<int32_t>{U, U, U} : std::vector<int32_t>{5, U, U};
    EXPECT_EQ(ints, want) << "'" << row.text << "'";
    EXPECT_EQ(codes, Codes{row.code}) << "'" << row.text << "'";
  }

  // 10/47: a request on a source already at its end.
  RecordFailures failures;
  InputSource source;
  openMemorySource(source, "");
  for (int attempt = 0; attempt < 3; ++attempt) {
    int32_t value = U;
    ReadRequest request = beginRead(source);
    readInteger(request, value);
    EXPECT_EQ(value, U);
  }
  EXPECT_EQ(failures.codes, Codes({{10, 52}, {10, 47}, {10, 47}}));
}

TEST(FreeForm, StoppingEndsTheRun) {
  RecordFailures stop(false);
  InputSource source;
  openMemorySource(source, "1 abc 3");
  int32_t values[3] = {U, U, U};
  ReadRequest request = beginRead(source);
  readInteger(request, values[0]);
  try {
    readInteger(request, values[1]);
    ADD_FAILURE() << "the run went on";
  } catch (const RunStopped& stopped) {
    EXPECT_EQ(stopped.status, 9);
  }
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[1], U);
  EXPECT_EQ(stop.codes, Codes({{9, 37}}));
}

TEST(FreeForm, FailedTokenCanBeQuoted) {
  RecordFailures failures;
  InputSource source;
  openMemorySource(source, "1\r\n\r\n2 3 12abc, 4\r\n");
  float values[4];
  ReadRequest request = beginRead(source);
  for (float& v : values) readReal(request, v);
  EXPECT_EQ(failures.codes, Codes({{9, 49}}));
  EXPECT_EQ(source.lineNumber, 3);
  EXPECT_EQ(source.valueFirstColumn, 5);
  EXPECT_EQ(source.valueLastColumn, 9);  // "12abc"

  openMemorySource(source, "  3*17 x");
  int32_t a = U;
  ReadRequest repeated = beginRead(source);
  readInteger(repeated, a);
  EXPECT_EQ(source.lineNumber, 1);
  EXPECT_EQ(source.valueFirstColumn, 3);
  EXPECT_EQ(source.valueLastColumn, 6);  // "3*17"
}

}  // namespace
}  // namespace nestanova
