// Reading a source once, whole and within limits: files, devices, FIFOs and
// pipes, each fault with its place, and the byte-size texts of the limits.
#include "summary/input/source_bytes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "summary/input/input_limits.h"
#include "summary_support.h"

namespace {

namespace fs = std::filesystem;
using nestanova::summary::InputLimits;
using nestanova::summary::readSourceBytes;
using nestanova::summary::SourceBytes;
using nestanova::summary::SourceLines;
using Fault = SourceBytes::Fault;
using namespace std::string_literals;

class SourceBytesTest : public summary_testing::SummaryTest {
 protected:
  /// A new file in the test's directory holding `bytes`; its path.
  std::string file(const std::string& bytes) {
    const std::string name = "f" + std::to_string(++files_);
    data(name, bytes);
    return (dir_ / name).string();
  }

  int files_ = 0;
};

InputLimits limits(uint64_t bytes, size_t line = nestanova::summary::MaxLineBytes) {
  InputLimits l;
  l.maxBytes = bytes;
  l.maxLineBytes = line;
  return l;
}

/// The fault, its place and its reason in one line, or the bytes read.
std::string outcome(const SourceBytes& s) {
  if (s.fault == Fault::none) return "bytes " + std::to_string(s.bytes.size()) + (s.workbook ? " workbook" : "");
  EXPECT_TRUE(s.bytes.empty());
  return std::to_string(static_cast<int>(s.fault)) + " " + std::to_string(s.line) + ":" + std::to_string(s.column) +
         " " + s.reason;
}

TEST_F(SourceBytesTest, FilesWithinAndBeyondTheLimits) {
  const std::string zero = "a byte 0: this is not a text file (a table or raw data) nor a workbook (.xlsx, .ods)";
  const struct {
    const char* what;
    std::string bytes;
    InputLimits limits;
    std::string result;
  } cases[] = {
      {"a table", "site,S1A1\r\nA,1\r\n", limits(100), "bytes 16"},
      {"at the size limit", std::string(10, 'x'), limits(10), "bytes 10"},
      {"one byte beyond it", std::string(11, 'x'), limits(10), "2 0:0 the file is larger than 10 bytes, the input limit"},
      {"an empty file", "", limits(10), "bytes 0"},
      {"a byte 0 after CR LF and a character of two bytes", "ab\r\nc\xC3\xA9\0d"s, limits(100), "3 2:3 " + zero},
      {"lines ended by CR, by LF", "a\rb\nc\r\n\0"s, limits(100), "3 4:1 " + zero},
      {"a line at the line limit", "12345\n12345\r\n", limits(100, 5), "bytes 13"},
      {"a line beyond it", "12345\n123456", limits(100, 5),
       "4 2:1 the line is longer than 5 bytes, the longest a data file may have; is this a text file?"},
      {"a line that begins with byte 26 ends the checks", std::string("1\r\n\x1a\0\0", 6), limits(100, 1), "bytes 6"},
      {"UTF-16 text", std::string("\xFF\xFEs\0i\0", 6), limits(100),
       "5 0:0 the file is UTF-16 text; save it as UTF-8 (a spreadsheet's \"CSV UTF-8\")"},
      {"a workbook: binary, no line limit", std::string("PK\x03\x04\0\0\0\0\0\0\0\0", 12), limits(100, 2),
       "bytes 12 workbook"},
      {"a workbook beyond the size limit", "PK\x03\x04" + std::string(20, 'x'), limits(20),
       "2 0:0 the file is larger than 20 bytes, the input limit"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(readSourceBytes(file(c.bytes), c.limits)), c.result) << c.what;
  // Beyond the first 64 KiB read: lines of "abcé" ended by LF, checked a
  // line at a time, then a line that goes on into the next read and there
  // holds a byte 0 after 15 characters, or runs too long.
  std::string lines;
  for (int i = 0; i < 10921; ++i) lines += "abc\xC3\xA9\n";
  EXPECT_EQ(outcome(readSourceBytes(file(lines + "\xC3\xA9\xC3\xA9\xC3\xA9" "ab" + std::string(10, 'y') + "\0\n"s),
                                    limits(1 << 20))),
            "3 10922:16 " + zero);
  EXPECT_EQ(outcome(readSourceBytes(file(lines + "\xC3\xA9" + std::string(20, 'x') + "\n"), limits(1 << 20, 21))),
            "4 10922:1 the line is longer than 21 bytes, the longest a data file may have; is this a text file?");
  EXPECT_EQ(outcome(readSourceBytes(file(lines + "\r\n\0"s), limits(1 << 20))), "3 10923:1 " + zero);
  const std::string text = "10 12 14 16\r\n20 22 24 26\r\n";
  EXPECT_EQ(readSourceBytes(file(text)).bytes, text);
}

TEST_F(SourceBytesTest, WhatCannotBeOpened) {
  EXPECT_EQ(outcome(readSourceBytes((dir_ / "none.csv").string())), "1 0:0 No such file or directory");
  EXPECT_EQ(outcome(readSourceBytes(dir_.string())), "1 0:0 Is a directory");
  EXPECT_EQ(outcome(readSourceBytes("")), "1 0:0 No such file or directory");
}

/// The devices are stopped at their first bytes: zeros at once. (Random
/// bytes are the pipe's case below: a byte 26 at a line's start ends the
/// text, so /dev/urandom may be read on to the size limit.)
TEST_F(SourceBytesTest, Devices) {
  const SourceBytes zero = readSourceBytes("/dev/zero");
  EXPECT_EQ(zero.fault, Fault::zeroByte);
  EXPECT_EQ(zero.line, 1);
  EXPECT_EQ(zero.column, 1);
  EXPECT_EQ(outcome(readSourceBytes("/dev/null")), "bytes 0");
}

/// A FIFO and a pipe are read once, to their true end, whatever the size
/// of their writes; a writer that never stops meets the size limit.
TEST_F(SourceBytesTest, FifosAndPipes) {
  std::string big;
  for (int i = 0; i < 40000; ++i) big += std::to_string(i) + "\r\n";  // beyond a pipe's buffer and a read's chunk
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << big; });
  const SourceBytes fromFifo = readSourceBytes(fifo.string());
  writer.join();
  EXPECT_EQ(fromFifo.fault, Fault::none) << fromFifo.reason;
  EXPECT_EQ(fromFifo.bytes, big);

