#include "textio/plain_lines.h"

#include <cstring>

namespace nestanova {

bool bufferedLine(const InputSource& s, BufferedLine& line) {
  if (!s.usable || s.isDevice || s.atEnd || s.lineFeedPending || s.bufferNext == nullptr) return false;
  const size_t available = static_cast<size_t>(s.bufferEnd - s.bufferNext);
  // At most MaxLineLength characters, the carriage return and one byte more.
  const size_t looked = available < MaxLineLength + 2 ? available : MaxLineLength + 2;
  const auto* end = static_cast<const char*>(std::memchr(s.bufferNext, '\r', looked));
  if (end == nullptr || end + 1 == s.bufferEnd || end - s.bufferNext > MaxLineLength) return false;
  line.text = std::string_view(s.bufferNext, static_cast<size_t>(end - s.bufferNext));
  line.offset = s.fd >= 0 ? s.bufferOffset + (s.bufferNext - s.storage.get()) : -1;
  return true;
}

void takePlainLine(InputSource& s, const BufferedLine& line, PlainRecordEnd end) {
  // What nextLine does for such a line: the characters kept, the carriage
  // return and a line feed after it passed, the line counted; then the
  // values read to the last and the request ended.
  const int length = static_cast<int>(line.text.size());
  std::memcpy(s.line, line.text.data(), line.text.size());
  s.lineLength = length;
  s.next = length;
  ++s.lineNumber;
  s.valueFirstColumn = end.firstColumn;
  s.valueLastColumn = end.lastColumn;
  s.bufferNext = line.text.data() + length + 1;
  if (*s.bufferNext == '\n') ++s.bufferNext;
}

bool readPlainRecord(InputSource& s, float* targets, int count) {
  BufferedLine line;
  if (!bufferedLine(s, line)) return false;
  float values[MaxLineLength / 2 + 1];  // a plain record has at most one value per two characters
  PlainRecordEnd end;
  if (count < 1 || count > MaxLineLength / 2 + 1 || !parsePlainRecord(line.text, values, count, &end)) return false;
  std::memcpy(targets, values, static_cast<size_t>(count) * sizeof(float));
  takePlainLine(s, line, end);
  return true;
}

}  // namespace nestanova
