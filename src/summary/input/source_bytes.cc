#include "summary/input/source_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>

#include "summary/input/workbook_reader.h"

namespace nestanova::summary {
namespace {

constexpr size_t ChunkBytes = size_t{1} << 16;

}  // namespace

/// The checks of a text file's bytes, as they arrive: no byte 0, no line
/// longer than the limit, and where each line and column is for the message.
/// (Outside the anonymous namespace: SourceLines::Check, a class the header
/// names, is one.)
class TextCheck {
 public:
  explicit TextCheck(size_t maxLine) : maxLine_(maxLine) {}

  /// Checks `bytes`; false, with the fault in `out`, at the first fault.
  bool check(std::string_view bytes, SourceBytes& out) {
    if (quick(bytes)) return true;
    for (const char c : bytes) {
      if (ended_) return true;
      if (c == '\r' || c == '\n') {
        if (c == '\r' || !afterReturn_) ++line_;
        column_ = 1;
        lineBytes_ = 0;
        afterReturn_ = c == '\r';
        continue;
      }
      afterReturn_ = false;
      if (lineBytes_ == 0 && c == '\x1a') {
        ended_ = true;  // nestanova's end of a file: nothing after it is read
        return true;
      }
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && lineBytes_ > 0) ++column_;  // a character's first byte
      ++lineBytes_;
      if (c == '\0')
        return fail(out, SourceBytes::Fault::zeroByte,
                    "a byte 0: this is not a text file (a table or raw data) nor a workbook (.xlsx, .ods)");
      if (lineBytes_ > maxLine_)
        return fail(out, SourceBytes::Fault::lineTooLong,
                    "the line is longer than " + byteSizeText(maxLine_) +
                        ", the longest a data file may have; is this a text file?");
    }
    return true;
  }

 private:
  /// The check of bytes that are plainly fine, line by line: no byte 0, no
  /// byte 26, no carriage return and no line too long. False, and nothing
  /// changed, for any other bytes, which the check then takes byte by byte.
  bool quick(std::string_view bytes) {
    if (ended_ || afterReturn_) return false;
    for (const char c : {'\0', '\x1a', '\r'})
      if (std::memchr(bytes.data(), c, bytes.size()) != nullptr) return false;
    int lines = 0;
    size_t lineBytes = lineBytes_, at = 0;
    for (size_t end; (end = bytes.find('\n', at)) != std::string_view::npos; at = end + 1) {
      if (lineBytes + (end - at) > maxLine_) return false;
      lineBytes = 0;
      ++lines;
    }
    if (lineBytes + (bytes.size() - at) > maxLine_) return false;
    // The column of the line that goes on: one for each character's first
    // byte after the line's first byte.
    if (lines > 0) column_ = 1, lineBytes_ = 0;
    for (const char c : bytes.substr(at)) {
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && lineBytes_ > 0) ++column_;
      ++lineBytes_;
    }
    line_ += lines;
    return true;
  }

  bool fail(SourceBytes& out, SourceBytes::Fault fault, std::string reason) const {
    out.fault = fault;
    out.reason = std::move(reason);
    out.line = line_;
    out.column = fault == SourceBytes::Fault::lineTooLong ? 1 : column_;
    return false;
  }

  size_t maxLine_;
  int line_ = 1, column_ = 1;

 public:
  /// Whether a line that begins with byte 26 has ended the checks.
  bool ended() const { return ended_; }

 private:
  size_t lineBytes_ = 0;
  bool afterReturn_ = false, ended_ = false;
};

namespace {

SourceBytes faulted(SourceBytes::Fault fault, std::string reason) {
  SourceBytes out;
  out.fault = fault;
  out.reason = std::move(reason);
  return out;
}

/// The reason of a read that stopped at the size limit.
std::string tooLarge(uint64_t limit) { return "the file is larger than " + byteSizeText(limit) + ", the input limit"; }

/// Reads `fd` to its end into `out`, with the checks; false at a fault.
bool readAll(int fd, const InputLimits& limits, SourceBytes& out) {
  TextCheck text(limits.maxLineBytes);
  bool decided = false;  // whether the head has shown the kind of the bytes
  size_t checked = 0;    // the bytes the text checks have seen
  char chunk[ChunkBytes];
  for (;;) {
    const uint64_t room = limits.maxBytes + 1 - out.bytes.size();  // one byte more shows the file is larger
    const ssize_t n = ::read(fd, chunk, static_cast<size_t>(std::min<uint64_t>(room, sizeof chunk)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out = faulted(SourceBytes::Fault::system, std::strerror(errno));
      return false;
    }
    const bool end = n == 0;
    try {
      out.bytes.append(chunk, static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
      out = faulted(SourceBytes::Fault::memoryShort,
                    "not enough memory for the file beyond its first " + byteSizeText(out.bytes.size()));
      return false;
    }
    if (out.bytes.size() > limits.maxBytes) {
      out = faulted(SourceBytes::Fault::tooLarge, tooLarge(limits.maxBytes));
      return false;
    }
    const std::string_view bytes = out.bytes;
    if (!decided && (bytes.size() >= 8 || end)) {
      decided = true;
      out.workbook = isWorkbookHead(bytes);
      if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        out = faulted(SourceBytes::Fault::utf16,
                      "the file is UTF-16 text; save it as UTF-8 (a spreadsheet's \"CSV UTF-8\")");
        return false;
      }
    }
    if (decided && !out.workbook) {
      if (!text.check(bytes.substr(checked), out)) {
        out.bytes.clear();
        out.bytes.shrink_to_fit();
        return false;
      }
      checked = bytes.size();
    }
    if (end) return true;
  }
}

}  // namespace

class SourceLines::Check : public TextCheck {
 public:
  using TextCheck::TextCheck;
};

SourceLines::SourceLines(const std::string& file, const InputLimits& limits, size_t blockBytes, size_t maxLine)
    : maxBytes_(limits.maxBytes), blockBytes_(blockBytes), maxLine_(maxLine),
      check_(new Check(std::min(limits.maxLineBytes, maxLine))) {
  if (file.empty() || file.find('\0') != std::string::npos) return;
  // Only a regular file is opened here: opening a FIFO would wait for its
  // writer, and closing it again would lose what the writer sent, which the
  // whole reading then waits for in vain. The file is looked at by its name
  // first, and opened without waiting in case it changed in between.
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  do {
    fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) ||
                   static_cast<uint64_t>(info.st_size) > maxBytes_)) {
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ < 0) return;
  size_ = static_cast<uint64_t>(info.st_size);
  // A block need not be larger than the file and a byte: a small file is
  // then read in one block, as before, into storage of its own size, not
  // of the largest block. A file that grows while it is read is read on in
  // blocks of that size (at least 64 KiB), which give the same lines.
  blockBytes_ = static_cast<size_t>(std::min<uint64_t>(blockBytes_, std::max<uint64_t>(size_ + 1, uint64_t{1} << 16)));
}

