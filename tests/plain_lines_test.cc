// Sites read in one pass from the read buffer (textio/plain_lines.h), and
// from the lines parsed ahead (driver/lines_ahead.h), against the
// free-form reader on a second source over the same bytes: after every
// site, the same values, the same failures and the source in the same
// state, over memory and file sources, across the file source's buffer
// ends and the chunks' edges, and with the file changed after the chunks
// were parsed.
#include "textio/plain_lines.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

#include "driver/lines_ahead.h"
#include "test_support.h"
#include "textio/free_form_reader.h"
#include "textio/input_lines.h"

namespace nestanova {
namespace {

uint32_t bitsOf(float f) { return std::bit_cast<uint32_t>(f); }

/// The free-form reader's request for one site.
void readSite(InputSource& source, float* targets, int count) {
  ReadRequest request = beginRead(source);
  for (int k = 0; k < count; ++k) readReal(request, targets[k]);
  endRead(request);
}

/// Where a source stands, for comparing two sources over the same bytes
/// at once (it looks into the sources' own line and buffer, without a copy
/// of either: the comparison after every site would otherwise copy most of
/// a 64 KiB buffer twice).
struct SourceState {
  bool atEnd, lineFeedPending;
  std::string_view line;
  int next, lineNumber, valueFirstColumn, valueLastColumn;
  std::string_view rest;  ///< the bytes of the buffer not yet taken

  explicit SourceState(const InputSource& s)
      : atEnd(s.atEnd),
        lineFeedPending(s.lineFeedPending),
        line(s.line, static_cast<size_t>(s.lineLength)),
        next(s.next),
        lineNumber(s.lineNumber),
        valueFirstColumn(s.valueFirstColumn),
        valueLastColumn(s.valueLastColumn),
        rest(s.bufferNext, static_cast<size_t>(s.bufferEnd - s.bufferNext)) {}
  bool operator==(const SourceState&) const = default;
};

/// Reads `sites` sites of `count` values from two sources over the same
/// bytes, one by the free-form reader alone, the other by `fast` (true:
/// the site was read) or, where it declines, by the reader; expects the
/// same after every site. Returns how many sites `fast` read.
template <class Fast>
int expectSameSites(InputSource& reference, InputSource& tried, int sites, int count, Fast&& fast) {
  int taken = 0;
  for (int site = 0; site < sites; ++site) {
    SCOPED_TRACE(::testing::Message() << "site " << site);
    std::vector<float> expected(static_cast<size_t>(count), -1.0f), got(expected);
    std::vector<RuntimeErrorCode> expectedCodes, gotCodes;
    {
      RecordFailures failures;
      readSite(reference, expected.data(), count);
      expectedCodes = failures.codes;
    }
    {
      RecordFailures failures;
      if (fast(got.data())) {
        ++taken;
      } else {
        readSite(tried, got.data(), count);
      }
      gotCodes = failures.codes;
    }
    EXPECT_EQ(gotCodes, expectedCodes);
    for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(bitsOf(got[k]), bitsOf(expected[k])) << "value " << k;
    EXPECT_TRUE(SourceState(tried) == SourceState(reference))
        << "line " << tried.lineNumber << " against " << reference.lineNumber;
    if (::testing::Test::HasFailure()) return taken;
  }
  return taken;
}

/// Lines of sites of `count` values: mostly plain, some with a repeat
/// count, a null, an exponent, a slash, a comment, too few values (the
/// site goes on on the next line), blank and empty lines, a line too long,
/// a bare line feed or a lone carriage return as line end.
std::string randomSites(std::mt19937& random, int lines, int count) {
  const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  std::string text;
  for (int l = 0; l < lines; ++l) {
    std::string line;
    const int kind = uniform(0, 30);
    const int values = kind == 1 ? count - 1 : count;
    for (int k = 0; k < values; ++k) {
      if (k > 0) line += kind == 2 && k == 1 ? ",," : uniform(0, 3) == 0 ? " , " : " ";
      std::string number = std::to_string(uniform(0, 99999));
      number.insert(static_cast<size_t>(uniform(0, static_cast<int>(number.size()))), 1, '.');
      if (kind == 3 && k == 0) number += "E1";
      if (kind == 4 && k == 0) number = "2*" + number;
      line += number;
    }
    if (kind == 5) line += " lab book";
    if (kind == 6) line = "1/";
    if (kind == 7) line = "";
    if (kind == 8) line = "   ";
    if (kind == 9) line = std::string(260, '1');
    text += line;
    text += kind == 10 ? "\n" : kind == 11 ? "\r" : "\r\n";
  }
  return text;
}

TEST(PlainLines, MemorySourcesReadAlike) {
  std::mt19937 random(5);
  for (int trial = 0; trial < 200; ++trial) {
    const int count = 1 + trial % 9;
    const std::string text = randomSites(random, 60, count) + (trial % 3 == 0 ? "1 2" : "");
    SCOPED_TRACE(::testing::Message() << "trial " << trial);
    InputSource reference, tried;
    openMemorySource(reference, text);
    openMemorySource(tried, text);
    expectSameSites(reference, tried, 70, count, [&](float* t) { return readPlainRecord(tried, t, count); });
    if (::testing::Test::HasFailure()) return;
  }
}

/// A file of `text` in a temporary directory, and two sources on it.
class FileSources {
 public:
  explicit FileSources(const std::string& text) : path_(dir_.file("data.dat", text)) {
    openOldFile(reference, path_);
    openOldFile(tried, path_);
  }
  const std::string& path() const { return path_; }
  InputSource reference, tried;

