// The lines of the data file parsed ahead: parser threads read the file in
// chunks of their own (pread, which leaves the data file's source as it
// is), find the lines that start in each chunk and parse those that are
// plain records (textio/plain_number.h); the dialogue's thread, reading
// each site in its turn, takes a site's values from there when its line is
// the one the chunk holds, byte for byte, and otherwise parses the line
// itself or leaves it to the free-form reader. So the values, the source's
// state and every failure are those of reading in turn: the chunks only
// save the parsing. Used only where reading ahead cannot be told
// (element_pipeline.h) and on a regular file.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "textio/input_source.h"

namespace nestanova {

class LinesAhead {
 public:
  /// Parses the lines of `source` from where it stands (the start of a
  /// line, before anything is read from it) as records of `count` values,
  /// on up to `threads` threads; usable() is false when none could be
  /// started, or the source is no regular file.
  LinesAhead(const InputSource& source, int count, int threads);
  ~LinesAhead();
  LinesAhead(const LinesAhead&) = delete;
  LinesAhead& operator=(const LinesAhead&) = delete;

  bool usable() const { return !parsers_.empty(); }

  /// readPlainRecord (textio/plain_lines.h) for this source and count, with
  /// the values parsed ahead where they are ready.
  bool take(InputSource& source, float* targets);

 private:
  /// One line that starts in a chunk.
  struct Line {
    int64_t offset;
    int32_t length;
    int32_t values;  ///< index of its first value, -1 when it is no plain record
    int32_t firstColumn, lastColumn;
  };
  struct Chunk {
    std::atomic<int64_t> ready{-1};  ///< the chunk index it holds, once parsed
    bool busy = false;               ///< a parser is filling it (guarded by the mutex)
    int64_t regionStart = 0;
    std::vector<char> bytes;         ///< the file from regionStart on
    std::vector<Line> lines;
    std::vector<float> values;
  };

  void parse();
  void parseChunk(int64_t index, Chunk& chunk);

  const int fd_;
  const int64_t base_;
  const int count_;
  std::vector<std::unique_ptr<Chunk>> chunks_;
  std::vector<std::thread> parsers_;

  std::mutex mutex_;
  std::condition_variable room_;
  int64_t consumed_ = 0;   ///< the chunk the dialogue's thread reads in; earlier ones are free
  int64_t nextChunk_ = 0;  ///< the next chunk a parser takes
  bool ended_ = false;     ///< a chunk met the end of the file
  bool stopping_ = false;

  // The dialogue's thread's own: the chunk it reads in and its place there.
  int64_t current_ = -1;
  size_t cursor_ = 0;
};

}  // namespace nestanova
