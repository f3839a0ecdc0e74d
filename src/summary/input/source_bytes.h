// Reading a data or expected file whole into memory, once, whatever it is:
// a file, a device, a FIFO or a pipe (/dev/stdin). Nothing but a regular
// file is opened twice (and that only when its reading in blocks of lines,
// SourceLines below, gave up), so format detection looks at the head of
// these bytes and a reader of the raw format reads them from memory. The read stops, in bounded memory and
// time, at the first thing that shows the source is not a data file:
//   lab.csv of 20 MB               -> its bytes
//   a file above the size limit    -> tooLarge, before a byte is read when its size is known
//   /dev/zero, a binary file       -> zeroByte at 1:1 (a text file has no byte 0)
//   a text without line ends       -> lineTooLong, once a line passes the limit
//   UTF-16 text ("\xFF\xFE...")    -> utf16
//   memory short                   -> memoryShort: "not enough memory for ..."
// A workbook (a zip archive, "PK\x03\x04" first) is binary: only its size
// is checked. The checks of text end at a line that begins with byte 26,
// which nestanova's raw format reads as the end of the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "summary/input/input_limits.h"

namespace nestanova::summary {

/// What reading a source gave: its bytes, or why they are not all there.
struct SourceBytes {
  enum class Fault { none, system, tooLarge, zeroByte, lineTooLong, utf16, memoryShort };
  Fault fault = Fault::none;
  std::string bytes;   ///< the whole source when there is no fault
  /// Why not, in words: the system's reason ("No such file or directory"),
  /// or what was found ("a zero byte: ...").
  std::string reason;
  int line = 0, column = 0;  ///< where: a zero byte, a line too long; 0 when nowhere in particular
  bool terminal = false;     ///< the source is a terminal, whose lines end at a line feed
  bool workbook = false;     ///< the bytes begin as a workbook's do (isWorkbookHead)
};

/// Reads the source named `file` once, to its end or to the first fault.
SourceBytes readSourceBytes(const std::string& file, const InputLimits& limits = {});

/// A regular file of text read in blocks of whole lines, for a reading that
/// needs one pass and not the whole file in memory. It gives up (`gaveUp`)
/// at anything that readSourceBytes would report or treat apart (a size
/// beyond the limit, a byte 0 or 26, a line beyond the limit, the head of a
/// workbook or of UTF-16 text, a read that fails) and where a block would
/// need to hold a line of more than `maxLine` bytes; the caller then reads
/// the file whole, as readSourceBytes does, and says what it finds.
///   "site,S1A1\nA,1\nB,2" in blocks of 8 -> "site,S1A1\n", "A,1\nB,2" (the last line ends the file)
class SourceLines {
 public:
  SourceLines(const std::string& file, const InputLimits& limits, size_t blockBytes = size_t{1} << 22,
              size_t maxLine = size_t{1} << 15);
  ~SourceLines();
  SourceLines(const SourceLines&) = delete;
  SourceLines& operator=(const SourceLines&) = delete;

  /// Whether the file opened as a regular file within the size limit.
  bool open() const { return fd_ >= 0; }
  /// Its size when it was opened.
  uint64_t size() const { return size_; }
  /// The line feeds of the whole file, read for it once more.
  size_t lineFeeds();
  /// The next block: whole lines, the last block ending where the file
  /// ends; empty at the end and once given up.
  std::string_view next();
  bool atEnd() const { return end_; }
  bool gaveUp() const { return gaveUp_; }

 private:
  bool giveUp();

  int fd_ = -1;
  uint64_t size_ = 0, read_ = 0, maxBytes_;
  size_t blockBytes_, maxLine_;
  // The bytes read and not yet given: buffer_[begin_ .. end_), in room for
  // a block and a line beyond it.
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0, filled_ = 0;
  class Check;
  Check* check_;
  bool end_ = false, gaveUp_ = false, started_ = false;
};

}  // namespace nestanova::summary
