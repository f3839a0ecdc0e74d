// The free-form reader: separators, nulls, repeats, slashes, integers and
// reals, and every failure it reports, driven by sources in memory and by a
// file on disk (the line rules are tested in input_lines_test.cc).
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
#include <unistd.h>
#include <vector>

#include "base/failure.h"
#include "test_support.h"
#include "textio/decimal_steps.h"

namespace nestanova {
namespace {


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

std::string hexValues(const std::vector<float>& values) {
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
  EXPECT_TRUE(sameBits(reals.values, {0x1.8p0f, 0x1.8p0f, 0x1.8p0f, UR, UR})) << hexValues(reals.values);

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
      {"2147483648", failure::IntegerOverflow},
      {"-2147483648", failure::IntegerOverflow},
      {"99999999999x", failure::IntegerOverflow},  // found at the digit, before the x is looked at
      {"3.0", failure::InvalidIntegerCharacter},
      {"3e0", failure::InvalidIntegerCharacter},
      {"1E3", failure::InvalidIntegerCharacter},
      {"12abc", failure::InvalidIntegerCharacter},
      {"+5*3", failure::InvalidIntegerCharacter},
      {"2*3*4", failure::InvalidIntegerCharacter},
      {"abc", failure::NoDigits},
      {"-", failure::NoDigits},
      {"- 5", failure::NoDigits},
      {"+,5", failure::NoDigits},
      {".5", failure::NoDigits},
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
        << "'" << row.text << "': got " << hexValues(got.values) << "want " << hexValues({row.expected});
    EXPECT_TRUE(got.codes.empty()) << "'" << row.text << "'";
  }

  // A sign and then a blank is a value of its own.
  const auto split = readReals("- 1.5", 2);
  EXPECT_TRUE(sameBits(split.values, {0.0f, 0x1.8p0f})) << hexValues(split.values);

  const FailureRow failures[] = {
      {"abc", failure::InvalidRealCharacter},
      {"12abc", failure::InvalidRealCharacter},
      {"1.2.3", failure::InvalidRealCharacter},
      {"1.5E3E", failure::InvalidRealCharacter},
      {"1*2*3", failure::InvalidRealCharacter},
      {"1E39", failure::RealOutOfRange},
      {"1E78", failure::RealOutOfRange},
      {"1e99x", failure::RealOutOfRange},  // the value is judged before the character after it
      {"1E3200", failure::RealOutOfRange},
      {"1E32000", failure::ExponentTooLarge},
      {"1E-32000", failure::ExponentTooLarge},
      {"0E32000", failure::ExponentTooLarge},
      {"1E31999", failure::RealOutOfRange},
  };
  for (const auto& row : failures) {
    const auto got = readReals(row.text, 2);
    EXPECT_TRUE(sameBits(got.values, {UR, UR})) << "'" << row.text << "'";
    EXPECT_EQ(got.codes, Codes{row.code}) << "'" << row.text << "'";
  }
}

/// The conversion that other readers of numbers use: the same value as a
/// free-form read of the same text, and where the text stops being a real.
TEST(FreeForm, ConvertRealAsTheReaderDoes) {
  for (const char* text : {"0.1", ".5", "-.5E-1", "1.5+3", "1.5-3", "16777217", "-16777217", "1234567890123",
                           "21474836480E-5", "1E-46", "-0", "3.4E38", "1.1754944E-38"}) {
    const RealConversion got = convertReal(text);
    const auto read = readReals(text, 1);
    EXPECT_EQ(got.outcome, RealConversion::Outcome::value) << text;
    EXPECT_TRUE(sameBits({got.value}, read.values))
        << text << ": " << hexValues({got.value}) << "vs " << hexValues(read.values);
    EXPECT_EQ(got.length, static_cast<int>(std::strlen(text))) << text;
    EXPECT_TRUE(got.hasDigits) << text;
  }
  const struct {
    const char* text;
    RealConversion::Outcome outcome;
    int length;
    bool hasDigits;
  } stops[] = {
      {"2.5x", RealConversion::Outcome::value, 3, true},
      {"3,14", RealConversion::Outcome::value, 1, true},
      {"1.2.3", RealConversion::Outcome::value, 3, true},
      {"<0.5", RealConversion::Outcome::value, 0, false},
      {"-", RealConversion::Outcome::value, 1, false},
      {".", RealConversion::Outcome::value, 1, false},
      {"E3", RealConversion::Outcome::value, 2, false},
      {"", RealConversion::Outcome::value, 0, false},
      {"1E39", RealConversion::Outcome::outOfRange, 4, true},
      {"1E32000", RealConversion::Outcome::exponentTooLarge, 6, true},
  };
  for (const auto& row : stops) {
    const RealConversion got = convertReal(row.text);
    EXPECT_EQ(got.outcome, row.outcome) << row.text;
    EXPECT_EQ(got.length, row.length) << row.text;
    EXPECT_EQ(got.hasDigits, row.hasDigits) << row.text;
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
        << "'" << row.text << "': got " << hexValues(got.values) << "want " << hexValues({want});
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
  EXPECT_EQ(failures.codes, Codes({failure::InvalidRealCharacter}));
  EXPECT_TRUE(sameBits(read(2), {6.0f, 8.0f}));
  EXPECT_TRUE(sameBits(read(2), {UR, UR}));
  // The line too long keeps its first characters for a report to show.
  EXPECT_EQ(std::string_view(source.line, static_cast<size_t>(source.lineLength)), line254.substr(0, 253));
  EXPECT_TRUE(sameBits(read(1), {9.0f}));
  EXPECT_TRUE(sameBits(read(1), {UR}));  // the byte-26 line ends the file
  EXPECT_TRUE(sameBits(read(1), {UR}));
  EXPECT_EQ(failures.codes, Codes({failure::InvalidRealCharacter, failure::LineTooLong, failure::EndOfFile,
                                   failure::ReadAfterEndOfFile}));
  EXPECT_TRUE(source.atEnd);
  closeSource(source);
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
      {"5 - 6 7", false, failure::NoDigits},
      {"5 3.0 6", false, failure::InvalidIntegerCharacter},
      {"5 2147483648 6", false, failure::IntegerOverflow},
      {"5 4294967296*1 6", false, failure::IntegerOverflow},
      {"5 12abc 6", true, failure::InvalidRealCharacter},
      {"5 0*2 6", false, failure::ZeroRepeatCount},
      {"5 1E32000 6", true, failure::ExponentTooLarge},
      {"5 1E39 6", true, failure::RealOutOfRange},
      {"5 1e99x 6", true, failure::RealOutOfRange},
      {"5", true, failure::EndOfFile},
      {tooLong.c_str(), false, failure::LineTooLong},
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
        row.code == failure::LineTooLong ? std::vector<int32_t>{U, U, U} : std::vector<int32_t>{5, U, U};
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
  EXPECT_EQ(failures.codes, Codes({failure::EndOfFile, failure::ReadAfterEndOfFile, failure::ReadAfterEndOfFile}));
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
  EXPECT_EQ(stop.codes, Codes({failure::NoDigits}));
}

TEST(FreeForm, FailedTokenCanBeQuoted) {
  RecordFailures failures;
  InputSource source;
  openMemorySource(source, "1\r\n\r\n2 3 12abc, 4\r\n");
  float values[4];
  ReadRequest request = beginRead(source);
  for (float& v : values) readReal(request, v);
  EXPECT_EQ(failures.codes, Codes({failure::InvalidRealCharacter}));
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
