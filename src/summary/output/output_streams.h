// The standard streams of nestanova-summary: the standard output written
// with every write checked, and messages shown on a terminal without a raw
// control character in them.
//   DescriptorStream out(1);  out << text;  standardOutputFailure(out)
//     -> "" once every byte is written, else
//        "cannot write the standard output: No space left on device"
//   TerminalStream err(std::cerr.rdbuf());  err << "site \x1b[2J\n"   -> "site \\x1B[2J\n"
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace nestanova::summary {

/// A stream buffer onto a file descriptor, handed on in blocks of 64 KiB.
/// Every write is checked: after the first that fails nothing more is
/// written, every later write fails as well, and `error` keeps its cause.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd);
  ~DescriptorBuffer() override;
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

  /// 0 while every write went through, else the errno of the first failure.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  /// Writes out what the buffer holds; false once a write has failed.
  bool drain();

  int fd_;
  int error_ = 0;
  std::vector<char> buffer_;
};

/// An output stream onto a descriptor, through a DescriptorBuffer.
class DescriptorStream : public std::ostream {
 public:
  explicit DescriptorStream(int fd);
  const DescriptorBuffer& buffer() const { return buffer_; }

 private:
  DescriptorBuffer buffer_;
};

/// Flushes `out` (the standard output) and says why it could not be written
/// whole: "" when it was, else "cannot write the standard output: CAUSE",
/// the cause from the DescriptorBuffer behind `out` when it is one.
std::string standardOutputFailure(std::ostream& out);

/// A stream buffer for messages: it holds each line until its line feed (or
/// a flush) and hands it on to `to` as terminalText shows it (safe_text.h),
/// so that no message moves the cursor, rings or drives the terminal
/// whatever a file name or a data file holds.
class TerminalBuffer : public std::streambuf {
 public:
  explicit TerminalBuffer(std::streambuf* to);
  ~TerminalBuffer() override;
  TerminalBuffer(const TerminalBuffer&) = delete;
  TerminalBuffer& operator=(const TerminalBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  std::streambuf* to_;
  std::string line_;
};

/// An output stream of messages, through a TerminalBuffer.
class TerminalStream : public std::ostream {
 public:
  explicit TerminalStream(std::streambuf* to);

 private:
  TerminalBuffer buffer_;
};

/// Makes a closed standard stream (descriptor 0, 1 or 2) stay closed in
/// effect: its descriptor is taken by /dev/null, opened the other way round
/// (for reading where the program writes), so that no file opened later
/// becomes the standard output by chance and a write to it still fails as
/// on a closed stream (EBADF).
void holdClosedStandardStreams();

}  // namespace nestanova::summary