 private:
  TempDir dir_;
  std::string path_;
};

// A file larger than the read buffer: lines cut by the buffer's end are
// left to the reader, and the line end's carriage return as the buffer's
// last byte (a line feed pending) too.
TEST(PlainLines, FileSourcesReadAlikeAcrossTheBuffer) {
  std::mt19937 random(6);
  const int count = 4;
  const std::string text = randomSites(random, 20000, count);
  ASSERT_GT(text.size(), 3 * InputSource::ReadBufferSize);
  FileSources files(text);
  const int taken = expectSameSites(files.reference, files.tried, 20100, count,
                                    [&](float* t) { return readPlainRecord(files.tried, t, count); });
  EXPECT_GT(taken, 10000);
}

// The lines parsed ahead in chunks: files whose first line is one byte
// longer each time, so that the chunks' edges fall at every place of a line
// end (before and after its carriage return and its line feed); and a file
// changed after its chunks were parsed, whose sites must be those of its
// new bytes.
TEST(LinesAhead, SitesReadAlikeAtEveryEdgeOfAChunk) {
  std::mt19937 random(7);
  const int count = 5;
  const std::string body = randomSites(random, 40000, count);
  for (int shift = 0; shift < 6; ++shift) {
    SCOPED_TRACE(::testing::Message() << "first line longer by " << shift);
    const std::string text = std::string(static_cast<size_t>(shift), ' ') + "1 2 3 4 5\r\n" + body;
    FileSources files(text);
    LinesAhead ahead(files.tried, count, 3);
    ASSERT_TRUE(ahead.usable());
    const int taken = expectSameSites(files.reference, files.tried, 40100, count,
                                      [&](float* t) { return ahead.take(files.tried, t); });
    EXPECT_GT(taken, 20000);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(LinesAhead, AFileChangedAfterItsChunksWereParsed) {
  std::mt19937 random(8);
  const int count = 3;
  const std::string before = randomSites(random, 30000, count);
  std::string after = before;
  for (char& c : after)
    if (c >= '1' && c <= '8') c = static_cast<char>(c + 1);  // the same lines, other digits
  FileSources files(before);
  LinesAhead ahead(files.tried, count, 2);
  ASSERT_TRUE(ahead.usable());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the first chunks are parsed
  {
    FILE* f = std::fopen(files.path().c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fwrite(after.data(), 1, after.size(), f);
    std::fclose(f);
  }
  InputSource changed;
  openOldFile(changed, files.path());
  expectSameSites(changed, files.tried, 30100, count, [&](float* t) { return ahead.take(files.tried, t); });
}

// The dialogue's thread reading as fast as it can, far ahead of one parser
// and just behind three: chunks it has read past are skipped, and a slot is
// filled again only once its parser is done with it.
TEST(LinesAhead, SitesReadFasterOrSlowerThanTheParsers) {
  std::mt19937 random(9);
  const int count = 4;
  std::string text;
  for (int site = 0; site < 600000; ++site) {
    for (int k = 0; k < count; ++k) text += std::to_string(random() % 100000) + (k + 1 < count ? " " : "\r\n");
  }
  const int sites = 600000;
  std::vector<float> expected(static_cast<size_t>(sites) * count);
  {
    InputSource reference;
    openMemorySource(reference, text);
    RecordFailures failures;
    for (int site = 0; site < sites; ++site) readSite(reference, &expected[static_cast<size_t>(site) * count], count);
  }
  for (const int parsers : {1, 3}) {
    SCOPED_TRACE(::testing::Message() << parsers << " parsers");
    FileSources files(text);
    LinesAhead ahead(files.tried, count, parsers);
    ASSERT_TRUE(ahead.usable());
    std::vector<float> got(expected.size());
    RecordFailures failures;
    for (int site = 0; site < sites; ++site) {
      float* t = &got[static_cast<size_t>(site) * count];
      if (!ahead.take(files.tried, t)) readSite(files.tried, t, count);
    }
    EXPECT_TRUE(failures.codes.empty());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(bitsOf(got[i]), bitsOf(expected[i])) << "value " << i;
  }
}

TEST(LinesAhead, NoParsersForWhatIsNoRegularFile) {
  InputSource memory;
  openMemorySource(memory, "1 2\r\n");
  EXPECT_FALSE(LinesAhead(memory, 2, 2).usable());
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  InputSource pipe;
  openDescriptorSource(pipe, pipeEnds[0], false);
  EXPECT_FALSE(LinesAhead(pipe, 2, 2).usable());
  ::close(pipeEnds[1]);
}

}  // namespace
}  // namespace nestanova
