#include "driver/lines_ahead.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>
#include <system_error>

#include "textio/plain_lines.h"
#include "textio/plain_number.h"

namespace nestanova {
namespace {

/// The bytes of a chunk: the lines that start in them belong to it.
constexpr int64_t ChunkBytes = 256 * 1024;
/// Chunks parsed or being parsed at once, at most.
constexpr size_t ChunksAhead = 12;
/// A chunk reads this much before and after its bytes: the line end before
/// its first line, and the whole of its last line with its line end.
constexpr int64_t Before = 2, After = MaxLineLength + 2;

/// The whole of `n` bytes at `offset`, or fewer at the end of the file; -1
/// when the file refuses.
int64_t readAt(int fd, char* into, int64_t n, int64_t offset) {
  int64_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, into + got, static_cast<size_t>(n - got), static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += r;
  }
  return got;
}

}  // namespace

LinesAhead::LinesAhead(const InputSource& source, int count, int threads)
    : fd_(source.fd),
      base_(source.bufferOffset + (source.bufferNext - source.storage.get())),
      count_(count) {
  struct stat info {};
  if (fd_ < 0 || source.isDevice || source.lineNumber != 0 || source.bufferNext != source.bufferEnd ||
      ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || count < 1)
    return;
  // Storage short, or a thread that cannot be had, means fewer parsers or
  // none, never a message: the lines are then parsed in their turn.
  try {
    for (size_t i = 0; i < ChunksAhead; ++i) chunks_.push_back(std::make_unique<Chunk>());
  } catch (const std::bad_alloc&) {
    return;
  }
  for (int t = 0; t < threads; ++t) {
    try {
      parsers_.emplace_back([this] { parse(); });
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
}

LinesAhead::~LinesAhead() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  room_.notify_all();
  for (std::thread& t : parsers_) t.join();
}

void LinesAhead::parse() {
  for (;;) {
    int64_t index;
    {
      std::unique_lock lock(mutex_);
      // The next chunk, once it is within reach of the dialogue's thread and
      // its slot is free: the chunk it held is behind the dialogue's thread
      // and no parser is filling it any more. Chunks already read past need
      // no parsing.
      room_.wait(lock, [&] {
        nextChunk_ = std::max(nextChunk_, consumed_);
        return stopping_ || ended_ ||
               (nextChunk_ < consumed_ + static_cast<int64_t>(ChunksAhead) &&
                !chunks_[static_cast<size_t>(nextChunk_) % ChunksAhead]->busy);
      });
      if (stopping_ || ended_) return;
      index = nextChunk_++;
      chunks_[static_cast<size_t>(index) % ChunksAhead]->busy = true;
    }
    Chunk& chunk = *chunks_[static_cast<size_t>(index) % ChunksAhead];
    chunk.ready.store(-1, std::memory_order_relaxed);
    bool atEnd = false;
    try {
      parseChunk(index, chunk);
      atEnd = chunk.bytes.empty();
    } catch (const std::bad_alloc&) {
      chunk.lines.clear();  // no lines: each is parsed in its turn
    }
    chunk.ready.store(index, std::memory_order_release);
    {
      const std::lock_guard lock(mutex_);
      chunk.busy = false;
      ended_ = ended_ || atEnd;
    }
    room_.notify_all();
  }
}

void LinesAhead::parseChunk(int64_t index, Chunk& chunk) {
  const int64_t start = base_ + index * ChunkBytes;
  chunk.regionStart = index == 0 ? start : start - Before;
  chunk.bytes.resize(static_cast<size_t>(start + ChunkBytes + After - chunk.regionStart));
  chunk.lines.clear();
  chunk.values.clear();
  const int64_t got = readAt(fd_, chunk.bytes.data(), static_cast<int64_t>(chunk.bytes.size()), chunk.regionStart);
  chunk.bytes.resize(static_cast<size_t>(got < 0 ? 0 : got));
  if (chunk.bytes.size() <= static_cast<size_t>(start - chunk.regionStart)) {
    chunk.bytes.clear();  // nothing starts here: the end of the file
    return;
  }
  const char* const region = chunk.bytes.data();
  const char* const end = region + chunk.bytes.size();
  const char* const first = region + (start - chunk.regionStart);
  const char* const last = first + ChunkBytes;  // lines starting from here on are the next chunk's
  // The first line that starts in the chunk: the file's first, or the one
  // after the first line end (a carriage return, with a line feed directly
  // after it) that ends at or after the chunk's start.
  const char* p = region;
  if (index != 0) {
    for (;;) {
      const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
      if (cr == nullptr || cr + 1 >= end) return;
      p = cr + 1 + (cr[1] == '\n');
      if (p >= first) break;
    }
  }
  while (p < last && p < end) {
    const int64_t room = end - p < MaxLineLength + 1 ? end - p : MaxLineLength + 1;
    const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(room)));
    // A line longer than a line may be, or one cut off by the end of what
    // was read: the lines after it are left to be parsed in their turn.
    if (cr == nullptr || cr + 1 >= end) return;
    Line line{chunk.regionStart + (p - region), static_cast<int32_t>(cr - p), -1, 0, 0};
    const size_t at = chunk.values.size();
    chunk.values.resize(at + static_cast<size_t>(count_));
    PlainRecordEnd valueEnd;
    if (parsePlainRecord(std::string_view(p, static_cast<size_t>(cr - p)), chunk.values.data() + at, count_,
                         &valueEnd)) {
      line.values = static_cast<int32_t>(at);
      line.firstColumn = valueEnd.firstColumn;
      line.lastColumn = valueEnd.lastColumn;
    } else {
      chunk.values.resize(at);
    }
    chunk.lines.push_back(line);
    p = cr + 1 + (cr[1] == '\n');
  }
}

bool LinesAhead::take(InputSource& source, float* targets) {
  BufferedLine line;
  if (!bufferedLine(source, line)) return false;
  if (line.offset >= base_) {
    const int64_t index = (line.offset - base_) / ChunkBytes;
    if (index != current_) {
      current_ = index;
      cursor_ = 0;
      {
        const std::lock_guard lock(mutex_);
        consumed_ = index;
      }
      room_.notify_all();
    }
    const Chunk& chunk = *chunks_[static_cast<size_t>(index) % ChunksAhead];
    if (chunk.ready.load(std::memory_order_acquire) == index) {
      while (cursor_ < chunk.lines.size() && chunk.lines[cursor_].offset < line.offset) ++cursor_;
      if (cursor_ < chunk.lines.size()) {
        const Line& ahead = chunk.lines[cursor_];
        // The same line, byte for byte, as the source holds it.
        if (ahead.offset == line.offset && ahead.values >= 0 &&
            static_cast<size_t>(ahead.length) == line.text.size() &&
            std::memcmp(chunk.bytes.data() + (ahead.offset - chunk.regionStart), line.text.data(),
                        line.text.size()) == 0) {
          std::memcpy(targets, chunk.values.data() + ahead.values, static_cast<size_t>(count_) * sizeof(float));
          takePlainLine(source, line, {ahead.firstColumn, ahead.lastColumn});
          return true;
        }
        if (ahead.offset == line.offset && ahead.values < 0 &&
            static_cast<size_t>(ahead.length) == line.text.size())
          return false;  // parsed already: no plain record (the bytes may differ; the reader reads them anyway)
      }
    }
  }
  return readPlainRecord(source, targets, count_);
}

}  // namespace nestanova
