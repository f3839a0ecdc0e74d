// Where the lines that the program reads come from: the keyboard (the
// standard input) or an opened text file, or, in tests, bytes held in memory.
//
// A source keeps the bytes it has read but not yet split into lines in a read
// buffer, and the current line, without its line end, in a fixed array.
// input_lines.h opens and fills it, the free-form reader (free_form_reader.h)
// reads it; nothing here allocates once the source is open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace nestanova {

/// The longest line a source may hold, in characters, without its line end.
constexpr int MaxLineLength = 253;

/// One source of lines.
struct InputSource {
  /// Bytes asked of the operating system by one read request.
  static constexpr size_t ReadBufferSize = 64 * 1024;

  InputSource() = default;
  InputSource(const InputSource&) = delete;  // the read position points into the source itself
  InputSource& operator=(const InputSource&) = delete;

  int fd = -1;                  ///< descriptor read from; -1 for bytes in memory or nothing
  bool ownsDescriptor = false;  ///< the descriptor is closed with the source
  bool usable = false;          ///< opened successfully; an open that failed leaves it false
  bool isDevice = false;        ///< a character device such as the console: '\n' ends a line
  bool atEnd = false;           ///< the end of the source has been met; stays set while open

  /// The read buffer: [bufferNext, bufferEnd) is read but not yet split into
  /// lines. A descriptor source reads into `storage`; a memory source points
  /// into `memoryBytes`.
  /// Obtained with malloc, not new: when memory is short at start, even the
  /// exception a failed new would throw might not be had.
  struct FreeBuffer {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char[], FreeBuffer> storage;
  std::string memoryBytes;
  const char* bufferNext = nullptr;
  const char* bufferEnd = nullptr;
  int64_t bufferOffset = 0;      ///< a descriptor source's file offset of the buffer's first byte
  bool drained = false;          ///< no more bytes will come (a read returned 0, or memory)
  bool lineFeedPending = false;  ///< a line ended by the last byte read, a carriage return: a
                                 ///< line feed first in the next bytes still belongs to it

  /// The current line, lineLength characters, and the 0-based index of its
  /// next unread character. After a line too long it holds the first
  /// MaxLineLength characters, all read; after a refused read it is empty.
  char line[MaxLineLength] = {};
  int lineLength = 0;
  int next = 0;

  /// Kept for diagnostics: the 1-based number of the current line within the
  /// source (0 before the first), and the 1-based columns of the first and
  /// last character of the most recent value; after a failed value the last
  /// column is that of the end of its token (the character before the next
  /// blank, tab, comma, slash or line end), so the token can be quoted.
  int lineNumber = 0;
  int valueFirstColumn = 0;
  int valueLastColumn = 0;

  /// The read position in the current line, 1 = first character.
  int readPosition() const { return next + 1; }
  /// The characters of the current line still unread.
  int unread() const { return lineLength - next; }
};

}  // namespace nestanova