SourceLines::~SourceLines() {
  if (fd_ >= 0) ::close(fd_);
  delete check_;
}

bool SourceLines::giveUp() {
  gaveUp_ = true;
  buffer_.reset();
  return false;
}

size_t SourceLines::lineFeeds() {
  size_t count = 0;
  std::string block(blockBytes_, '\0');
  for (uint64_t at = 0;;) {
    const ssize_t n = ::pread(fd_, block.data(), block.size(), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return count;
    count += static_cast<size_t>(std::count(block.data(), block.data() + n, '\n'));
    at += static_cast<uint64_t>(n);
  }
}

std::string_view SourceLines::next() {
  if (fd_ < 0 || gaveUp_ || end_) return {};
  const size_t room = 2 * blockBytes_ + maxLine_;
  if (!buffer_) buffer_.reset(new char[room]);
  // What the last block left (a line not yet ended) goes to the front.
  std::memmove(buffer_.get(), buffer_.get() + begin_, filled_ - begin_);
  filled_ -= begin_;
  begin_ = 0;
  const auto isWorkbookOrUtf16 = [&] {
    const std::string_view head(buffer_.get(), filled_);
    return isWorkbookHead(head) || head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF");
  };
  for (;;) {
    // The block ends after the last line end it holds; at the end of the file, where the file ends.
    const std::string_view held(buffer_.get(), filled_);
    const size_t last = held.find_last_of("\r\n");
    if (last != std::string_view::npos && filled_ >= blockBytes_) {
      begin_ = last + 1;
      return held.substr(0, begin_);
    }
    if (filled_ > blockBytes_ + maxLine_) return giveUp(), std::string_view();
    ssize_t n;
    do {
      n = ::read(fd_, buffer_.get() + filled_, std::min(blockBytes_, room - filled_));
    } while (n < 0 && errno == EINTR);
    if (n < 0) return giveUp(), std::string_view();
    const std::string_view fresh(buffer_.get() + filled_, static_cast<size_t>(n));
    filled_ += static_cast<size_t>(n);
    read_ += static_cast<uint64_t>(n);
    if (!started_ && filled_ >= 8) {
      started_ = true;
      if (isWorkbookOrUtf16()) return giveUp(), std::string_view();
    }
    SourceBytes fault;
    if (read_ > maxBytes_ || !check_->check(fresh, fault) || check_->ended()) return giveUp(), std::string_view();
    if (n == 0) {
      if (!started_ && isWorkbookOrUtf16()) return giveUp(), std::string_view();
      end_ = true;
      begin_ = filled_;
      return {buffer_.get(), filled_};
    }
  }
}

SourceBytes readSourceBytes(const std::string& file, const InputLimits& limits) {
  if (file.empty() || file.find('\0') != std::string::npos)
    return faulted(SourceBytes::Fault::system, std::strerror(ENOENT));
  int fd;
  do {
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return faulted(SourceBytes::Fault::system, std::strerror(errno));
  SourceBytes out;
  struct stat info {};
  if (::fstat(fd, &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      ::close(fd);
      return faulted(SourceBytes::Fault::system, std::strerror(EISDIR));
    }
    // A file's size is known beforehand: one above the limit is not read at
    // all, and one below it gets its storage at once.
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
      const auto size = static_cast<uint64_t>(info.st_size);
      if (size > limits.maxBytes) {
        ::close(fd);
        return faulted(SourceBytes::Fault::tooLarge, tooLarge(limits.maxBytes));
      }
      try {
        out.bytes.reserve(static_cast<size_t>(size) + 1);
      } catch (const std::bad_alloc&) {
        ::close(fd);
        return faulted(SourceBytes::Fault::memoryShort, "not enough memory for the file's " + byteSizeText(size));
      }
    }
  }
  out.terminal = ::isatty(fd) == 1;
  readAll(fd, limits, out);
  ::close(fd);
  return out;
}

}  // namespace nestanova::summary
