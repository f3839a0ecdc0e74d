// A site's line read by the one-pass reading of plain numbers
// (plain_number.h) straight from a file source's read buffer, in place of
// beginRead, the readReal calls and endRead, leaving the source exactly as
// they leave it. Only a line that stands whole in the buffer, with its
// carriage return and the byte after it, is read so: it is then the line
// that the reader would take, and nothing is read from the file that the
// reader would not have read. Any other line, or one that is not a plain
// record, is left to the reader.
#pragma once

#include <cstdint>
#include <string_view>

#include "textio/input_source.h"
#include "textio/plain_number.h"

namespace nestanova {

/// The next line of a source, standing whole in its read buffer.
struct BufferedLine {
  std::string_view text;  ///< without its line end
  int64_t offset = -1;    ///< a descriptor source's file offset of its first byte; -1 for bytes in memory
};

/// The next line of `source` when the reader would take it from the read
/// buffer alone: a usable file source (no device) not at its end, no line
/// feed of an earlier line end pending, and the line's carriage return
/// followed by one more byte in the buffer; the line at most MaxLineLength
/// characters. False otherwise.
bool bufferedLine(const InputSource& source, BufferedLine& line);

/// Takes `line` (from bufferedLine, unchanged since) as a request would
/// that read a plain record from it whose last value stands at `end`: the
/// line is the source's current one, read to its end, its line end passed.
void takePlainLine(InputSource& source, const BufferedLine& line, PlainRecordEnd end);

/// Reads the next line of `source` into `count` targets when it is a plain
/// record standing whole in the buffer (bufferedLine, parsePlainRecord);
/// false, with the source and the targets unchanged, otherwise.
bool readPlainRecord(InputSource& source, float* targets, int count);

}  // namespace nestanova
