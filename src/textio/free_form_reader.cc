#include "textio/free_form_reader.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/failure.h"
#include "base/real.h"
#include "textio/decimal_steps.h"

namespace nestanova {
namespace {

constexpr char EndOfFileMark = 26;
constexpr uint32_t LargestInteger = 2'147'483'647u;
/// A written exponent that has reached this value takes no further digit.
constexpr int32_t ExponentDigitLimit = 3200;
/// Decimal exponents of a nonzero mantissa from this on are out of range;
/// below the negative one the value is 0.0.
constexpr int32_t LargestScale = 77;

constexpr RuntimeErrorCode NoDigits{9, 37};
constexpr RuntimeErrorCode InvalidIntegerCharacter{9, 39};
constexpr RuntimeErrorCode IntegerOverflow{9, 42};
constexpr RuntimeErrorCode InvalidRealCharacter{9, 49};
constexpr RuntimeErrorCode ZeroRepeatCount{9, 65};
constexpr RuntimeErrorCode ExponentTooLarge{9, 67};
constexpr RuntimeErrorCode RealOutOfRange{9, 68};
constexpr RuntimeErrorCode LineTooLong{10, 39};
constexpr RuntimeErrorCode ReadAfterEndOfFile{10, 47};
constexpr RuntimeErrorCode EndOfFile{10, 52};
constexpr RuntimeErrorCode FileNotFound{10, 78};
constexpr RuntimeErrorCode ReadRefused{11, 3};
constexpr RuntimeErrorCode SourceUnusable{11, 124};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
/// Characters that end a value without being part of it.
bool endsValue(char c) { return isBlank(c) || c == ',' || c == '/'; }

void resetSource(InputSource& s) {
  s.fd = -1;
  s.ownsDescriptor = false;
  s.usable = false;
  s.isDevice = false;
  s.atEnd = false;
  s.storage.reset();
  s.memoryBytes.clear();
  s.bufferNext = s.bufferEnd = nullptr;
  s.drained = false;
  s.lineFeedPending = false;
  s.lineLength = 0;
  s.next = 0;
  s.lineNumber = 0;
  s.valueFirstColumn = s.valueLastColumn = 0;
}

/// Attaches the descriptor with a read buffer of its own. Returns false,
/// leaving the source closed, when the buffer cannot be had; no exception is
/// thrown, so that the shortage can be reported while memory is short.
bool adoptDescriptor(InputSource& s, int fd, bool isDevice, bool owns) {
  closeSource(s);
  s.storage.reset(static_cast<char*>(std::malloc(InputSource::ReadBufferSize)));
  if (!s.storage) {
    if (owns) ::close(fd);
    return false;
  }
  s.fd = fd;
  s.ownsDescriptor = owns;
  s.isDevice = isDevice;
  s.usable = true;
  s.bufferNext = s.bufferEnd = s.storage.get();
  return true;
}

/// Reads the next bytes into the buffer. Returns false when the operating
/// system refused the read; an empty buffer afterwards means the source has
/// no more bytes.
bool refill(InputSource& s) {
  if (s.drained || s.fd < 0) {
    s.drained = true;
    return true;
  }
  ssize_t n;
  do {
    clearOsError();
    n = ::read(s.fd, s.storage.get(), InputSource::ReadBufferSize);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    recordOsError(errno);
    return false;
  }
  if (n == 0) s.drained = true;
  s.bufferNext = s.storage.get();
  s.bufferEnd = s.bufferNext + n;
  return true;
}

/// Fetches the next line of the source into `line`. Returns false, after the
/// failure has been raised and the run goes on, when there is none.
///
/// A file's line ends at a carriage return, and a line feed directly after
/// it belongs to the line end; any other line feed is an ordinary character.
/// A device's line ends at the line feed the console delivers. A line that
/// starts with byte 26, and the end of the bytes, end the source. The last
/// piece of text without a line end is a line without its trailing byte-26
/// characters, dropped before the length is checked:
///   "12\r\n34\r\n\x1a"  ->  "12", "34", end
///   "12\n34\r\n"        ->  "12\n34"
///   "12\x1a\x1a"        ->  "12"      "12\x1a\r\n" -> "12\x1a"
bool nextRecord(InputSource& s) {
  const char lineEnd = s.isDevice ? '\n' : '\r';
  int64_t length = 0;         // characters taken, also those beyond MaxLineLength
  int64_t trailingMarks = 0;  // byte-26 characters at the end of what was taken
  bool started = false;       // a character or the line end has been seen
  bool ended = false;         // the line end has been seen
  s.lineLength = 0;
  s.next = 0;
  while (!ended) {
    if (s.bufferNext == s.bufferEnd) {
      if (!refill(s)) {
        // What was taken of the line is given up; the next request starts
        // with the bytes that come after it.
        s.lineFeedPending = false;
        raiseFailure(ReadRefused);
        return false;
      }
      if (s.bufferNext == s.bufferEnd) break;
    }
    if (s.lineFeedPending) {
      s.lineFeedPending = false;
      if (*s.bufferNext == '\n') {
        ++s.bufferNext;
        continue;
      }
    }
    if (!started && *s.bufferNext == EndOfFileMark) break;
    started = true;
    const size_t available = static_cast<size_t>(s.bufferEnd - s.bufferNext);
    const char* stop = static_cast<const char*>(std::memchr(s.bufferNext, lineEnd, available));
    ended = stop != nullptr;
    if (!ended) stop = s.bufferEnd;
    const int64_t piece = stop - s.bufferNext;
    if (length < MaxLineLength) {
      const int64_t room = MaxLineLength - length;
      std::memcpy(s.line + length, s.bufferNext, static_cast<size_t>(piece < room ? piece : room));
    }
    if (!ended) {
      const char* mark = stop;
      while (mark > s.bufferNext && mark[-1] == EndOfFileMark) --mark;
      trailingMarks = (mark == s.bufferNext ? trailingMarks : 0) + (stop - mark);
    }
    length += piece;
    s.bufferNext = stop;
    if (ended) {
      ++s.bufferNext;
      if (!s.isDevice) {
        if (s.bufferNext < s.bufferEnd) {
          if (*s.bufferNext == '\n') ++s.bufferNext;
        } else {
          s.lineFeedPending = true;
        }
      }
    }
  }
  if (!started) {
    s.atEnd = true;
    raiseFailure(EndOfFile);
    return false;
  }
  if (!ended) length -= trailingMarks;
  ++s.lineNumber;
  s.valueFirstColumn = s.valueLastColumn = 0;
  if (length > MaxLineLength) {
    // Its first characters stay, all counted as read, so that a report can
    // show what the line was (often a file whose lines end in bare line feeds).
    s.lineLength = s.next = MaxLineLength;
    raiseFailure(LineTooLong);
    return false;
  }
  s.lineLength = static_cast<int>(length);
  return true;
}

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
    if (!nextRecord(s)) {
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
    failValue(request, i, NoDigits);
    return false;
  }
  uint32_t magnitude = 0;
  for (; i < s.lineLength && isDigit(s.line[i]); ++i) {
    const uint32_t digit = static_cast<uint32_t>(s.line[i] - '0');
    if (magnitude > (LargestInteger - digit) / 10) {
      failValue(request, i, IntegerOverflow);
      return false;
    }
    magnitude = magnitude * 10 + digit;
  }
  s.next = i;
  value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
  return true;
}

/// Sign, mantissa, exponent; see the header for the rules.
bool parseReal(ReadRequest& request, float& value) {
  InputSource& s = *request.source;
  const char* const line = s.line;
  const int end = s.lineLength;
  int i = s.next;
  bool negative = false;
  if (i < end && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';

  // Mantissa. Once a digit would take M beyond 2,147,483,647 that digit and
  // all later ones are dropped, even a later 0 that would still fit:
  //   "21474836480" -> M = 214748364, N = 2
  uint32_t mantissa = 0;
  int32_t scale = 0;  // N: the decimal exponent of M
  bool point = false;
  bool dropping = false;
  for (; i < end; ++i) {
    const char c = line[i];
    if (isDigit(c)) {
      const uint32_t digit = static_cast<uint32_t>(c - '0');
      if (!dropping && mantissa <= (LargestInteger - digit) / 10) {
        mantissa = mantissa * 10 + digit;
        if (point) --scale;
      } else {
        dropping = true;
        if (!point) ++scale;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }

  // Exponent: a letter and an optional sign, or a sign alone, then digits.
  if (i < end) {
    const char c = line[i];
    const bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
    if (letter || c == '+' || c == '-') {
      if (letter) ++i;
      bool exponentNegative = false;
      if (i < end && (line[i] == '+' || line[i] == '-')) exponentNegative = line[i++] == '-';
      int32_t exponent = 0;
      for (; i < end && isDigit(line[i]); ++i) {
        if (exponent >= ExponentDigitLimit) {
          failValue(request, i, ExponentTooLarge);
          return false;
        }
        exponent = exponent * 10 + (line[i] - '0');
      }
      scale += exponentNegative ? -exponent : exponent;
    }
  }
  s.next = i;

  float magnitude = 0.0f;
  if (mantissa != 0) {
    // M as a working number: shifted until its top bit is set, so that
    // M = S × 2^-shift = S × 2^(E − 158). M < 2^31, so the rounding (ties
    // away from zero) never leaves the range:
    //   M = 16777217 = 2^24 + 1, halfway  ->  16777218
    const int shift = std::countl_zero(mantissa);
    bool outOfRange = false;
    magnitude = roundToSingle(mantissa << shift, 158 - shift, outOfRange);
    if (scale > LargestScale) {
      outOfRange = true;
    } else if (scale < -LargestScale) {
      magnitude = 0.0f;
    } else {
      magnitude = scaleByTen(magnitude, scale, outOfRange);
    }
    if (outOfRange) {
      failValue(request, i, RealOutOfRange);
      return false;
    }
  }
  value = negative && magnitude != 0.0f ? -magnitude : magnitude;
  return true;
}

bool parseValue(ReadRequest& request, int32_t& value) { return parseInteger(request, value); }
bool parseValue(ReadRequest& request, float& value) { return parseReal(request, value); }

constexpr RuntimeErrorCode invalidCharacter(int32_t*) { return InvalidIntegerCharacter; }
constexpr RuntimeErrorCode invalidCharacter(float*) { return InvalidRealCharacter; }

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
  int i = s.next;
  while (i < s.lineLength && isDigit(s.line[i])) ++i;
  if (i == s.next || i == s.lineLength || s.line[i] != '*') {
    Target value;
    if (parseValue(request, value) && valueEnded(request, invalidCharacter(&target))) {
      target = value;
    }
    return;
  }

  uint32_t count = 0;
  for (int k = s.next; k < i; ++k) {
    const uint32_t digit = static_cast<uint32_t>(s.line[k] - '0');
    if (count > (LargestInteger - digit) / 10) {
      failValue(request, k, IntegerOverflow);
      return;
    }
    count = count * 10 + digit;
  }
  if (count == 0) {
    failValue(request, i, ZeroRepeatCount);
    return;
  }
  s.next = i + 1;
  s.valueLastColumn = s.next;

  // After the asterisk: r null values, ended like a value would be, or the
  // value that goes to this target and the next r − 1.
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

}  // namespace

InputSource& keyboardSource() {
  static InputSource keyboard;
  return keyboard;
}

bool initKeyboardSource() {
  return adoptDescriptor(keyboardSource(), STDIN_FILENO, ::isatty(STDIN_FILENO) == 1, false);
}

void openOldFile(InputSource& source, std::string_view name) {
  rememberFileName(name);
  closeSource(source);
  int fd = -1;
  int error = ENOENT;  // an empty name, or one that no file can have
  if (!name.empty() && name.find('\0') == std::string_view::npos) {
    const std::string path(name);
    do {
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    error = errno;
    struct stat info;
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
      ::close(fd);
      fd = -1;
      error = EISDIR;
    }
  }
  if (fd < 0) {
    recordOsError(error);
    raiseFailure(FileNotFound);
    return;  // the source stays unusable
  }
  if (!adoptDescriptor(source, fd, ::isatty(fd) == 1, true)) throw std::bad_alloc();
}

void openMemorySource(InputSource& source, std::string_view bytes, bool isDevice) {
  closeSource(source);
  source.memoryBytes.assign(bytes);
  source.isDevice = isDevice;
  source.usable = true;
  source.drained = true;
  source.bufferNext = source.memoryBytes.data();
  source.bufferEnd = source.bufferNext + source.memoryBytes.size();
}

void openDescriptorSource(InputSource& source, int fd, bool isDevice) {
  if (!adoptDescriptor(source, fd, isDevice, true)) throw std::bad_alloc();
}

bool markSource(const InputSource& source, SourceMark& mark) {
  if (!source.usable || source.isDevice) return false;
  if (source.fd >= 0) {
    const off_t at = ::lseek(source.fd, 0, SEEK_CUR);
    if (at < 0) return false;
    mark.offset = static_cast<int64_t>(at) - (source.bufferEnd - source.bufferNext);
  } else {
    mark.memoryNext = source.bufferNext;
  }
  mark.atEnd = source.atEnd;
  mark.lineFeedPending = source.lineFeedPending;
  std::memcpy(mark.line, source.line, sizeof mark.line);
  mark.lineLength = source.lineLength;
  mark.next = source.next;
  mark.lineNumber = source.lineNumber;
  mark.valueFirstColumn = source.valueFirstColumn;
  mark.valueLastColumn = source.valueLastColumn;
  return true;
}

void rewindSource(InputSource& source, const SourceMark& mark) {
  if (source.fd >= 0) {
    // The buffer is emptied and the bytes after the mark are read again.
    ::lseek(source.fd, static_cast<off_t>(mark.offset), SEEK_SET);
    source.bufferNext = source.bufferEnd = source.storage.get();
    source.drained = false;
  } else {
    source.bufferNext = mark.memoryNext;
  }
  source.atEnd = mark.atEnd;
  source.lineFeedPending = mark.lineFeedPending;
  std::memcpy(source.line, mark.line, sizeof mark.line);
  source.lineLength = mark.lineLength;
  source.next = mark.next;
  source.lineNumber = mark.lineNumber;
  source.valueFirstColumn = mark.valueFirstColumn;
  source.valueLastColumn = mark.valueLastColumn;
}

void closeSource(InputSource& source) {
  if (source.ownsDescriptor && source.fd >= 0) ::close(source.fd);
  resetSource(source);
}

ReadRequest beginRead(InputSource& source) {
  ReadRequest request;
  request.source = &source;
  if (!source.usable) {
    request.stopped = true;
    raiseFailure(SourceUnusable);
  } else if (source.atEnd) {
    request.stopped = true;
    raiseFailure(ReadAfterEndOfFile);
  } else if (!nextRecord(source)) {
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
