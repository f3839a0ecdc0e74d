#include "driver/run_driver.h"

#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <string_view>

#include "base/failure.h"
#include "base/part_of_caller.h"
#include "driver/element_pipeline.h"
#include "driver/failure_report.h"
#include "textio/free_form_reader.h"
#include "textio/record_writer.h"

namespace nestanova {
namespace {

constexpr std::string_view kTitle = "Classical & Robust ANOVA: results in RESULTS.LIS";
constexpr std::string_view kFileNamePrompt = "Enter file name of raw data  ";
constexpr std::string_view kElementsPrompt = "# elements ";
constexpr std::string_view kDesignPrompt = "#sites,#replicates samples per site,#replicate analyses per sample  ";
constexpr std::string_view kReportFileName = "results.lis";

// The dialogue's routines are marked NESTANOVA_PART_OF_CALLER: a failure in
// what they call shows the main program's place, then the routines of the
// work that failed.

NESTANOVA_PART_OF_CALLER void writeLine(OutputUnit& unit, std::string_view text) {
  beginWrite(unit);
  writeText(text);
  endWrite();
}

/// Asks for the raw-data file and opens it.
NESTANOVA_PART_OF_CALLER void askDataFile(InputSource& dataFile) {
  writeLine(consoleUnit(), kFileNamePrompt);
  // A name that is never read (end of input, a line too long) stays blank, so
  // that the open reports no file rather than thirty zero bytes.
  char dataFileName[DataFileNameLength];
  std::fill(std::begin(dataFileName), std::end(dataFileName), ' ');
  ReadRequest request = beginRead(keyboardSource());
  readText(request, dataFileName, DataFileNameLength);
  endRead(request);
  openOldFile(dataFile, trimBlanks(std::string_view(dataFileName, DataFileNameLength)));
}

/// Asks for the element count and the three design sizes.
NESTANOVA_PART_OF_CALLER Design askDesign() {
  Design design;
  writeLine(consoleUnit(), kElementsPrompt);
  {
    ReadRequest request = beginRead(keyboardSource());
    readInteger(request, design.elements);
    endRead(request);
  }
  writeLine(consoleUnit(), kDesignPrompt);
  ReadRequest request = beginRead(keyboardSource());
  readInteger(request, design.sites);
  readInteger(request, design.samples);
  readInteger(request, design.analyses);
  endRead(request);
  return design;
}

/// The dialogue and the element loop; every failure on the way goes through
/// raiseFailure, which returns when the user goes on.
NESTANOVA_PART_OF_CALLER void runDialogue(Workspace& ws, InputSource& dataFile) {
  writeLine(consoleUnit(), kTitle);
  askDataFile(dataFile);
  openReportUnit(kReportFileName);
  const Design design = askDesign();
  // Storage for a design beyond the capacities is needed only when an
  // element is to be analysed.
  if (design.elements > 0) ws.fitDesign(design);

  analyseElements(design, ws, dataFile);
}

/// Says that the storage of the run cannot be had; the run's exit status.
int storageShort() {
  constexpr std::string_view message = "Insufficient data space\r\n";
  [[maybe_unused]] const auto n = write(STDERR_FILENO, message.data(), message.size());
  return ExitStorageShort;
}

}  // namespace

void readObservations(const Design& design, InputSource& dataFile, Workspace& ws) {
  for (int32_t i = 0; i < design.sites; ++i) {
    ReadRequest request = beginRead(dataFile);
    for (int32_t j = 0; j < design.samples; ++j) {
      for (int32_t k = 0; k < design.analyses; ++k) readReal(request, ws.observation(i, j, k).value);
    }
    endRead(request);
  }
}

int runNestanova() {
  // All storage of the run is had here, before the title: the Workspace with
  // the median's working list, and the keyboard's read buffer. Nothing here
  // throws: when memory is that short, even an exception might not be had.
  Workspace ws{Workspace::Deferred{}};
  if (!ws.reserve() || !initKeyboardSource()) return storageShort();
  resetFailureState(decideInteractive());
  installFailureHandler(consoleFailureHandler);
  initConsoleUnit();

  InputSource dataFile;
  int status = ExitNormalEnd;
  try {
    runDialogue(ws, dataFile);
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
