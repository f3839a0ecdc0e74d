#include "driver/run_driver.h"

#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <string_view>

#include "anova/anova.h"
#include "base/failure.h"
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

/// The labels of one half of an element's report block.
struct BlockLabels {
  std::string_view sigmas;
  std::string_view shares;
};
constexpr BlockLabels kClassicalLabels = {"Sigma values(geochem, sampling, analysis)     - ",
                                          "Percent variance(geochem, sampling, analysis) - "};
constexpr BlockLabels kRobustLabels = {"Sigma values (geochem, sampling,analysis)      - ",
                                       "Percent variances (geochem, sampling,analysis) - "};

/// Writes each report row of an element the moment its values exist.
class ReportRows : public AnovaObserver {
 public:
  ReportRows(std::string_view meanLabel, const BlockLabels& labels) : meanLabel_(meanLabel), labels_(labels) {}

  void meanReady(Real mean) override {
    beginWrite(reportUnit());
    writeText(meanLabel_);
    writeReal(mean.value);
    endWrite();
  }
  void sumsOfSquaresReady(const SumsOfSquares& ss) override {
    beginWrite(reportUnit());
    writeText("Sums of Squares are - ");
    writeReal(ss.geochem.value);
    writeReal(ss.sampling.value);
    writeReal(ss.analysis.value);
    endWrite();
  }
  void sigmasReady(const VarianceComponents& c) override {
    beginWrite(reportUnit(), "(1x,a,3f9.3)");
    writeText(labels_.sigmas);
    writeReal(c.sigmaGeochem.value);
    writeReal(c.sigmaSampling.value);
    writeReal(c.sigmaAnalysis.value);
    endWrite();
  }
  void sharesBegin() override {
    beginWrite(reportUnit(), "(1x,a,3f9.2)");
    writeText(labels_.shares);
  }
  void shareReady(Real share) override { writeReal(share.value); }
  void sharesEnd() override { endWrite(); }
  void totalSigmaReady(Real totalSigma) override {
    beginWrite(reportUnit(), "(1x,a,f8.3)");
    writeText("sigma (total) - ");
    writeReal(totalSigma.value);
    endWrite();
  }

 private:
  std::string_view meanLabel_;
  BlockLabels labels_;
};

void writeLine(OutputUnit& unit, std::string_view text) {
  beginWrite(unit);
  writeText(text);
  endWrite();
}

void writeElementLine(OutputUnit& unit, int32_t element) {
  beginWrite(unit);
  writeText("--- element");
  writeInteger(element);
  endWrite();
}

/// Asks for the raw-data file and opens it.
void askDataFile(InputSource& dataFile) {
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
Design askDesign() {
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
void runDialogue(Workspace& ws, InputSource& dataFile) {
  writeLine(consoleUnit(), kTitle);
  askDataFile(dataFile);
  openReportUnit(kReportFileName);
  const Design design = askDesign();
  // Storage for a design beyond the capacities is needed only when an
  // element is to be analysed.
  if (design.elements > 0) ws.fitDesign(design);

  // A 64-bit counter: an element count of 2,147,483,647 must end its loop.
  for (int64_t element = 1; element <= design.elements; ++element) {
    writeElementLine(reportUnit(), static_cast<int32_t>(element));
    writeElementLine(consoleUnit(), static_cast<int32_t>(element));
    readObservations(design, dataFile, ws);

    ReportRows classicalRows("Classical results: Mean = ", kClassicalLabels);
    const ClassicalResult classical = classicalAnova(design, ws, classicalRows);

    beginWrite(reportUnit(), "(1x,a)");
    writeText("Robust results:");
    endWrite();
    ReportRows robustRows("mean = ", kRobustLabels);
    robustAnova(design, ws, classical.meanSquares, robustRows);

    beginWrite(reportUnit());
    endWrite();
  }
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