  const auto throughPipe = [](const std::function<void(int)>& write, const InputLimits& l) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
      write(ends[1]);
      ::close(ends[1]);
    });
    SourceBytes read = readSourceBytes("/dev/fd/" + std::to_string(ends[0]), l);
    ::close(ends[0]);  // a writer that goes on gets EPIPE
    writer.join();
    return read;
  };
  const SourceBytes fromPipe = throughPipe(
      [&](int fd) {
        for (size_t at = 0; at < big.size(); at += 1000)
          EXPECT_GT(::write(fd, big.data() + at, std::min<size_t>(1000, big.size() - at)), 0);
      },
      InputLimits{});
  EXPECT_EQ(fromPipe.bytes, big);

  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  const SourceBytes endless = throughPipe(
      [](int fd) {
        const std::string line = "1 2 3 4\r\n";
        while (::write(fd, line.data(), line.size()) > 0) {
        }
      },
      limits(1 << 20));
  // Endless random bytes (none of them 26) stop at their first byte 0.
  const SourceBytes random = throughPipe(
      [](int fd) {
        std::mt19937_64 draw(26);
        std::string block(4096, ' ');
        do {
          for (char& c : block) {
            const auto b = static_cast<unsigned char>(draw());
            c = static_cast<char>(b == 26 ? 27 : b);
          }
        } while (::write(fd, block.data(), block.size()) > 0);
      },
      InputLimits{});
  std::signal(SIGPIPE, previous);
  EXPECT_EQ(outcome(endless), "2 0:0 the file is larger than 1 MiB, the input limit");
  EXPECT_EQ(random.fault, Fault::zeroByte) << random.reason;
}

/// The reading in blocks of lines takes regular files only: a FIFO is not
/// opened for it (that would wait for a writer, and closing it would lose
/// what the writer sent), so the whole reading gets every byte.
TEST_F(SourceBytesTest, BlocksOfLinesLeaveAFifoAlone) {
  const fs::path fifo = dir_ / "table-fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const SourceLines lines(fifo.string(), InputLimits{});  // no writer yet: it must not wait for one
  EXPECT_FALSE(lines.open());
  const std::string table = "site,S1A1,S1A2\nA,1,2\nB,3,4\n";
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << table; });
  const SourceBytes read = readSourceBytes(fifo.string());
  writer.join();
  EXPECT_EQ(read.fault, Fault::none) << read.reason;
  EXPECT_EQ(read.bytes, table);
}

TEST(InputLimits, ByteSizes) {
  using nestanova::summary::byteSizeText;
  using nestanova::summary::parseByteSize;
  const struct {
    const char* text;
    std::optional<uint64_t> size;
  } sizes[] = {
      {"2000", 2000},       {"64k", 65536},   {"64K", 65536},         {"512M", 512ull << 20}, {"1G", 1ull << 30},
      {"2t", 2ull << 40},   {"1", 1},         {"8388608T", 1ull << 63},
      {"8388609T", {}},     {"0", {}},        {"0G", {}},             {"", {}},               {"G", {}},
      {"1.5G", {}},         {"-1", {}},       {"1 G", {}},            {"1GB", {}},            {"99999999999999999999", {}},
  };
  for (const auto& s : sizes) EXPECT_EQ(parseByteSize(s.text), s.size) << s.text;
  EXPECT_EQ(byteSizeText(1ull << 30), "1 GiB");
  EXPECT_EQ(byteSizeText(3ull << 20), "3 MiB");
  EXPECT_EQ(byteSizeText(1536), "1536 bytes");
  EXPECT_EQ(byteSizeText(1), "1 byte");
}

}  // namespace
