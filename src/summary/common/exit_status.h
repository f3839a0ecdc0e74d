// The exit statuses of nestanova-summary and of its validate command.
#pragma once

namespace nestanova::summary {

enum class ExitStatus : int {
  done = 0,
  dataFile = 1,      ///< the data file is missing, unreadable or bad
  commandLine = 2,   ///< the command line is wrong
  notValidated = 1,  ///< validate: a figure failed, a data set could not be run, or there was none
  outputFailed = 3,  ///< the output could not be written whole (a full disk, a size limit, a closed stream)
};

/// The status as the process returns it.
inline int exitCode(ExitStatus status) { return static_cast<int>(status); }

}  // namespace nestanova::summary
