// Reading a data or expected file whole into memory, once, whatever it is:
// a file, a device, a FIFO or a pipe (/dev/stdin). Nothing is opened twice,
// so format detection looks at the head of these bytes and a reader of the
// raw format reads them from memory. The read stops, in bounded memory and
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
#include <string>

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

}  // namespace nestanova::summary
