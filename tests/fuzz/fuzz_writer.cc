// Fuzz target: the record writer on arbitrary binary32 bit patterns.
//
// The input is read as little-endian 32-bit words; each word x goes through
// every field kind of the program, together with the next two words y, z:
//   list-directed real      " " + 10 or 14 columns
//   list-directed integer   " " + 11 columns (the word as a signed integer)
//   "(1x,a,3f9.3)"          " " + x y z in F9.3
//   "(1x,a,3f9.2)"          " " + x y z in F9.2
//   "(1x,a,f8.3)"           " " + x in F8.3
// into a unit that delivers into memory.
//
// What must hold for every field:
//   - it has exactly its width, and the record exactly its length and CR LF;
//   - an infinity or not-a-number is a field of question marks, a value too
//     large for an F field one of asterisks, and otherwise the field is
//     blanks, an optional minus, digits, a point and d decimals (F), or
//     sign-or-blank, digit, point, seven digits, E, sign, two digits (E);
//   - a list-directed real takes the F form of 10 columns exactly when
//     0.125 ≤ |x| < 33554432, with 7 decimals below 2, 6 below 32, … 0 below
//     33554432, and the E form of 14 columns otherwise;
//   - a field that shows a value reads back through the program's own reader
//     without a failure, to within one unit of the field's last digit plus
//     four units in the last place of x (the rounding half is added in
//     single precision, and at most eight digits are exact). Values below
//     2^-126 are not stored by the program and are only checked for layout;
//     a shown value that itself lies below 2^-126 reads back as 0.0, and one
//     of 3.4028234E+38 or more is out of range for the reader (see
//     checkReadBack).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "base/single.h"
#include "fuzz_check.h"
#include "textio/free_form_reader.h"
#include "textio/record_writer.h"

namespace nestanova {
namespace {

std::string gRecord;  // the last record delivered, with its line end

[[noreturn]] void violated(const char* what, float x, std::string_view field) {
  fuzzViolation("fuzz_writer: %s: x = %a (bits %08X), field '%.*s'", what, static_cast<double>(x), Single(x).bits(),
                static_cast<int>(field.size()), field.data());
}

/// Reads `field` with the program's free-form reader; false on a failure,
/// whose code is then in `code`.
bool readBack(std::string_view field, float& value, RuntimeErrorCode& code) {
  bool failed = false;
  const ScopedFailureHandler recorder([&failed, &code](RuntimeErrorCode c) {
    failed = true;
    code = c;
    return true;
  });
  InputSource source;
  openMemorySource(source, field);
  ReadRequest request = beginRead(source);
  value = 0.0f;
  readReal(request, value);
  endRead(request);
  closeSource(source);
  return !failed;
}

bool isNormal(float x) { return Single(x).biasedExponent() != 0 && !Single(x).isSpecial(); }

/// The spacing of binary32 values at |x| (at least that of the normal range).
long double ulp(long double x) {
  int e;
  std::frexp(std::fabs(x) < 0x1p-126L ? 0x1p-126L : std::fabs(x), &e);
  return std::ldexp(1.0L, e - 24);
}

void checkReadBack(float x, std::string_view field, long double lastDigitUnit) {
  if (!isNormal(x)) return;
  float back;
  RuntimeErrorCode code;
  if (!readBack(field, back, code)) {
    // The reader rounds the eight-digit mantissa to single precision before
    // scaling it: 34028234 and 34028235 both become 34028236, and
    // 3.4028236E+38 is 2^128 after rounding. So the two largest values that
    // an E field can show at E+38 are out of range for the reader.
    const std::string text(field);
    if (code == failure::RealOutOfRange && std::fabs(std::strtold(text.c_str(), nullptr)) >= 3.4028234e38L) return;
    violated("a shown value does not read back", x, field);
  }
  const long double error = std::fabs(static_cast<long double>(back) - static_cast<long double>(x));
  const long double tolerance = lastDigitUnit + 4 * ulp(x);
  if (back == 0.0f && std::fabs(static_cast<long double>(x)) < 0x1p-126L + tolerance) return;  // flushed
  if (error > tolerance) violated("read back beyond the field's last digit", x, field);
}

bool allOf(std::string_view s, char c) { return s.find_first_not_of(c) == std::string_view::npos; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// An F field of width w with d decimals.
void checkFField(float x, std::string_view field, int w, int d) {
  if (static_cast<int>(field.size()) != w) violated("F field of the wrong width", x, field);
  if (Single(x).isSpecial()) {
    if (!allOf(field, '?')) violated("infinity or not-a-number not shown as question marks", x, field);
    return;
  }
  if (allOf(field, '*')) {
    // Asterisks only when the value needs more columns than the field has.
    const long double a = std::fabs(static_cast<long double>(x));
    if (a < std::pow(10.0L, w - d - 2) * 0.99L) violated("asterisks for a value that fits", x, field);
    return;
  }
  size_t at = field.find_first_not_of(' ');
  if (at == std::string_view::npos) violated("blank F field", x, field);
  if (field[at] == '-') ++at;
  const size_t point = field.find('.', at);
  if (point == std::string_view::npos || static_cast<int>(field.size() - point - 1) != d)
    violated("F field without its point and decimals", x, field);
  for (size_t i = at; i < field.size(); ++i)
    if (i != point && !isDigit(field[i])) violated("F field with a stray character", x, field);
  checkReadBack(x, field, std::pow(10.0L, -d));
}

/// The 14-column E field.
void checkEField(float x, std::string_view field) {
  if (field.size() != 14) violated("E field of the wrong width", x, field);
  if (Single(x).isSpecial()) {
    if (!allOf(field, '?')) violated("infinity or not-a-number not shown as question marks", x, field);
    return;
  }
  const bool layout = (field[0] == ' ' || field[0] == '-') && isDigit(field[1]) && field[2] == '.' &&
                      field[10] == 'E' && (field[11] == '+' || field[11] == '-') && isDigit(field[12]) &&
                      isDigit(field[13]);
  bool digits = true;
  for (int i = 3; i < 10; ++i) digits = digits && isDigit(field[static_cast<size_t>(i)]);
  if (!layout || !digits) violated("E field of the wrong layout", x, field);
  const int shown = (field[12] - '0') * 10 + (field[13] - '0');
  const int t = field[11] == '-' ? -shown : shown;
  checkReadBack(x, field, std::pow(10.0L, t - 7));
}

/// The list-directed real field that the magnitude table asks for: its
/// decimals, or −1 for the E form.
int listDirectedDecimals(float x) {
  if (Single(x).isSpecial()) return -1;
  const long double a = std::fabs(static_cast<long double>(x));
  static constexpr long double kUpper[] = {2, 32, 256, 2048, 32768, 262144, 2097152, 33554432};
  if (a < 0.125L) return -1;
  for (int i = 0; i < 8; ++i)
    if (a < kUpper[i]) return 7 - i;
  return -1;
}

/// The record's text without its CR LF; checks the length and the line end.
std::string_view record(float x, size_t length) {
  const std::string_view r(gRecord);
  if (r.size() != length + 2 || r.substr(length) != "\r\n" || r[0] != ' ')
    violated("record of the wrong length or line end", x, r);
  return r.substr(0, length);
}

}  // namespace
}  // namespace nestanova

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nestanova;
  const size_t words = size / 4;
  if (words == 0) return -1;
  const auto word = [&](size_t i) {
    uint32_t w;
    std::memcpy(&w, data + 4 * (i % words), 4);
    return w;
  };

