// The lines of a source: the line rules of files and devices, in memory and
// across the reads of a descriptor, and the failures of opening and reading.
#include "textio/input_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <string>
#include <tuple>
#include <vector>

#include "base/failure.h"
#include "test_support.h"
#include "textio/free_form_reader.h"

namespace nestanova {
namespace {


/// Every line a source gives, one request each, until its end; a request
/// that failed is shown as "!".
std::vector<std::string> linesOf(InputSource& source) {
  std::vector<std::string> lines;
  for (int guard = 0; guard < 100000 && !source.atEnd; ++guard) {
    ReadRequest request = beginRead(source);
    if (source.atEnd) break;
    lines.push_back(request.stopped ? "!" : std::string(source.line, static_cast<size_t>(source.lineLength)));
    endRead(request);
  }
  return lines;
}

struct LineRow {
  const char* name;
  std::string bytes;
  bool isDevice;
  std::vector<std::string> lines;
  Codes codes;  // after the lines; the end of the source always adds 10/52
};

const std::string x253(253, 'x');
const std::string x254(254, 'x');

std::vector<LineRow> lineRows() {
  const std::string marks = "\x1a\x1a\x1a";
  std::string veryLong(100000, '7');
  veryLong.append("\r\n8");
  return {
      {"CR LF ends a line", "12\r\n34\r\n", false, {"12", "34"}, {}},
      {"a CR alone ends a line", "12\r34\r", false, {"12", "34"}, {}},
      {"a bare LF is an ordinary character", "12\n34\r\n", false, {"12\n34"}, {}},
      {"an LF after CR LF starts the next line", "12\r\n\n34\r\n", false, {"12", "\n34"}, {}},
      {"CR CR LF is an empty line", "12\r\r\n", false, {"12", ""}, {}},
      {"empty lines and a last line without end", "\r\n\r\n34", false, {"", "", "34"}, {}},
      {"byte 26 first ends the source", "12\r\n\x1a" "34\r\n", false, {"12"}, {}},
      {"byte 26 elsewhere is a character", "1\x1a\r\n", false, {"1\x1a"}, {}},
      {"trailing 26s of the last piece dropped", "12" + marks, false, {"12"}, {}},
      {"only at the very end", "1\x1a" "2", false, {"1\x1a" "2"}, {}},
      {"empty source", "", false, {}, {}},
      {"253 characters", x253 + "\r\n5", false, {x253, "5"}, {}},
      {"254 characters: rest skipped", x254 + "\r\n5", false, {"!", "5"}, {failure::LineTooLong}},
      {"254 without end", x254, false, {"!"}, {failure::LineTooLong}},
      {"marks dropped before the length check", x253 + marks, false, {x253}, {}},
      {"very long line", veryLong, false, {"!", "8"}, {failure::LineTooLong}},
      {"device: LF ends a line", "12\n34\r\n", true, {"12", "34\r"}, {}},
      {"device: 26 first ends it", "12\n\x1a\n34\n", true, {"12"}, {}},
      {"device: last piece", "12\n34", true, {"12", "34"}, {}},
      {"device: 254 characters", x254 + "\n5\n", true, {"!", "5"}, {failure::LineTooLong}},
  };
}

void checkLines(const LineRow& row, InputSource& source, const char* how) {
  RecordFailures failures;
  EXPECT_EQ(linesOf(source), row.lines) << how << ": " << row.name;
  Codes codes = row.codes;
  codes.push_back(failure::EndOfFile);
  EXPECT_EQ(failures.codes, codes) << how << ": " << row.name;
  EXPECT_TRUE(source.atEnd);
}

TEST(InputLines, LineRules) {
  for (const auto& row : lineRows()) {
    InputSource source;
    openMemorySource(source, row.bytes, row.isDevice);
    checkLines(row, source, "memory");
  }
}

/// Lines read from a descriptor, one 64 KiB read at a time, are those read
/// from the same bytes in memory, wherever the read boundary falls: every
/// line row is placed so that each of its bytes in turn (near the ends, for
/// the long rows) is the last byte of the first read.
TEST(InputLines, LineRulesAcrossReadBoundaries) {
  const TempDir dir;
  constexpr size_t Boundary = InputSource::ReadBufferSize;
  for (const auto& row : lineRows()) {
    if (row.bytes.size() > 1000) continue;
    for (size_t at = 0; at <= row.bytes.size(); ++at) {
      // Long rows: only the boundaries near their line ends matter.
      if (at > 4 && at + 6 < row.bytes.size()) continue;
      // Filler lines of "0" and blanks, each with its line end, filling the
      // bytes before the row exactly.
      const std::string lineEnd = row.isDevice ? "\n" : "\r\n";
      LineRow shifted = row;
      std::string filler;
      std::vector<std::string> fillerLines;
      auto addLine = [&](size_t bytes) {
        fillerLines.push_back("0" + std::string(bytes - lineEnd.size() - 1, ' '));
        filler += fillerLines.back() + lineEnd;
      };
      size_t left = Boundary - at;
      for (; left > 300; left -= 200) addLine(200);
      addLine(left / 2);
      addLine(left - left / 2);
      shifted.lines.insert(shifted.lines.begin(), fillerLines.begin(), fillerLines.end());
      const std::string path = dir.file("shifted", filler + row.bytes);
      InputSource source;
      openDescriptorSource(source, ::open(path.c_str(), O_RDONLY), row.isDevice);
      checkLines(shifted, source, ("boundary at " + std::to_string(at)).c_str());
      closeSource(source);
    }
  }
}

TEST(InputLines, OpenOldFileFailures) {
  const TempDir dir;
  struct Row {
    const char* what;
    std::string name;
    int errorNumber;
  };
  const Row rows[] = {
      {"missing", dir.path() + "/no such file.dat", ENOENT},
      {"empty name", "", ENOENT},
      {"directory", dir.path(), EISDIR},
  };
  for (const auto& row : rows) {
    RecordFailures failures;
    resetFailureState(false);
    InputSource source;
    openOldFile(source, row.name);
    EXPECT_EQ(failures.codes, Codes({failure::FileNotFound})) << row.what;
    EXPECT_EQ(failureState().lastFileName, row.name) << row.what;
    EXPECT_EQ(failureState().osErrorCode, row.errorNumber) << row.what;
    EXPECT_FALSE(source.usable);

    // Every request on it fails again, and leaves its targets alone.
    for (int attempt = 0; attempt < 2; ++attempt) {
      float value = UR;
      ReadRequest request = beginRead(source);
      readReal(request, value);
      endRead(request);
      EXPECT_EQ(std::bit_cast<uint32_t>(value), std::bit_cast<uint32_t>(UR));
    }
    EXPECT_EQ(failures.codes, Codes({failure::FileNotFound, failure::SourceUnusable, failure::SourceUnusable}))
        << row.what;
  }

  RecordFailures stop(false);
  InputSource source;
  try {
    openOldFile(source, "");
    ADD_FAILURE() << "the run went on";
  } catch (const RunStopped& stopped) {
    EXPECT_EQ(stopped.status, 10);
  }
}

TEST(InputLines, ReadRefusedByTheSystem) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  RecordFailures failures;
  resetFailureState(false);
  InputSource source;
  openDescriptorSource(source, ends[1], false);  // the write end cannot be read
  int32_t value = U;
  ReadRequest request = beginRead(source);
  readInteger(request, value);
  endRead(request);
  EXPECT_TRUE(request.stopped);
  EXPECT_EQ(value, U);
  EXPECT_EQ(failures.codes, Codes({failure::ReadRefused}));
  EXPECT_EQ(failureState().osErrorCode, EBADF);
  EXPECT_FALSE(source.atEnd);
  closeSource(source);
  ::close(ends[0]);
}

}  // namespace
}  // namespace nestanova
