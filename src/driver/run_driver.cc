#include "driver/run_driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <string>
#include <string_view>

#include "anova/huber_sweep.h"
#include "base/failure.h"
#include "base/trace.h"
#include "driver/element_pipeline.h"
#include "driver/failure_report.h"
#include "driver/lines_ahead.h"
#include "textio/free_form_reader.h"
#include "textio/plain_lines.h"
#include "textio/record_writer.h"

namespace nestanova {
namespace {

constexpr std::string_view kTitle = "Classical & Robust ANOVA: results in RESULTS.LIS";
constexpr std::string_view kFileNamePrompt = "Enter file name of raw data  ";
constexpr std::string_view kElementsPrompt = "# elements ";
constexpr std::string_view kDesignPrompt = "#sites,#replicates samples per site,#replicate analyses per sample  ";
constexpr std::string_view kReportFileName = "results.lis";

void writeLine(OutputUnit& unit, std::string_view text) {
  beginWrite(unit);
  writeText(text);
  endWrite();
}

/// Asks for the raw-data file and opens it.
void askDataFile(InputSource& dataFile, TracedRoutine& mainProgram) {
  mainProgram.at(place::DataFileQuestion);
  writeLine(consoleUnit(), kFileNamePrompt);
  // A name that is never read (end of input, a line too long) stays blank, so
  // that the open reports no file rather than thirty zero bytes.
  char dataFileName[DataFileNameLength];
  std::fill(std::begin(dataFileName), std::end(dataFileName), ' ');
  ReadRequest request = beginRead(keyboardSource());
  readText(request, dataFileName, DataFileNameLength);
  endRead(request);
  mainProgram.at(place::DataFileOpen);
  openOldFile(dataFile, trimBlanks(std::string_view(dataFileName, DataFileNameLength)));
}

/// Asks for the element count and the three design sizes.
Design askDesign(TracedRoutine& mainProgram) {
  Design design;
  mainProgram.at(place::ElementsQuestion);
  writeLine(consoleUnit(), kElementsPrompt);
  {
    ReadRequest request = beginRead(keyboardSource());
    readInteger(request, design.elements);
    endRead(request);
  }
  mainProgram.at(place::DesignQuestion);
  writeLine(consoleUnit(), kDesignPrompt);
  ReadRequest request = beginRead(keyboardSource());
  readInteger(request, design.sites);
  readInteger(request, design.samples);
  readInteger(request, design.analyses);
  endRead(request);
  return design;
}

/// Whether the elements may be read ahead of their blocks without anyone
/// being able to tell: in a run that asks nothing (at a console a question
/// may wait while the data file changes), from a regular file (a pipe or a
/// device may wait for what the run writes) that the run does not write
/// itself (the report, under whatever name or link, or the standard output:
/// every line written changes it).
bool mayReadAhead(const InputSource& dataFile, std::string_view reportName) {
  struct stat data {}, other {};
  if (failureState().interactive || dataFile.fd < 0 || fstat(dataFile.fd, &data) != 0 || !S_ISREG(data.st_mode))
    return false;
  const auto same = [&] { return data.st_dev == other.st_dev && data.st_ino == other.st_ino; };
  return !(stat(std::string(reportName).c_str(), &other) == 0 && same()) &&
         !(fstat(STDOUT_FILENO, &other) == 0 && same());
}

/// The dialogue and the element loop; every failure on the way goes through
/// raiseFailure, which returns when the user goes on.
void runDialogue(Workspace& ws, InputSource& dataFile, TracedRoutine& mainProgram, const RunOptions& options) {
  mainProgram.at(place::Title);
  writeLine(consoleUnit(), kTitle);
  askDataFile(dataFile, mainProgram);
  mainProgram.at(place::ReportOpen);
  openReportUnit(kReportFileName);
  const Design design = askDesign(mainProgram);
  // Storage for a design beyond the capacities is needed only when an
  // element is to be analysed.
  mainProgram.at(place::DesignStorage);
  if (design.elements > 0) ws.fitDesign(design);

  const ReadAhead readAhead = mayReadAhead(dataFile, kReportFileName) ? ReadAhead::yes : ReadAhead::no;
  analyseElements(design, ws, dataFile, mainProgram, options.threads, readAhead);
}

/// Says that the storage of the run cannot be had; the run's exit status.
int storageShort() {
  constexpr std::string_view message = "Insufficient data space\r\n";
  [[maybe_unused]] const auto n = write(STDERR_FILENO, message.data(), message.size());
  return ExitStorageShort;
}

}  // namespace

void readObservations(const Design& design, InputSource& dataFile, Workspace& ws, LinesAhead* ahead) {
  const TracedRoutine traced(place::ReadObservations);
  // A site's line of plain numbers is read in one pass, from the lines
  // parsed ahead or here (textio/plain_lines.h); any other line by the
  // free-form reader.
  const int64_t perSite = int64_t{design.samples} * design.analyses;
  const bool plain = design.samples > 0 && design.analyses > 0 && perSite <= MaxLineLength;
  const int count = static_cast<int>(perSite);
  for (int32_t i = 0; i < design.sites; ++i) {
    if (plain) {
      float* site = &ws.observation(i, 0, 0).value;
      if (ahead != nullptr ? ahead->take(dataFile, site) : readPlainRecord(dataFile, site, count)) continue;
    }
    ReadRequest request = beginRead(dataFile);
    for (int32_t j = 0; j < design.samples; ++j) {
      for (int32_t k = 0; k < design.analyses; ++k) readReal(request, ws.observation(i, j, k).value);
    }
    endRead(request);
  }
}

int runNestanova(const RunOptions& options) {
  // All storage of the run is had here, before the title: the Workspace with
  // the median's working list, and the keyboard's read buffer. Nothing here
  // throws: when memory is that short, even an exception might not be had.
  Workspace ws{Workspace::Deferred{}};
  if (!ws.reserve() || !initKeyboardSource()) return storageShort();
  if (options.scalarSweep) selectSweepPath(SweepPath::scalar);
  resetFailureState(decideInteractive());
  const ScopedFailureHandler console(consoleFailureHandler);
  initConsoleUnit();

  InputSource dataFile;
  int status = ExitNormalEnd;
  // The main program's place in a failure's call trace, moved to each call
  // it makes.
  TracedRoutine mainProgram(place::MainProgram);
  try {
    runDialogue(ws, dataFile, mainProgram, options);
    mainProgram.at(place::Closing);
    closeSource(dataFile);
    finishOutput(RunEnd::normal);
    return ExitNormalEnd;
  } catch (const RunStopped& stop) {
    status = stop.status;
  } catch (const std::bad_alloc&) {  // StorageShort, or the library's own
    status = storageShort();
  }
  closeSource(dataFile);
  finishOutput(RunEnd::stopped);
  return status;
}

}  // namespace nestanova