  OutputUnit unit = memoryUnit(&gRecord, false);
  const ScopedFailureHandler noFailure([](RuntimeErrorCode) -> bool { std::abort(); });

  for (size_t i = 0; i < words && i < 256; ++i) {
    const float x = Single::fromBits(word(i)).value();
    const float y = Single::fromBits(word(i + 1)).value();
    const float z = Single::fromBits(word(i + 2)).value();

    gRecord.clear();
    beginWrite(unit);
    writeReal(x);
    endWrite();
    const int d = listDirectedDecimals(x);
    if (d < 0) {
      checkEField(x, record(x, 15).substr(1));
    } else {
      checkFField(x, record(x, 11).substr(1), 10, d);
    }

    gRecord.clear();
    const int32_t n = static_cast<int32_t>(word(i));
    beginWrite(unit);
    writeInteger(n);
    endWrite();
    {
      const std::string_view field = record(x, 12).substr(1);
      if (n == INT32_MIN) {
        if (!allOf(field, '*')) violated("-2147483648 not shown as asterisks", x, field);
      } else {
        const std::string expected = std::to_string(n);
        if (field != std::string(11 - expected.size(), ' ') + expected) violated("integer field", x, field);
        bool failed = false;
        const ScopedFailureHandler inner([&failed](RuntimeErrorCode) {
          failed = true;
          return true;
        });
        InputSource source;
        openMemorySource(source, field);
        ReadRequest request = beginRead(source);
        int32_t back = n ^ 1;
        readInteger(request, back);
        endRead(request);
        closeSource(source);
        if (failed || back != n) violated("integer does not read back", x, field);
      }
    }

    for (const int decimals : {3, 2}) {
      gRecord.clear();
      beginWrite(unit, decimals == 3 ? "(1x,a,3f9.3)" : "(1x,a,3f9.2)");
      writeText("");
      writeReal(x);
      writeReal(y);
      writeReal(z);
      endWrite();
      const std::string_view r = record(x, 28);
      checkFField(x, r.substr(1, 9), 9, decimals);
      checkFField(y, r.substr(10, 9), 9, decimals);
      checkFField(z, r.substr(19, 9), 9, decimals);
    }

    gRecord.clear();
    beginWrite(unit, "(1x,a,f8.3)");
    writeText("");
    writeReal(x);
    endWrite();
    checkFField(x, record(x, 9).substr(1), 8, 3);
  }
  return 0;
}
