// The standard streams: every write to the standard output checked, a closed
// one held closed, messages without raw controls.
#include "summary/output/output_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <string>

#include "summary/output/output_file.h"

namespace {

using namespace nestanova::summary;

TEST(OutputStreams, EveryWriteToADescriptorChecked) {
  EXPECT_EQ(writeAll(-1, "x"), EBADF);
  EXPECT_EQ(writeAll(-1, ""), 0);  // nothing to write is no write
  EXPECT_EQ(writeFailureCause(EBADF), "it is closed");
  EXPECT_EQ(writeFailureCause(ENOSPC), "No space left on device");

  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  {
    DescriptorStream out(full);
    out << "a few bytes, held in the buffer until the flush";
    EXPECT_EQ(standardOutputFailure(out), "cannot write the standard output: No space left on device");
    out << std::string(200000, 'x');  // a later write fails as well
    EXPECT_FALSE(out.good());
  }
  close(full);

  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  {
    DescriptorStream out(pipeEnds[1]);
    out << "small" << std::string(3, '!');
    EXPECT_EQ(standardOutputFailure(out), "");
  }
  close(pipeEnds[1]);
  char read_back[16] = {};
  EXPECT_EQ(read(pipeEnds[0], read_back, sizeof read_back), 8);
  EXPECT_STREQ(read_back, "small!!!");
  close(pipeEnds[0]);

  std::ostringstream memory;
  memory << "x";
  EXPECT_EQ(standardOutputFailure(memory), "");
  memory.setstate(std::ios::badbit);
  EXPECT_EQ(standardOutputFailure(memory), "cannot write the standard output: write error");
}

TEST(OutputStreams, MessagesReachATerminalEscaped) {
  std::ostringstream screen;
  {
    TerminalStream err(screen.rdbuf());
    err << "nestanova-summary: a\x1b[2J.csv: No such file or directory\n" << "second \a line";
    EXPECT_EQ(screen.str(), "nestanova-summary: a\\x1B[2J.csv: No such file or directory\n");
    err.flush();
    EXPECT_EQ(screen.str(), "nestanova-summary: a\\x1B[2J.csv: No such file or directory\nsecond \\x07 line");
  }
}

// A closed standard output stays closed in effect: a file opened later does
// not become descriptor 1, and a write to it fails. Run in a child, whose
// status says which check failed.
TEST(OutputStreams, AClosedStandardOutputIsHeld) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(1);
    holdClosedStandardStreams();
    const int file = open("/dev/null", O_WRONLY);
    if (file == 1) _exit(1);
    if (writeAll(1, "x") != EBADF) _exit(2);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a file took descriptor 1; 2: a write to it did not fail as closed";
}

}  // namespace
