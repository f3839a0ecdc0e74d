// nestanova-summary: the classical and robust nested analyses of every
// element of a raw-data file, with the measurement uncertainty, in one run,
// as CSV, JSON or an aligned table. See README.md.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <new>
#include <string_view>
#include <vector>

#include "summary/command/command.h"
#include "summary/common/exit_status.h"
#include "summary/common/program.h"
#include "summary/output/output_streams.h"

int main(int argc, char** argv) {
  using namespace nestanova::summary;
  // A size limit on files is a failed write with a message (EFBIG), as a
  // full disk is, not the end of the process with a half-written file.
  std::signal(SIGXFSZ, SIG_IGN);
  holdClosedStandardStreams();
  try {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // The standard output with every write checked; messages with every
    // control character escaped, whatever a file name or a data file holds.
    DescriptorStream out(1);
    TerminalStream err(std::cerr.rdbuf());
    return runSummaryCommand(args, out, err);
  } catch (const std::bad_alloc&) {
    // Memory ran short where no step of the run says for what: one message
    // that needs no memory of its own, and the status of a run that failed.
    static constexpr std::string_view What = ": not enough memory for the run\n";
    [[maybe_unused]] const bool written = ::write(STDERR_FILENO, ProgramName.data(), ProgramName.size()) >= 0 &&
                                          ::write(STDERR_FILENO, What.data(), What.size()) >= 0;
    return exitCode(ExitStatus::dataFile);
  }
}
