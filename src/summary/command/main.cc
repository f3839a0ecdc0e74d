// nestanova-summary: the classical and robust nested analyses of every
// element of a raw-data file, with the measurement uncertainty, in one run,
// as CSV, JSON or an aligned table. See README.md.
#include <iostream>
#include <string_view>
#include <vector>

#include "summary/command/command.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return nestanova::summary::runSummaryCommand(args, std::cout, std::cerr);
}
