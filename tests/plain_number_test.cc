// The one-pass reading of plain numbers against the free-form reader: the
// ends of the plain form, then generated and hostile texts, single numbers
// against convertReal and whole lines against beginRead, readReal and
// endRead. With -DNESTANOVA_EXHAUSTIVE_PLAIN=ON the value of every plain mantissa
// (below 10^9) at every count of digits after the point (0 to 9) is
// compared with the reader's.
#include "textio/plain_number.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "textio/free_form_reader.h"
#include "textio/input_lines.h"

namespace nestanova {
namespace {


/// Whether `text` starts with a plain number, by the definition in
/// plain_number.h written as a regular expression and digit counts.
bool inPlainForm(const std::string& text) {
  static const std::regex form(R"(^[+-]?([0-9]*)(\.([0-9]*))?([ \t,/][\s\S]*)?$)");
  std::smatch match;
  if (!std::regex_match(text, match, form)) return false;
  const std::string whole = match[1].str(), fraction = match[3].str();
  const std::string digits = whole + fraction;
  if (digits.empty() || fraction.size() > PlainDigits) return false;
  const size_t firstNonzero = digits.find_first_not_of('0');
  return firstNonzero == std::string::npos || digits.size() - firstNonzero <= PlainDigits;
}

/// A plain number must be the reader's value and length; anything else
/// must be declined.
void expectAgreement(const std::string& text) {
  SCOPED_TRACE("text \"" + text + "\"");
  const PlainNumber plain = parsePlainNumber(text);
  const bool plainForm = inPlainForm(text);
  ASSERT_EQ(plain.length != 0, plainForm);
  if (!plainForm) return;
  const RealConversion reader = convertReal(text);
  ASSERT_EQ(reader.outcome, RealConversion::Outcome::value);
  ASSERT_EQ(plain.length, reader.length);
  ASSERT_EQ(bitsOf(plain.value), bitsOf(reader.value)) << std::hexfloat << plain.value << " " << reader.value;
}

TEST(PlainNumber, EndsOfThePlainForm) {
  struct Case {
    const char* text;
    int length;   // 0: declined
    float value;  // Reader: the reader's value, whatever it is
  };
  constexpr float Reader = NotANumber;
  const Case cases[] = {
      // the ends of the mantissa: nine significant digits and nine after the point
      {"999999999", 9, 999999999.0f},
      {"-999999999", 10, -999999999.0f},
      {".999999999", 10, Reader},
      {"999999999.", 10, 999999999.0f},
      {"0.000000001", 11, Reader},
      {"0000000000000123", 16, 123.0f},
      {"1234567890", 0, 0},
      {"99999999.99", 0, 0},
      {"0.0000000001", 0, 0},
      {"1.0000000000", 0, 0},
      // rounding of M to binary32, ties away from zero
      {"16777217", 8, 16777218.0f},
      {"16777219", 8, 16777220.0f},
      {"1677721.7", 9, Reader},
      // zeros and signs
      {"0", 1, 0.0f},
      {"-0", 2, 0.0f},
      {"-.000", 5, 0.0f},
      {"+7", 2, 7.0f},
      {"-.5", 3, -0.5f},
      {"5.", 2, 5.0f},
      // what may follow
      {"12.5 x", 4, 12.5f},
      {"12.5\tx", 4, 12.5f},
      {"12.5,", 4, 12.5f},
      {"12.5/", 4, 12.5f},
      {"12.5\n", 0, 0},
      {"12.5\r", 0, 0},
      {"12.5x", 0, 0},
      {"12.5*", 0, 0},
      {"3*2", 0, 0},
      // not plain: exponents, no digits, a second point, an empty text
      {"1E3", 0, 0},
      {"1d3", 0, 0},
      {"1.5+3", 0, 0},
      {"1.5-3", 0, 0},
      {".", 0, 0},
      {"-", 0, 0},
      {"+.", 0, 0},
      {"1.2.3", 0, 0},
      {"", 0, 0},
      {" 1", 0, 0},
      {",1", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PlainNumber plain = parsePlainNumber(c.text);
    EXPECT_EQ(plain.length, c.length);
    if (c.length != 0 && !std::isnan(c.value)) {
      EXPECT_EQ(bitsOf(plain.value), bitsOf(c.value)) << std::hexfloat << plain.value;
    }
    expectAgreement(c.text);
  }
}

/// Random texts: plain numbers of every shape (sign, digits before and
/// after the point, leading zeros), each now and then spoilt by one
/// character put in, taken out or changed, followed by a character from a
/// hostile set; and strings of characters of that set alone.
std::string randomText(std::mt19937& random) {
  const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  static const std::string hostile = std::string("0123456789..++--eEdD*/,, \t\n\r\x1a" "ax") + '\0' + "\xff";
  const auto anyOf = [&](const std::string& set) { return set[static_cast<size_t>(uniform(0, int(set.size()) - 1))]; };
  std::string text;
  if (uniform(0, 9) == 0) {
    for (int k = uniform(0, 12); k > 0; --k) text += anyOf(hostile);
    return text;
  }
  if (uniform(0, 2) == 0) text += uniform(0, 1) ? '-' : '+';
  for (int k = uniform(0, 3) == 0 ? uniform(1, 4) : 0; k > 0; --k) text += '0';
  const int whole = uniform(0, 10), fraction = uniform(0, 10);
  for (int k = 0; k < whole; ++k) text += static_cast<char>('0' + uniform(0, 9));
  if (uniform(0, 3) != 0) text += '.';
  for (int k = 0; k < fraction; ++k) text += static_cast<char>('0' + uniform(0, 9));
  if (uniform(0, 5) == 0 && !text.empty()) {
    const auto at = static_cast<size_t>(uniform(0, int(text.size()) - 1));
    switch (uniform(0, 2)) {
      case 0: text.insert(at, 1, anyOf(hostile)); break;
      case 1: text.erase(at, 1); break;
      default: text[at] = anyOf(hostile);
    }
  }
  if (uniform(0, 1) != 0) text += anyOf(hostile);
  if (uniform(0, 1) != 0) text += "12";
  return text;
}

TEST(PlainNumber, AgreesWithTheReaderOnGeneratedAndHostileTexts) {
  std::mt19937 random(20261225);
  int plain = 0, declined = 0;
  for (int trial = 0; trial < 300000; ++trial) {
    const std::string text = randomText(random);
    expectAgreement(text);
    if (::testing::Test::HasFatalFailure()) return;
    (parsePlainNumber(text).length != 0 ? plain : declined)++;
  }
  // Both sides of the form were met often.
  EXPECT_GT(plain, 50000);
  EXPECT_GT(declined, 50000);
}

/// What the reader gives `count` targets from `line` (followed by a line
/// of its own, which a read that runs past `line` would reach): the
/// values, and whether every target was written from this one line without
/// a failure. Targets start as a pattern no read value has.
struct ReaderRecord {
  std::vector<float> values;
  bool fromThisLine;
};

ReaderRecord readerRecord(const std::string& line, int count) {
  RecordFailures failures;
  InputSource source;
  openMemorySource(source, line + "\r\n777\r\n");
  constexpr uint32_t untouched = 0x7FC0'1234u;
  ReaderRecord record{std::vector<float>(static_cast<size_t>(count), std::bit_cast<float>(untouched)), false};
  ReadRequest request = beginRead(source);
  for (float& value : record.values) readReal(request, value);
  const int lineNumber = source.lineNumber;
  endRead(request);
  closeSource(source);
  record.fromThisLine = failures.codes.empty() && lineNumber == 1 &&
                        std::none_of(record.values.begin(), record.values.end(),
                                     [](float v) { return bitsOf(v) == untouched; });
  return record;
}

/// Expects the record reading to take `line` exactly when it is meant to
/// (`plain`), and then to give the reader's values.
void expectRecord(const std::string& line, int count, bool plain) {
  SCOPED_TRACE("line \"" + line + "\", " + std::to_string(count) + " values");
  std::vector<float> values(static_cast<size_t>(count));
  const bool taken = parsePlainRecord(line, values.data(), count);
  ASSERT_EQ(taken, plain);
  const ReaderRecord reader = readerRecord(line, count);
  if (!taken) return;
  ASSERT_TRUE(reader.fromThisLine);
  for (size_t k = 0; k < values.size(); ++k)
    ASSERT_EQ(bitsOf(values[k]), bitsOf(reader.values[k])) << "value " << k;
}

TEST(PlainRecord, Cases) {
  struct Case {
    const char* line;
    int count;
    bool plain;
  };
  const Case cases[] = {
      {"1 2 3 4", 4, true},
      {"  \t1\t2 ,3 , 4", 4, true},
      {"1,2,3,4", 4, true},
      {"1 2 3 4 lab book p. 12", 4, true},
      {"1 2 3 4,x", 4, true},
      {"1 2 3 4/", 4, true},
      {"1 2 3 4x", 4, false},       // invalid character after the last value
      {"1 2 3", 4, false},          // continues on the next line
      {"1 2 3 ", 4, false},
      {"1 2 3 ,", 4, false},
      {"1,,2,3,4", 4, false},       // a null value
      {"1 , ,2 3 4", 4, false},
      {",1 2 3 4", 4, false},       // a null first value
      {"1 2/ 3 4", 4, false},       // a slash stops the request
      {"1 / 2 3 4", 4, false},
      {"2*1 3 4", 4, false},        // a repeat count
      {"1 2 3E1 4", 4, false},      // an exponent
      {"1 2 1234567890 4", 4, false},
      {"", 1, false},
      {"   ", 1, false},
      {"12.5", 1, true},
  };
  for (const Case& c : cases) expectRecord(c.line, c.count, c.plain);
}

/// A random line of `count` values: plain numbers with separators of every
/// allowed kind, now and then spoilt in one place (a value not plain, a
/// separator with two commas or a slash, a value missing, a repeat count),
/// and a tail after the last value. Returns whether it was left plain.
bool randomLine(std::mt19937& random, int count, std::string& line) {
  const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  static const char* const separators[] = {" ", "  ", "\t", ",", " ,", ", ", " , ", "\t,\t"};
  static const char* const spoilt[] = {",,", " , ,", "/", " / "};
  static const char* const tails[] = {"", " ", ",", "/", " comment", ",1E5", "\t77"};
  static const char* const badValues[] = {"1E2", "2*3", "1234567890", ".", "1.2.3", "5x", "0.0000000001", "3*"};
  const int spoil = uniform(0, 2) == 0 ? uniform(0, 3) : -1;
  const int where = uniform(0, count - 1);
  line.assign(static_cast<size_t>(uniform(0, 2)), ' ');
  for (int k = 0; k < count; ++k) {
    if (spoil == 2 && k == where) continue;  // one value too few
    if (k > 0) line += spoil == 1 && k == where ? spoilt[uniform(0, 3)] : separators[uniform(0, 7)];
    if (spoil == 0 && k == where) {
      line += badValues[uniform(0, 7)];
    } else if (spoil == 3 && k == where) {
      line += std::to_string(uniform(1, 3)) + "*" + std::to_string(uniform(0, 99));
    } else {
      std::string number;
      const int digits = uniform(1, 9);
      for (int d = 0; d < digits; ++d) number += static_cast<char>('0' + uniform(0, 9));
      if (uniform(0, 4) != 0) number.insert(static_cast<size_t>(uniform(0, digits)), 1, '.');
      if (uniform(0, 4) == 0) number.insert(0, 1, '-');
      line += number;
    }
  }
  line += tails[uniform(0, 6)];
  return spoil < 0;
}

TEST(PlainRecord, AgreesWithTheReaderOnGeneratedLines) {
  std::mt19937 random(20261226);
  for (int trial = 0; trial < 20000; ++trial) {
    const int count = 1 + trial % 25;
    std::string line;
    const bool plain = randomLine(random, count, line);
    // A line spoilt in one place may still happen to be plain (a repeat
    // count of one value past the last one, say): then only agreement with
    // the reader is asked for.
    std::vector<float> values(static_cast<size_t>(count));
    const bool taken = parsePlainRecord(line, values.data(), count);
    if (plain || taken) expectRecord(line, count, taken);
    if (plain) {
      ASSERT_TRUE(taken) << line;
    }
    if (::testing::Test::HasFatalFailure()) return;
  }
}

#ifdef NESTANOVA_EXHAUSTIVE_PLAIN
// Every plain mantissa M below 10^9 at every count of digits after the
// point, 0 to 9, written as its digits with the point put in (and leading
// zeros where the point goes before them): the plain value against the
// reader's, in as many threads as the machine has, at most six.
TEST(PlainNumber, EveryMantissaAtEveryScaleIsTheReaders) {
  constexpr uint32_t kMantissas = 1'000'000'000u;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
  std::atomic<uint32_t> nextChunk{0};
  std::atomic<bool> failed{false};
  std::string firstFailure;
  std::mutex failureMutex;
  constexpr uint32_t kChunk = 1'000'000u;
  const auto work = [&] {
    for (;;) {
      const uint32_t first = nextChunk.fetch_add(kChunk);
      if (first >= kMantissas || failed.load()) return;
      for (uint32_t m = first; m < first + kChunk; ++m) {
        char digits[10];
        int length = 0;
        for (uint32_t rest = m; rest != 0 || length == 0; rest /= 10) digits[length++] = static_cast<char>('0' + rest % 10);
        std::reverse(digits, digits + length);
        for (int fraction = 0; fraction <= PlainDigits; ++fraction) {
          char text[24];
          int n = 0;
          const int whole = length - fraction;
          for (int k = 0; k < whole; ++k) text[n++] = digits[k];
          text[n++] = '.';
          for (int k = whole; k < 0; ++k) text[n++] = '0';
          for (int k = std::max(whole, 0); k < length; ++k) text[n++] = digits[k];
          const std::string_view view(text, static_cast<size_t>(n));
          const float plain = plainValue(false, m, fraction);
          const RealConversion reader = convertReal(view);
          if (bitsOf(plain) != bitsOf(reader.value) || parsePlainNumber(view).length != n) {
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (!failed.exchange(true)) firstFailure = std::string(view);
            return;
          }
        }
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  EXPECT_FALSE(failed.load()) << "first text that differs: " << firstFailure;
}
#endif

}  // namespace
}  // namespace nestanova
