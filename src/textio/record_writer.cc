#include "textio/record_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "base/failure.h"
#include "base/single.h"
#include "textio/decimal_steps.h"
#include "textio/fields.h"
#include "textio/format_string.h"

namespace nestanova {
namespace {

constexpr int MaxColumns = 255;     ///< a formatted record's limit
constexpr int ListLimit = 81;       ///< a list-directed record's limit
constexpr int FixedListWidth = 10;  ///< the list-directed F field

/// No failure: what a delivery returns when every byte was stored.
constexpr RuntimeErrorCode Delivered{};

enum class Style : uint8_t {
  idle,          ///< no request
  listDirected,
  formatted,
  givenUp,       ///< the unit refused the request: its items and endWrite do nothing
};

/// The one record being built, and the request it belongs to.
struct OutputRecord {
  Style style = Style::idle;
  OutputUnit* unit = nullptr;
  int column = 1;  ///< where the next character goes
  int length = 0;  ///< the rightmost column written or passed over
  FormatString format;
  bool formatTakesValues = false;  ///< the format has an A or F item
  int item = 0;                    ///< the format item reached
  int used = 0;                    ///< fields of that item already filled
  /// Column c is bytes[c + 1]: two bytes in front for a terminal's leading
  /// CR LF, two behind the longest record for a file's closing CR LF.
  std::array<char, 2 + MaxColumns + 2> bytes{};
};

OutputRecord& record() {
  static OutputRecord r;
  return r;
}

char& cell(int column) { return record().bytes[static_cast<size_t>(column + 1)]; }

// ---- delivery --------------------------------------------------------------

/// Hands `size` bytes to the unit in one request; the number stored, or −1
/// with `error` set when the request was refused.
int64_t handOver(OutputUnit& unit, const char* data, size_t size, int& error) {
  size_t limit = size;
  if (unit.faultHook) {
    const FileFault fault = unit.faultHook(FileRequest::write, size);
    if (fault.refuseWith != 0) {
      error = fault.refuseWith;
      return -1;
    }
    if (fault.storeOnly >= 0 && static_cast<uint64_t>(fault.storeOnly) < size) {
      limit = static_cast<size_t>(fault.storeOnly);
    }
  }
  if (unit.memory != nullptr) {
    unit.memory->append(data, limit);
    return static_cast<int64_t>(limit);
  }
  if (limit == 0) return 0;
  ssize_t stored;
  do {
    stored = ::write(unit.stream, data, limit);
  } while (stored < 0 && errno == EINTR);
  if (stored < 0) {
    error = errno;
    return -1;
  }
  return stored;
}

/// Delivers `size` bytes whose characters end at offset `charsEnd` (0 when
/// they hold a line end only). A short write is not retried: the next
/// request would only be refused, and a full disk must show osErrorCode 0.
/// Returns the failure, Delivered when all bytes were stored.
RuntimeErrorCode deliverBytes(OutputUnit& unit, const char* data, size_t size, size_t charsEnd) {
  clearOsError();
  int error = 0;
  const int64_t stored = handOver(unit, data, size, error);
  if (stored < 0) recordOsError(error);
  const size_t kept = stored < 0 ? 0 : static_cast<size_t>(stored);
  if (kept > 0) unit.written = true;
  if (kept < charsEnd) return failure::LineLost;
  if (kept < size) return failure::LineEndLost;
  return Delivered;
}

/// Delivers the record to its unit, line end included, in one write:
///   file:      ' hello' CR LF      (columns 1 to the line length, then CR LF)
///   terminal:  CR LF 'hello'       (column 1, the line-advance mark, not sent)
void deliverRecord() {
  OutputRecord& r = record();
  OutputUnit& unit = *r.unit;
  RuntimeErrorCode failure;
  if (unit.isDevice) {
    r.bytes[1] = '\r';
    r.bytes[2] = '\n';  // over column 1
    const size_t size = 2 + static_cast<size_t>(std::max(r.length - 1, 0));
    failure = deliverBytes(unit, &r.bytes[1], size, size > 2 ? size : 0);
  } else {
    const size_t length = static_cast<size_t>(r.length);
    r.bytes[length + 2] = '\r';
    r.bytes[length + 3] = '\n';
    failure = deliverBytes(unit, &r.bytes[2], length + 2, length);
  }
  if (failure != Delivered) raiseFailure(failure);
}

// ---- the record ------------------------------------------------------------

void startListRecord() {
  OutputRecord& r = record();
  cell(1) = ' ';
  r.column = 2;
  r.length = 1;
}

void startFormattedRecord() {
  OutputRecord& r = record();
  std::fill(r.bytes.begin(), r.bytes.end(), ' ');
  r.column = 1;
  r.length = 0;
  r.item = 0;
  r.used = 0;
}

/// Writes characters from the current column on; those past column 255 are
/// dropped.
void put(const char* chars, size_t count) {
  OutputRecord& r = record();
  for (size_t i = 0; i < count && r.column <= MaxColumns; ++i) cell(r.column++) = chars[i];
  r.length = std::max(r.length, r.column - 1);
}

void skipColumns(int count) {
  OutputRecord& r = record();
  r.column = std::min(r.column + count, MaxColumns + 1);
  r.length = std::max(r.length, r.column - 1);
}

/// Makes room for a list-directed field of `width` columns: a new record
/// when it would pass column 81, else a separator blank unless the record
/// holds only its opening blank.
///   length 69 (a 68-character text), width 11: 69 + 1 + 11 = 81, it fits
///   length 70 (a 69-character text), width 11: 82, a new record
void placeListField(int width) {
  OutputRecord& r = record();
  if (r.length + 1 + width > ListLimit) {
    deliverRecord();
    startListRecord();
  } else if (r.length > 1) {
    put(" ", 1);
  }
}

/// The decimals of the list-directed F field for x, or −1 for the E form.
/// With p the binary exponent of x as 2^p × [1, 2) (−127 for a zero), the
/// decimal estimate r = decimalExponentEstimate(p); 0 ≤ r ≤ 7 gives 7 − r
/// decimals:
///   0.125 (p = −3): r = 0, 7 decimals      0.1249999 (p = −4): r = −1, E
///   12.5 (p = 3): r = 1, 6 decimals        2^25 (p = 25): r = 8, E
int listDecimals(float x) {
  const int r = decimalExponentEstimate(Single(x).biasedExponent() - Single::kExponentBias);
  return r >= 0 && r <= 7 ? 7 - r : -1;
}

/// A real in its list-directed field, from the current column.
void putListReal(float x) {
  char field[ExponentFieldWidth];
  const int decimals = listDecimals(x);
  if (decimals >= 0) {
    renderFixedField(x, FixedListWidth, decimals, field);
    put(field, FixedListWidth);
  } else {
    renderExponentField(x, field);
    put(field, ExponentFieldWidth);
  }
}

void putInteger(int32_t value) {
  char field[IntegerFieldWidth];
  renderIntegerField(value, field);
  put(field, IntegerFieldWidth);
}

/// The format item that receives the next value, after carrying out the
/// skips in front of it; nullptr when the format takes no value at all. A
/// format that is used up ends the record and starts again in a new one.
const FormatItem* nextValueItem() {
  OutputRecord& r = record();
  if (!r.formatTakesValues) return nullptr;
  for (;;) {
    while (r.item < r.format.count) {
      const FormatItem& item = r.format.items[static_cast<size_t>(r.item)];
      if (item.kind == FormatItemKind::skip) {
        skipColumns(item.width);
        ++r.item;
        continue;
      }
      if (++r.used >= item.repeat) {
        ++r.item;
        r.used = 0;
      }
      return &item;
    }
    deliverRecord();
    startFormattedRecord();
  }
}

/// Opens the unit's file for writing, created or emptied; false, with the
/// error number recorded, when the system (or the fault hook) refuses.
bool openForWriting(OutputUnit& unit, FileRequest request) {
  int error = 0;
  if (unit.faultHook) error = unit.faultHook(request, 0).refuseWith;
  int fd = -1;
  if (error == 0) {
    do {
      fd = ::open(unit.name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) error = errno;
  }
  if (error != 0) {
    recordOsError(error);
    return false;
  }
  unit.stream = fd;
  unit.open = true;
  unit.isDevice = ::isatty(fd) == 1;
  return true;
}

/// Starts a request to `unit`: true when its record may be built. A unit
/// whose file could not be made raises its failure again; an existing report
/// file is made anew at the first request.
bool acceptsRequest(OutputUnit& unit) {
  if (!unit.attached) return false;
  if (unit.failedOpen != Delivered) {
    raiseFailure(unit.failedOpen);
    return false;
  }
  if (unit.mustReplace) {
    unit.mustReplace = false;
    if (!openForWriting(unit, FileRequest::replace)) {
      unit.failedOpen = failure::ReplaceFailed;
      raiseFailure(failure::ReplaceFailed);
      return false;
    }
  }
  return true;
}

void begin(OutputUnit& unit, Style style) {
  OutputRecord& r = record();
  r.unit = &unit;
  r.style = Style::givenUp;  // until the unit has taken the request
  if (!acceptsRequest(unit)) return;
  r.style = style;
}

}  // namespace

// ---- units -------------------------------------------------------------------

OutputUnit& consoleUnit() {
  static OutputUnit unit = [] {
    OutputUnit u;
    u.stream = STDOUT_FILENO;
    u.attached = true;
    return u;
  }();
  return unit;
}

OutputUnit& reportUnit() {
  static OutputUnit unit;
  return unit;
}

void initConsoleUnit() {
  OutputUnit& unit = consoleUnit();
  unit.stream = STDOUT_FILENO;
  unit.attached = true;
  unit.isDevice = ::isatty(STDOUT_FILENO) == 1;
  unit.written = false;
}

OutputUnit memoryUnit(std::string* sink, bool isDevice) {
  OutputUnit unit;
  unit.memory = sink;
  unit.isDevice = isDevice;
  unit.attached = true;
  return unit;
}

// ---- write requests --------------------------------------------------------------

void beginWrite(OutputUnit& unit) {
  begin(unit, Style::listDirected);
  if (record().style == Style::listDirected) startListRecord();
}

void beginWrite(OutputUnit& unit, std::string_view format) {
  begin(unit, Style::formatted);
  OutputRecord& r = record();
  if (r.style != Style::formatted) return;
  r.format = readFormat(format);
  const auto end = r.format.items.begin() + r.format.count;
  r.formatTakesValues = std::any_of(r.format.items.begin(), end, [](const FormatItem& item) {
    return item.kind != FormatItemKind::skip;
  });
  startFormattedRecord();
}

void writeText(std::string_view text) {
  OutputRecord& r = record();
  if (r.style == Style::listDirected) {
    // A text that reaches column 81 goes on in column 2 of a new record.
    for (const char c : text) {
      if (r.column > ListLimit) {
        deliverRecord();
        startListRecord();
      }
      put(&c, 1);
    }
  } else if (r.style == Style::formatted) {
    nextValueItem();  // an A item, or any other: a text is written as it is
    put(text.data(), text.size());
  }
}

void writeInteger(int32_t value) {
  const OutputRecord& r = record();
  if (r.style == Style::listDirected) {
    placeListField(IntegerFieldWidth);
    putInteger(value);
  } else if (r.style == Style::formatted) {
    nextValueItem();  // no item of the program's formats takes an integer
    putInteger(value);
  }
}

void writeReal(float value) {
  const OutputRecord& r = record();
  if (r.style == Style::listDirected) {
    placeListField(listDecimals(value) >= 0 ? FixedListWidth : ExponentFieldWidth);
    putListReal(value);
  } else if (r.style == Style::formatted) {
    const FormatItem* item = nextValueItem();
    if (item != nullptr && item->kind == FormatItemKind::real) {
      char field[MaxColumns];
      const int width = std::min(item->width, MaxColumns);
      renderFixedField(value, width, item->decimals, field);
      put(field, static_cast<size_t>(width));
    } else {
      putListReal(value);
    }
  }
}

void endWrite() {
  OutputRecord& r = record();
  const Style style = r.style;
  r.style = Style::idle;
  if (style == Style::formatted) {
    // The format is carried on to its closing parenthesis: the skips left
    // count toward the line length, value items left without a value give
    // nothing.
    for (int i = r.item; i < r.format.count; ++i) {
      const FormatItem& item = r.format.items[static_cast<size_t>(i)];
      if (item.kind == FormatItemKind::skip) skipColumns(item.width);
    }
  }
  if (style == Style::listDirected || style == Style::formatted) deliverRecord();
}

// ---- opening and closing -----------------------------------------------------------

void openReportUnit(std::string_view name) {
  OutputUnit& unit = reportUnit();
  if (unit.attached) closeUnit(unit);
  rememberFileName(name);
  unit.name.assign(trimBlanks(name));
  unit.stream = -1;
  unit.isDevice = false;
  unit.written = false;
  unit.attached = true;
  unit.open = false;
  unit.mustReplace = false;
  unit.failedOpen = {};
  if (::access(unit.name.c_str(), F_OK) == 0) {
    unit.mustReplace = true;  // left as it is until the first record
    return;
  }
  if (!openForWriting(unit, FileRequest::create)) {
    unit.failedOpen = failure::CreateFailed;
    raiseFailure(failure::CreateFailed);
  }
}

namespace {

/// Completes and detaches `unit` as closeUnit does; the failure of its byte
/// 26, Delivered when there was none.
RuntimeErrorCode detachUnit(OutputUnit& unit) {
  if (&unit == &consoleUnit() || !unit.attached) return Delivered;
  OutputRecord& r = record();
  if (r.unit == &unit) {  // an unfinished record cannot outlive its unit
    r.style = Style::idle;
    r.unit = nullptr;
  }
  RuntimeErrorCode failure = Delivered;
  if (unit.written && (unit.open || unit.memory != nullptr)) {
    static constexpr char EndOfFile = 26;
    failure = deliverBytes(unit, &EndOfFile, 1, 1);
  }
  if (unit.open) ::close(unit.stream);
  unit.stream = -1;
  unit.open = false;
  unit.attached = false;
  unit.mustReplace = false;
  return failure;
}

/// Ends the console's last line when it is a terminal that received a
/// record; once only, so that nothing is left to end afterwards. The
/// failure, Delivered when there was none.
RuntimeErrorCode endConsoleLine() {
  OutputUnit& console = consoleUnit();
  if (!console.isDevice || !console.written) return Delivered;
  console.written = false;
  static constexpr char LineEnd[] = {'\r', '\n'};
  return deliverBytes(console, LineEnd, sizeof LineEnd, 0);
}

}  // namespace

void closeUnit(OutputUnit& unit) {
  const RuntimeErrorCode failure = detachUnit(unit);
  if (failure != Delivered) raiseFailure(failure);
}

void finishOutput(RunEnd end) {
  OutputRecord& r = record();
  r.style = Style::idle;
  r.unit = nullptr;
  if (end == RunEnd::stopped) {
    // The run has reported the failure that stopped it; it reports no other.
    detachUnit(reportUnit());
    endConsoleLine();
    return;
  }
  closeUnit(reportUnit());
  const RuntimeErrorCode failure = endConsoleLine();
  if (failure != Delivered) raiseFailure(failure);
}

}  // namespace nestanova
