#include "textio/free_form_reader.h"

#include <bit>
#include <cstring>
#include <cstdlib>


#include "base/failure.h"
#include "base/real.h"
#include "textio/decimal_steps.h"
#include "textio/input_lines.h"

namespace nestanova {
namespace {

constexpr uint32_t LargestInteger = 2'147'483'647u;
/// A written exponent that has reached this value takes no further digit.
constexpr int32_t ExponentDigitLimit = 3200;
/// Decimal exponents of a nonzero mantissa from this on are out of range;
/// below the negative one the value is 0.0.
constexpr int32_t LargestScale = 77;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
/// Characters that end a value without being part of it.
bool endsValue(char c) { return isBlank(c) || c == ',' || c == '/'; }

/// Stops the request with a failure found at index `at` of the current line;
/// the value's last column becomes the end of its token.
void failValue(ReadRequest& request, int at, RuntimeErrorCode code) {
  InputSource& s = *request.source;
  while (at < s.lineLength && !endsValue(s.line[at])) ++at;
  s.valueLastColumn = at;
  s.next = at;
  request.stopped = true;
  raiseFailure(code);
}

enum class Search : uint8_t { value, null, stop };

/// Moves to the start of the next value, passing blanks, tabs, separator
/// commas and the ends of lines.
Search findValue(ReadRequest& request) {
  InputSource& s = *request.source;
  for (;;) {
    const char* p = s.line + s.next;
    const char* const end = s.line + s.lineLength;
    while (p < end) {
      const char c = *p;
      if (isBlank(c)) {
        ++p;
      } else if (c == ',') {
        ++p;
        if (!request.endedByBlank) {
          s.next = static_cast<int>(p - s.line);
          return Search::null;
        }
        request.endedByBlank = false;
      } else if (c == '/') {
        s.next = static_cast<int>(p - s.line);
        request.stopped = true;
        return Search::stop;
      } else {
        s.next = static_cast<int>(p - s.line);
        return Search::value;
      }
    }
    s.next = s.lineLength;
    if (!nextLine(s)) {
      request.stopped = true;
      return Search::stop;
    }
  }
}

/// Looks at the character after a value. Returns false (after the failure)
/// when it is not one that may end a value.
bool valueEnded(ReadRequest& request, RuntimeErrorCode invalid) {
  InputSource& s = *request.source;
  s.valueLastColumn = s.next;
  if (s.next == s.lineLength) {
    request.endedByBlank = true;
    return true;
  }
  const char c = s.line[s.next];
  if (isBlank(c)) {
    request.endedByBlank = true;
    ++s.next;
    return true;
  }
  if (c == ',') {
    request.endedByBlank = false;
    ++s.next;
    return true;
  }
  if (c == '/') return true;  // left unread: it stops the request at the next search
  failValue(request, s.next, invalid);
  return false;
}

/// An optional sign and decimal digits, at most 2,147,483,647 in magnitude.
bool parseInteger(ReadRequest& request, int32_t& value) {
  InputSource& s = *request.source;
  int i = s.next;
  bool negative = false;
  if (i < s.lineLength && (s.line[i] == '+' || s.line[i] == '-')) negative = s.line[i++] == '-';
  if (i == s.lineLength || !isDigit(s.line[i])) {
    failValue(request, i, failure::NoDigits);
    return false;
  }
  uint32_t magnitude = 0;
  for (; i < s.lineLength && isDigit(s.line[i]); ++i) {
    const uint32_t digit = static_cast<uint32_t>(s.line[i] - '0');
    if (magnitude > (LargestInteger - digit) / 10) {
      failValue(request, i, failure::IntegerOverflow);
      return false;
    }
    magnitude = magnitude * 10 + digit;
  }
  s.next = i;
  value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
  return true;
}

/// The digits of a real's mantissa as an integer M and its decimal
/// exponent N (the value is M × 10^N).
struct Mantissa {
  uint32_t m = 0;
  int32_t n = 0;
  bool digits = false;  ///< at least one digit was read
};

// parseMantissa and parseExponent are forced inline: with two callers
// (parseReal and convertReal) they would otherwise become calls, with `i` in
// memory, and BM_ReadReal would take about 40 % longer.

/// Reads the mantissa's digits and its one optional point from line[i] on,
/// up to `end`; `i` ends after them. Once a digit would take M beyond
/// 2,147,483,647 that digit and all later ones are dropped, even a later 0
/// that would still fit:
///   "21474836480" -> M = 214748364, N = 2
[[gnu::always_inline]] inline Mantissa parseMantissa(const char* line, int end, int& i) {
  Mantissa mantissa;
  bool point = false;
  bool dropping = false;
  const int first = i;
  for (; i < end; ++i) {
    const char c = line[i];
    if (isDigit(c)) {
      const uint32_t digit = static_cast<uint32_t>(c - '0');
      if (!dropping && mantissa.m <= (LargestInteger - digit) / 10) {
        mantissa.m = mantissa.m * 10 + digit;
        if (point) --mantissa.n;
      } else {
        dropping = true;
        if (!point) ++mantissa.n;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  mantissa.digits = i - first > (point ? 1 : 0);  // the point alone is no digit
  return mantissa;
}

/// Reads an exponent at line[i], if there is one (a letter and an optional
/// sign, or a sign alone, then digits), and adds it to `n`; `i` ends after
/// it. False for an exponent of 32000 or more, `i` at the digit too many.
[[gnu::always_inline]] inline bool parseExponent(const char* line, int end, int& i, int32_t& n) {
  if (i == end) return true;
  const char c = line[i];
  const bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
  if (!letter && c != '+' && c != '-') return true;
  if (letter) ++i;
  bool negative = false;
  if (i < end && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  int32_t exponent = 0;
  for (; i < end && isDigit(line[i]); ++i) {
    if (exponent >= ExponentDigitLimit) return false;
    exponent = exponent * 10 + (line[i] - '0');
  }
  n += negative ? -exponent : exponent;
  return true;
}

/// M × 10^N in single precision; false when it is out of range.
bool scaleMantissa(const Mantissa& mantissa, float& magnitude) {
  magnitude = 0.0f;
  if (mantissa.m == 0) return true;
  // M as a working number: shifted until its top bit is set, so that
  // M = S × 2^-shift = S × 2^(E − 158). M < 2^31, so the rounding (ties
  // away from zero) never leaves the range:
  //   M = 16777217 = 2^24 + 1, halfway  ->  16777218
  const int shift = std::countl_zero(mantissa.m);
  bool outOfRange = false;
  magnitude = roundToSingle(mantissa.m << shift, 158 - shift, outOfRange);
  if (mantissa.n > LargestScale) {
    outOfRange = true;
  } else if (mantissa.n < -LargestScale) {
    magnitude = 0.0f;
  } else {
    magnitude = scaleByTen(magnitude, mantissa.n, outOfRange);
  }
  return !outOfRange;
}

/// Sign, mantissa, exponent; see the header for the rules. convertReal
/// takes the same steps on a text of its own.
bool parseReal(ReadRequest& request, float& value) {
  InputSource& s = *request.source;
  int i = s.next;
  bool negative = false;
  if (i < s.lineLength && (s.line[i] == '+' || s.line[i] == '-')) negative = s.line[i++] == '-';
  Mantissa mantissa = parseMantissa(s.line, s.lineLength, i);
  if (!parseExponent(s.line, s.lineLength, i, mantissa.n)) {
    failValue(request, i, failure::ExponentTooLarge);
    return false;
  }
  s.next = i;
  float magnitude;
  if (!scaleMantissa(mantissa, magnitude)) {
    failValue(request, i, failure::RealOutOfRange);
    return false;
  }
  value = negative && magnitude != 0.0f ? -magnitude : magnitude;
  return true;
}

bool parseValue(ReadRequest& request, int32_t& value) { return parseInteger(request, value); }
bool parseValue(ReadRequest& request, float& value) { return parseReal(request, value); }

constexpr RuntimeErrorCode invalidCharacter(int32_t*) { return failure::InvalidIntegerCharacter; }
constexpr RuntimeErrorCode invalidCharacter(float*) { return failure::InvalidRealCharacter; }

void hold(ReadRequest& request, int32_t value) {
  request.heldKind = HeldKind::integer;
  request.heldInteger = value;
}
void hold(ReadRequest& request, float value) {
  request.heldKind = HeldKind::real;
  request.heldReal = value;
}

/// A held item for a target after the first of a repeat. This program never
/// mixes kinds in one request; were it done, an integer would go to a real
/// target rounded to single precision, and a real would leave an integer
/// target unchanged, since it is not a valid integer.
void giveHeld(const ReadRequest& request, int32_t& target) {
  if (request.heldKind == HeldKind::integer) target = request.heldInteger;
}
void giveHeld(const ReadRequest& request, float& target) {
  if (request.heldKind == HeldKind::real) {
    target = request.heldReal;
  } else if (request.heldKind == HeldKind::integer) {
    bool overflow;  // a 32-bit integer is always in range
    target = roundToStored(static_cast<long double>(request.heldInteger), overflow);
  }
}

/// The repeat count in line[next, star) (digits only, star at the
/// asterisk); false, after the failure, for a count of 0 or one above
/// 2,147,483,647.
bool parseRepeatCount(ReadRequest& request, int star, uint32_t& count) {
  const InputSource& s = *request.source;
  count = 0;
  for (int k = s.next; k < star; ++k) {
    const uint32_t digit = static_cast<uint32_t>(s.line[k] - '0');
    if (count > (LargestInteger - digit) / 10) {
      failValue(request, k, failure::IntegerOverflow);
      return false;
    }
    count = count * 10 + digit;
  }
  if (count == 0) failValue(request, star, failure::ZeroRepeatCount);
  return count != 0;
}

/// After the asterisk of a repeat count: `count` null values, ended like a
/// value would be, or the value that goes to this target and the next
/// count − 1.
template <typename Target>
void readRepeatedItem(ReadRequest& request, uint32_t count, Target& target) {
  InputSource& s = *request.source;
  const char after = s.next < s.lineLength ? s.line[s.next] : ' ';
  if (endsValue(after)) {
    request.heldKind = HeldKind::null;
    if (after == ',') {
      request.endedByBlank = false;
      ++s.next;
    } else if (after != '/') {
      request.endedByBlank = true;
    }
  } else {
    Target value;
    if (!parseValue(request, value) || !valueEnded(request, invalidCharacter(&target))) return;
    target = value;
    hold(request, value);
  }
  request.repeatLeft = static_cast<int32_t>(count);
}

/// One free-form target of either kind.
template <typename Target>
void readFreeForm(ReadRequest& request, Target& target) {
  if (request.stopped) return;
  if (request.repeatLeft > 1) {
    --request.repeatLeft;
    giveHeld(request, target);
    return;
  }
  if (findValue(request) != Search::value) return;

  InputSource& s = *request.source;
  s.valueFirstColumn = s.readPosition();

  // Digits directly followed by an asterisk are a repeat count; otherwise
  // they are read again as the value itself.
  int star = s.next;
  while (star < s.lineLength && isDigit(s.line[star])) ++star;
  if (star == s.next || star == s.lineLength || s.line[star] != '*') {
    Target value;
    if (parseValue(request, value) && valueEnded(request, invalidCharacter(&target))) {
      target = value;
    }
    return;
  }
  uint32_t count;
  if (!parseRepeatCount(request, star, count)) return;
  s.next = star + 1;
  s.valueLastColumn = s.next;
  readRepeatedItem(request, count, target);
}

}  // namespace

RealConversion convertReal(std::string_view text) {
  const char* const line = text.data();
  const int end = static_cast<int>(text.size());
  RealConversion result;
  int i = 0;
  bool negative = false;
  if (i < end && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  Mantissa mantissa = parseMantissa(line, end, i);
  result.hasDigits = mantissa.digits;
  const bool exponentRead = parseExponent(line, end, i, mantissa.n);
  result.length = i;
  float magnitude = 0.0f;
  if (!exponentRead) {
    result.outcome = RealConversion::Outcome::exponentTooLarge;
  } else if (!scaleMantissa(mantissa, magnitude)) {
    result.outcome = RealConversion::Outcome::outOfRange;
  } else {
    result.value = negative && magnitude != 0.0f ? -magnitude : magnitude;
  }
  return result;
}

ReadRequest beginRead(InputSource& source) {
  ReadRequest request;
  request.source = &source;
  if (!source.usable) {
    request.stopped = true;
    raiseFailure(failure::SourceUnusable);
  } else if (source.atEnd) {
    request.stopped = true;
    raiseFailure(failure::ReadAfterEndOfFile);
  } else if (!nextLine(source)) {
    request.stopped = true;
  }
  return request;
}

void readText(ReadRequest& request, char* target, int length) {
  if (request.stopped || length <= 0) return;
  InputSource& s = *request.source;
  const int taken = s.unread() < length ? s.unread() : length;
  std::memcpy(target, s.line + s.next, static_cast<size_t>(taken));
  std::memset(target + taken, ' ', static_cast<size_t>(length - taken));
  s.next += taken;
}

void readInteger(ReadRequest& request, int32_t& target) { readFreeForm(request, target); }

void readReal(ReadRequest& request, float& target) { readFreeForm(request, target); }

void endRead(ReadRequest& request) {
  if (request.source != nullptr && request.source->usable) {
    request.source->next = request.source->lineLength;
  }
  request.stopped = true;
}

}  // namespace nestanova
