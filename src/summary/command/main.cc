// nestanova-summary: the classical and robust nested analyses of every
// element of a raw-data file, with the measurement uncertainty, in one run,
// as CSV, JSON or an aligned table. See README.md.
#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

#include "summary/command/command.h"
#include "summary/output/output_streams.h"

int main(int argc, char** argv) {
  using namespace nestanova::summary;
  // A size limit on files is a failed write with a message (EFBIG), as a
  // full disk is, not the end of the process with a half-written file.
  std::signal(SIGXFSZ, SIG_IGN);
  holdClosedStandardStreams();
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The standard output with every write checked; messages with every
  // control character escaped, whatever a file name or a data file holds.
  DescriptorStream out(1);
  TerminalStream err(std::cerr.rdbuf());
  return runSummaryCommand(args, out, err);
}
