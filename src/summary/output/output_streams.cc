/*
 * Turns stream output into checked writes on a descriptor, and messages into lines fit for a
 * terminal. Bytes for a descriptor gather in a block that goes to writeAll when it is full,
 * flushed or destroyed; the first errno is kept, and blocks that follow it are dropped unwritten.
 * Messages take the other path: characters gather in a line, which is converted and handed to a
 * second stream buffer at a line feed or a flush. The failure text is read last, from the stream's
 * state and the kept errno.
 */
#include "summary/output/output_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "summary/output/output_file.h"
#include "summary/output/safe_text.h"

namespace nestanova::summary {
namespace {

constexpr size_t BlockSize = 64 * 1024;

}  // namespace

DescriptorBuffer::DescriptorBuffer(int fd) : fd_(fd), buffer_(BlockSize) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorBuffer::~DescriptorBuffer() { drain(); }

bool DescriptorBuffer::drain() {
  const std::string_view held(pbase(), static_cast<size_t>(pptr() - pbase()));
  // Resetting the pointers leaves the bytes that `held` views in place. It comes before the write
  // so that text is never sent twice, even after a failure.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (error_ != 0) return false;
  error_ = writeAll(fd_, held);
  return error_ == 0;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  // An eof argument asks for room only, so there is no character to store.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize DescriptorBuffer::xsputn(const char* text, std::streamsize count) {
  const auto size = static_cast<size_t>(count);
  // Text that fits is only copied: with 65,000 bytes held, 536 more still fit. Returning `count`
  // here does not mean the bytes were written; a failure shows at the next drain.
  if (size <= static_cast<size_t>(epptr() - pptr())) {
    traits_type::copy(pptr(), text, size);
    pbump(static_cast<int>(size));
    return count;
  }
  // Larger than the room left: what is held, then the text itself in one go.
  if (!drain()) return 0;
  error_ = writeAll(fd_, std::string_view(text, size));
  return error_ == 0 ? count : 0;
}

int DescriptorBuffer::sync() { return drain() ? 0 : -1; }

// The base is built before buffer_, so it starts without a buffer; rdbuf then attaches the
// finished one and clears the error state that the null buffer set.
DescriptorStream::DescriptorStream(int fd) : std::ostream(nullptr), buffer_(fd) { rdbuf(&buffer_); }

std::string standardOutputFailure(std::ostream& out) {
  out.flush();
  if (out.good()) return {};
  const auto* buffer = dynamic_cast<const DescriptorBuffer*>(out.rdbuf());
  const int error = buffer ? buffer->error() : 0;
  return "cannot write the standard output: " + (error != 0 ? writeFailureCause(error) : std::string("write error"));
}

TerminalBuffer::TerminalBuffer(std::streambuf* to) : to_(to) {}

TerminalBuffer::~TerminalBuffer() { sync(); }

TerminalBuffer::int_type TerminalBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  // No put area is ever set, so each character arrives here and the line feed cannot be missed.
  line_ += traits_type::to_char_type(c);
  if (line_.back() == '\n' && sync() != 0) return traits_type::eof();
  return c;
}

int TerminalBuffer::sync() {
  if (line_.empty()) return to_->pubsync();
  const std::string shown = terminalText(line_);
  // Cleared before the hand-over, so a line that fails is not shown again by a later flush.
  line_.clear();
  const auto size = static_cast<std::streamsize>(shown.size());
  if (to_->sputn(shown.data(), size) != size) return -1;
  return to_->pubsync();
}

TerminalStream::TerminalStream(std::streambuf* to) : std::ostream(nullptr), buffer_(to) { rdbuf(&buffer_); }

void holdClosedStandardStreams() {
  for (const int fd : {0, 1, 2}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open gives the lowest free descriptor, which is this one: the lower
    // ones are open already or have just been taken.
    const int taken = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (taken >= 0 && taken != fd) {
      dup2(taken, fd);
      close(taken);
    }
  }
}

}  // namespace nestanova::summary
