// nestanova-summary: the classical and robust nested analyses of every
// element of a raw-data file, with the measurement uncertainty, in one run,
// as CSV, JSON or an aligned table. See README.md.
#include <unistd.h>

#include <iostream>
#include <new>
#include <string_view>
#include <vector>

#include "summary/command/command.h"
#include "summary/common/exit_status.h"
#include "summary/common/program.h"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return nestanova::summary::runSummaryCommand(args, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    // Memory ran short where no step of the run says for what: one message
    // that needs no memory of its own, and the status of a run that failed.
    using nestanova::summary::ProgramName;
    static constexpr std::string_view What = ": not enough memory for the run\n";
    [[maybe_unused]] const bool written = ::write(STDERR_FILENO, ProgramName.data(), ProgramName.size()) >= 0 &&
                                          ::write(STDERR_FILENO, What.data(), What.size()) >= 0;
    return nestanova::summary::exitCode(nestanova::summary::ExitStatus::dataFile);
  }
}
