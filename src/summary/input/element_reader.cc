#include "summary/input/element_reader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "base/failure.h"
#include "summary/common/data_message.h"
#include "summary/input/raw_number.h"
#include "textio/free_form_reader.h"
#include "textio/input_lines.h"

namespace nestanova::summary {
namespace {

/// Marks a target that the reader has not written: the reader never stores
/// a not-a-number, so a target that still holds one after its read received
/// no value (an empty field, a slash, or a failure).
constexpr float NotRead = std::numeric_limits<float>::quiet_NaN();

/// The file ended before the value: at a line's start, or after one.
bool isEndOfFile(RuntimeErrorCode code) { return code == failure::EndOfFile || code == failure::ReadAfterEndOfFile; }

/// What to do about a raw-data file written with bare line feeds.
constexpr std::string_view BareLineFeedHint =
    " (a line feed without a carriage return does not end a line; convert the file to CR LF line ends, for "
    "example with unix2dos)";

/// "'12abc' is not a number", and how to mend a file of bare line feeds.
std::string notANumber(std::string_view raw) {
  const std::string_view hint = raw.find('\n') != std::string_view::npos ? BareLineFeedHint : std::string_view{};
  return "'" + printable(raw) + "' is not a number" + std::string(hint);
}

}  // namespace

ElementReader::ElementReader(std::string fileName, const Design& design, bool single, FailureRecorder& recorder)
    : fileName_(std::move(fileName)), design_(design), single_(single), recorder_(recorder) {}

ElementReader::~ElementReader() { closeSource(source_); }

void ElementReader::open(std::string_view bytes, bool isDevice) { openMemorySource(source_, bytes, isDevice); }

std::string_view ElementReader::token() const {
  const int first = source_.valueFirstColumn;
  const int last = std::min(source_.valueLastColumn, source_.lineLength);
  if (first < 1 || last < first) return {};
  return std::string_view(source_.line + first - 1, static_cast<size_t>(last - first + 1));
}

std::optional<double> ElementReader::valueRead(float stored) const {
  if (single_) return stored;
  // The value of "3*1.5" is "1.5", for the first target of the count and
  // for each later one, which the free-form reader fills without reading.
  std::string_view text = token();
  if (const size_t star = text.find('*'); star != std::string_view::npos) text.remove_prefix(star + 1);
  return rawNumberValue(text);
}

std::string ElementReader::describeFailure(RuntimeErrorCode code, int valuesRead, int valuesNeeded, int& line,
                                           int& column) const {
  line = source_.lineNumber;
  column = source_.valueFirstColumn;
  const std::string_view raw = token();
  const std::string quoted = "'" + printable(raw) + "'";
  if (code == failure::NoDigits || code == failure::InvalidIntegerCharacter ||
      code == failure::InvalidRealCharacter) {
    return notANumber(raw);
  }
  // A real has no digit limit of its own: only its repeat count can pass it.
  if (code == failure::IntegerOverflow) return quoted + " has a repeat count above 2147483647";
  if (code == failure::ZeroRepeatCount) return quoted + " has a repeat count of 0";
  if (code == failure::ExponentTooLarge) return quoted + " has an exponent of 32000 or more";
  if (code == failure::RealOutOfRange) return quoted + " is beyond the single-precision range";
  if (code == failure::LineTooLong) {
    column = MaxLineLength + 1;
    const bool bare = std::memchr(source_.line, '\n', static_cast<size_t>(source_.lineLength)) != nullptr;
    return "line longer than " + std::to_string(MaxLineLength) + " characters" +
           std::string(bare ? BareLineFeedHint : std::string_view{});
  }
  if (isEndOfFile(code)) {
    // The end lies where the next line would begin.
    line = source_.lineNumber + 1;
    column = 1;
    return std::string(failureMeaning(code)) + " after " + std::to_string(valuesRead) + " of " +
           std::to_string(valuesNeeded) + " values";
  }
  line = std::max(source_.lineNumber, 1);
  column = 1;
  const int error = failureState().osErrorCode;
  return std::string(failureMeaning(failure::ReadRefused)) +
         (error != 0 ? ": " + std::string(std::strerror(error)) : std::string());
}

int ElementReader::missingValueColumn() const {
  const int next = source_.next;  // 0-based: the first character not yet read
  if (next < source_.lineLength && source_.line[next] == '/') return next + 1;    // the slash
  if (next > 0 && source_.line[next - 1] == '*') return source_.valueFirstColumn;  // "3*": the count
  return std::max(next, 1);  // the comma that closed the empty field
}

ElementReader::Outcome ElementReader::fail(int32_t element, int32_t site, int line, int column,
                                           const std::string& what) {
  message_ = positioned(fileName_, line, column,
                        "element " + std::to_string(element) + ", site " + std::to_string(site) + ": " + what);
  return Outcome::error;
}

void ElementReader::noteExtraValues(int32_t element, int32_t site, int valuesNeeded) {
  int at = source_.next;
  while (at < source_.lineLength && (source_.line[at] == ' ' || source_.line[at] == '\t' || source_.line[at] == ','))
    ++at;
  if (at == source_.lineLength || source_.line[at] == '/') return;
  warnings_.push_back(positioned(fileName_, source_.lineNumber, at + 1,
                                 "element " + std::to_string(element) + ", site " + std::to_string(site) +
                                     ": the line holds more than the " + std::to_string(valuesNeeded) +
                                     " values that the design needs, and the rest is not read (a decimal comma, "
                                     "or a wrong --design?)"));
}

ElementReader::Outcome ElementReader::readElement(int32_t element, Workspace& ws, bool endAllowed) {
  const int valuesNeeded = design_.samples * design_.analyses;
  values_.resize(static_cast<size_t>(design_.sites) * static_cast<size_t>(valuesNeeded));
  for (int32_t i = 0; i < design_.sites; ++i) {
    const size_t before = recorder_.failures().size();
    ReadRequest request = beginRead(source_);
    int valuesRead = 0;
    bool failed = recorder_.failures().size() > before;
    for (int32_t j = 0; j < design_.samples && !failed; ++j) {
      for (int32_t k = 0; k < design_.analyses && !failed; ++k) {
        float& target = ws.observation(i, j, k).value;
        target = NotRead;
        readReal(request, target);
        failed = recorder_.failures().size() > before;
        if (!failed && std::isnan(target)) {
          const int column = missingValueColumn();
          endRead(request);
          return fail(element, i + 1, source_.lineNumber, column,
                      "value " + std::to_string(valuesRead + 1) + " of " + std::to_string(valuesNeeded) +
                          " is missing");
        }
        if (failed) break;
        const std::optional<double> value = valueRead(target);
        if (!value) {  // the free-form reader took a text that is no real: never so
          const int column = source_.valueFirstColumn;
          const std::string what = notANumber(token());
          endRead(request);
          return fail(element, i + 1, source_.lineNumber, column, what);
        }
        values_[static_cast<size_t>(i) * static_cast<size_t>(valuesNeeded) + static_cast<size_t>(valuesRead)] = *value;
        ++valuesRead;
      }
    }
    if (!failed && request.repeatLeft <= 1) noteExtraValues(element, i + 1, valuesNeeded);
    endRead(request);
    if (failed) {
      const RuntimeErrorCode code = recorder_.failures()[before].code;
      if (isEndOfFile(code) && endAllowed && i == 0 && valuesRead == 0) return Outcome::end;
      int line = 0, column = 0;
      const std::string what = describeFailure(code, valuesRead, valuesNeeded, line, column);
      return fail(element, i + 1, line, column, what);
    }
  }
  return Outcome::element;
}

}  // namespace nestanova::summary
