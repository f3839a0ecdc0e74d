#include "textio/input_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/failure.h"

namespace nestanova {
namespace {

constexpr char EndOfFileMark = 26;

void resetSource(InputSource& s) {
  s.fd = -1;
  s.ownsDescriptor = false;
  s.usable = false;
  s.isDevice = false;
  s.atEnd = false;
  s.storage.reset();
  s.memoryBytes.clear();
  s.bufferNext = s.bufferEnd = nullptr;
  s.bufferOffset = 0;
  s.drained = false;
  s.lineFeedPending = false;
  s.lineLength = 0;
  s.next = 0;
  s.lineNumber = 0;
  s.valueFirstColumn = s.valueLastColumn = 0;
}

/// Attaches the descriptor with a read buffer of its own. Returns false,
/// leaving the source closed, when the buffer cannot be had; no exception is
/// thrown, so that the shortage can be reported at start, while memory may
/// be too short even for an exception.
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
  s.bufferOffset += s.bufferEnd - s.storage.get();  // the bytes of the buffer before are all taken
  s.bufferNext = s.bufferEnd = s.storage.get();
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

/// Steps over the line end that `bufferNext` points at: a device's line
/// feed, or a file's carriage return with the line feed after it, which may
/// come with the next bytes read.
void skipLineEnd(InputSource& s) {
  ++s.bufferNext;
  if (s.isDevice) return;
  if (s.bufferNext == s.bufferEnd) {
    s.lineFeedPending = true;
  } else if (*s.bufferNext == '\n') {
    ++s.bufferNext;
  }
}

/// The characters of a line as they are taken from the buffer, piece by
/// piece: all of them are counted, the first MaxLineLength kept.
struct LineTaken {
  int64_t length = 0;         ///< characters taken, also those beyond MaxLineLength
  int64_t trailingMarks = 0;  ///< byte-26 characters at the end of what was taken
  bool started = false;       ///< a character or the line end has been seen
  bool ended = false;         ///< the line end has been seen
};

/// Takes the buffered bytes up to the line end (or to the buffer's end, when
/// the line end is not among them) into the line, and steps over the line end.
void takePiece(InputSource& s, LineTaken& taken) {
  const char lineEnd = s.isDevice ? '\n' : '\r';
  const size_t available = static_cast<size_t>(s.bufferEnd - s.bufferNext);
  const char* stop = static_cast<const char*>(std::memchr(s.bufferNext, lineEnd, available));
  taken.ended = stop != nullptr;
  if (!taken.ended) stop = s.bufferEnd;
  const int64_t piece = stop - s.bufferNext;
  if (taken.length < MaxLineLength) {
    const int64_t room = MaxLineLength - taken.length;
    std::memcpy(s.line + taken.length, s.bufferNext, static_cast<size_t>(piece < room ? piece : room));
  }
  if (!taken.ended) {
    const char* mark = stop;
    while (mark > s.bufferNext && mark[-1] == EndOfFileMark) --mark;
    taken.trailingMarks = (mark == s.bufferNext ? taken.trailingMarks : 0) + (stop - mark);
  }
  taken.length += piece;
  s.bufferNext = stop;
  if (taken.ended) skipLineEnd(s);
}

}  // namespace

bool nextLine(InputSource& s) {
  LineTaken taken;
  s.lineLength = 0;
  s.next = 0;
  while (!taken.ended) {
    if (s.bufferNext == s.bufferEnd) {
      if (!refill(s)) {
        // What was taken of the line is given up; the next request starts
        // with the bytes that come after it.
        s.lineFeedPending = false;
        raiseFailure(failure::ReadRefused);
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
    if (!taken.started && *s.bufferNext == EndOfFileMark) break;
    taken.started = true;
    takePiece(s, taken);
  }
  if (!taken.started) {
    s.atEnd = true;
    raiseFailure(failure::EndOfFile);
    return false;
  }
  const int64_t length = taken.ended ? taken.length : taken.length - taken.trailingMarks;
  ++s.lineNumber;
  s.valueFirstColumn = s.valueLastColumn = 0;
  if (length > MaxLineLength) {
    // Its first characters stay, all counted as read, so that a report can
    // show what the line was (often a file whose lines end in bare line feeds).
    s.lineLength = s.next = MaxLineLength;
    raiseFailure(failure::LineTooLong);
    return false;
  }
  s.lineLength = static_cast<int>(length);
  return true;
}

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
    raiseFailure(failure::FileNotFound);
    return;  // the source stays unusable
  }
  if (!adoptDescriptor(source, fd, ::isatty(fd) == 1, true)) throw StorageShort{};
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
  if (!adoptDescriptor(source, fd, isDevice, true)) throw StorageShort{};
}

void closeSource(InputSource& source) {
  if (source.ownsDescriptor && source.fd >= 0) ::close(source.fd);
  resetSource(source);
}

}  // namespace nestanova
