#include "driver/element_pipeline.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "anova/anova.h"
#include "driver/run_driver.h"
#include "base/failure.h"
#include "base/part_of_caller.h"
#include "textio/free_form_reader.h"
#include "textio/record_writer.h"

// A routine that keeps a frame of its own, never inlined nor specialised
// into its caller (clang has no noipa, and no such specialisation either):
// the replays of the analyses' rows, which stand where the analyses stand.
#if defined(__clang__)
#define NESTANOVA_OWN_FRAME [[gnu::noinline]]
#else
#define NESTANOVA_OWN_FRAME [[gnu::noipa]]
#endif

namespace nestanova {
namespace {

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

// The element loop's own routines below are marked NESTANOVA_PART_OF_CALLER:
// a failure in what they call shows the routines that a loop written
// inline in the main program shows, whether the loop runs on one thread or
// with workers ahead, and whichever of them the compiler inlines.

NESTANOVA_PART_OF_CALLER void writeElementLine(OutputUnit& unit, int32_t element) {
  beginWrite(unit);
  writeText("--- element");
  writeInteger(element);
  endWrite();
}

NESTANOVA_PART_OF_CALLER void writeElementLines(int64_t element) {
  writeElementLine(reportUnit(), static_cast<int32_t>(element));
  writeElementLine(consoleUnit(), static_cast<int32_t>(element));
}

NESTANOVA_PART_OF_CALLER void writeRobustHeading() {
  beginWrite(reportUnit(), "(1x,a)");
  writeText("Robust results:");
  endWrite();
}

NESTANOVA_PART_OF_CALLER void writeBlockEnd() {
  beginWrite(reportUnit());
  endWrite();
}

/// The classical and the robust analysis of the element in `ws`, each row
/// written as soon as its figures exist.
NESTANOVA_PART_OF_CALLER void analyseAndReport(const Design& design, Workspace& ws) {
  ReportRows classicalRows("Classical results: Mean = ", kClassicalLabels);
  const ClassicalResult classical = classicalAnova(design, ws, classicalRows);
  writeRobustHeading();
  ReportRows robustRows("mean = ", kRobustLabels);
  robustAnova(design, ws, classical.meanSquares, robustRows);
  writeBlockEnd();
}

/// The figures of one element, as a worker computed them.
struct Figures {
  ClassicalResult classical;
  RobustResult robust;
};

// The rows of the components come from componentsFromMeanSquares itself,
// from the mean squares the worker found: the same values, computed again
// (a few roots and quotients), and the same routines active below. The
// replays are kept out of line and end in no tail call (the empty asm after
// the last call), so that a failure while a row is written reports the same
// routines, whether the row comes from the analysis or from figures a
// worker computed.

/// The observer calls of classicalAnova, from its result.
NESTANOVA_OWN_FRAME void replayClassical(const Design& design, const ClassicalResult& r, AnovaObserver& observer) {
  observer.meanReady(r.grandMean);
  observer.sumsOfSquaresReady(r.sumsOfSquares);
  componentsFromMeanSquares(r.meanSquares, design.samples, design.analyses, observer);
  asm volatile("");
}

/// The observer calls of robustAnova, from its result.
NESTANOVA_OWN_FRAME void replayRobust(const Design& design, const RobustResult& r, AnovaObserver& observer) {
  observer.meanReady(r.mean);
  componentsFromMeanSquares(r.meanSquares, design.samples, design.analyses, observer);
  asm volatile("");
}

/// The report block of analyseAndReport, from figures already computed
/// without a failure.
NESTANOVA_PART_OF_CALLER void replayAndReport(const Design& design, const Figures& figures) {
  ReportRows classicalRows("Classical results: Mean = ", kClassicalLabels);
  replayClassical(design, figures.classical, classicalRows);
  writeRobustHeading();
  ReportRows robustRows("mean = ", kRobustLabels);
  replayRobust(design, figures.robust, robustRows);
  writeBlockEnd();
}

/// The elements one after the other, each read, analysed and reported
/// before the next.
NESTANOVA_PART_OF_CALLER void analyseInTurn(const Design& design, Workspace& ws, InputSource& dataFile) {
  // A 64-bit counter: an element count of 2,147,483,647 must end its loop.
  for (int64_t element = 1; element <= design.elements; ++element) {
    writeElementLines(element);
    readObservations(design, dataFile, ws);
    analyseAndReport(design, ws);
  }
}

/// The values of one element.
size_t valueCount(const Design& design) {
  return extent(design.sites) * extent(design.samples) * extent(design.analyses);
}

/// Thrown by the handler to give up a read made ahead of earlier blocks.
struct ReadAgain {};

/// Storage that the slots of the workers may take together, at most.
constexpr size_t SlotStorageBudget = size_t{512} << 20;

/// The elements analysed ahead by workers; see element_pipeline.h.
class Pipeline {
 public:
  /// Lays out up to 2 × workers + 2 slots (fewer when storage is short or
  /// the budget is reached) and starts the workers; `usable()` is false
  /// when fewer than two slots or no worker could be had.
  Pipeline(const Design& design, Workspace& ws, InputSource& dataFile, int32_t workers)
      : design_(design), ws_(ws), dataFile_(dataFile), values_(valueCount(design)) {
    // A slot's storage, as Workspace::fitDesign lays it out: the values,
    // the sample and site means, two median lists and two snapshots.
    const size_t groups = extent(design.sites) * extent(design.samples), sites = extent(design.sites);
    const size_t perSlot = (values_ + groups + sites + 2 * std::max({values_, groups, sites}) +
                            2 * std::max({groups, sites, size_t{1}})) * sizeof(Real);
    const size_t wanted = std::min<size_t>(2 * static_cast<size_t>(workers) + 2, SlotStorageBudget / perSlot);
    // Storage short anywhere here (StorageShort is a bad_alloc) means fewer
    // slots or workers, never a message.
    try {
      for (size_t i = 0; i < wanted; ++i) {
        auto slot = std::make_unique<Slot>();
        if (!slot->ws.reserve()) break;
        slot->ws.fitDesign(design);
        slots_.push_back(std::move(slot));
      }
    } catch (const std::bad_alloc&) {
    }
    if (slots_.size() < 2) return;
    try {
      before_.resize(values_);
      workers_.reserve(static_cast<size_t>(workers));
    } catch (const std::bad_alloc&) {
      slots_.clear();
      return;
    }
    for (int32_t w = 0; w < workers; ++w) {
      try {
        workers_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {  // no thread to be had: fewer workers
        break;
      }
    }
  }

  ~Pipeline() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& t : workers_) t.join();
  }
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  bool usable() const { return slots_.size() >= 2 && !workers_.empty(); }

  /// Every element, with the run's handler in charge of what the dialogue's
  /// thread meets.
  NESTANOVA_PART_OF_CALLER void run() {
    const HandlerScope scope(*this);
    const int64_t total = design_.elements;
    while (written_ < total) {
      while (read_ < total && read_ - written_ < static_cast<int64_t>(slots_.size())) {
        Slot& slot = slotOf(read_ + 1);
        slot.element = read_ + 1;
        slot.headerWritten = slot.wouldFail = slot.done = false;
        // The element is read where a run in turn reads it, into the run's
        // own workspace: a value that is not read keeps the one of the
        // element before. A failure meanwhile comes, in a run in turn, after
        // every earlier block and the element's own first lines: the read is
        // then given up (the handler throws ReadAgain), the source and the
        // values are put back, those lines are written, and the element is
        // read again with the run's handler in charge.
        SourceMark mark;
        const bool marked = markSource(dataFile_, mark);
        if (values_ > 0) std::memcpy(before_.data(), ws_.observations(), values_ * sizeof(Real));
        const FailureState& failures = failureState();
        const uint16_t classes = failures.raisedClasses;
        const std::optional<RuntimeErrorCode> lastCode = failures.lastCode;
        if (!marked) {  // no way back: the earlier blocks go first
          while (written_ < read_) writeNext();
          writeElementLines(slot.element);
          slot.headerWritten = true;
        }
        reading_ = marked;
        try {
          readObservations(design_, dataFile_, ws_);
          reading_ = false;
        } catch (const ReadAgain&) {
          reading_ = false;
          rewindSource(dataFile_, mark);
          if (values_ > 0) std::memcpy(ws_.observations(), before_.data(), values_ * sizeof(Real));
          failureState().raisedClasses = classes;
          failureState().lastCode = lastCode;
          while (written_ < read_) writeNext();
          writeElementLines(slot.element);
          slot.headerWritten = true;
          readObservations(design_, dataFile_, ws_);
        }
        if (values_ > 0) std::memcpy(slot.ws.observations(), ws_.observations(), values_ * sizeof(Real));
        queue(slot);
        ++read_;
      }
      writeNext();
    }
  }

 private:
  struct Slot {
    Workspace ws{Workspace::Deferred{}};
    Figures figures;
    int64_t element = 0;
    bool headerWritten = false;  ///< its "--- element" lines are written
    bool wouldFail = false;      ///< the worker met a failure: analysed again here
    bool done = false;           ///< the worker has finished with it
  };

  /// Installs the dialogue's handler for the pipeline and puts the run's
  /// back at the end, whatever the way out.
  class HandlerScope {
   public:
    explicit HandlerScope(Pipeline& p) : pipeline_(p) {
      pipeline_.runHandler_ = installFailureHandler([this](RuntimeErrorCode code) {
        return pipeline_.onFailure(code);
      });
    }
    ~HandlerScope() { installFailureHandler(std::move(pipeline_.runHandler_)); }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

   private:
    Pipeline& pipeline_;
  };

  Slot& slotOf(int64_t element) { return *slots_[static_cast<size_t>((element - 1) % static_cast<int64_t>(slots_.size()))]; }

  /// A failure on the dialogue's thread: the run's handler decides, except
  /// while an element is read ahead (see run).
  bool onFailure(RuntimeErrorCode code) {
    if (reading_) throw ReadAgain{};
    return runHandler_(code);
  }

  /// Waits for the oldest element not yet written and writes its block.
  NESTANOVA_PART_OF_CALLER void writeNext() {
    Slot& slot = slotOf(written_ + 1);
    {
      std::unique_lock lock(mutex_);
      finished_.wait(lock, [&] { return slot.done; });
    }
    if (!slot.headerWritten) writeElementLines(slot.element);
    slot.headerWritten = true;
    if (slot.wouldFail)
      analyseAndReport(design_, slot.ws);
    else
      replayAndReport(design_, slot.figures);
    ++written_;
  }

  void queue(Slot& slot) {
    {
      const std::lock_guard lock(mutex_);
      waiting_.push_back(&slot);
    }
    queued_.notify_one();
  }

  /// A worker: analyses queued elements until the pipeline ends. Its
  /// failure handler stops at the first failure, which marks the element
  /// for the dialogue's thread.
  void work() {
    installFailureHandler([](RuntimeErrorCode) { return false; });
    for (;;) {
      Slot* slot;
      {
        std::unique_lock lock(mutex_);
        queued_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        if (stopping_) return;
        slot = waiting_.front();
        waiting_.pop_front();
      }
      bool failed = false;
      try {
        AnovaObserver quiet;
        slot->figures.classical = classicalAnova(design_, slot->ws, quiet);
        slot->figures.robust = robustAnova(design_, slot->ws, slot->figures.classical.meanSquares, quiet);
      } catch (...) {  // a failure's stop, or anything else: the element is analysed again
        failed = true;
      }
      {
        const std::lock_guard lock(mutex_);
        slot->wouldFail = failed;
        slot->done = true;
      }
      finished_.notify_all();
    }
  }

  const Design& design_;
  Workspace& ws_;
  InputSource& dataFile_;
  const size_t values_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<std::thread> workers_;
  FailureHandler runHandler_;
  std::vector<Real> before_;  ///< the run's values before the element being read
  bool reading_ = false;      ///< an element is being read ahead of the earlier blocks
  int64_t read_ = 0, written_ = 0;

  std::mutex mutex_;
  std::condition_variable queued_, finished_;
  std::deque<Slot*> waiting_;
  bool stopping_ = false;
};

}  // namespace

int32_t elementThreads(int64_t elements) {
  int64_t threads = 0;
  if (const char* text = std::getenv("NESTANOVA_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && n >= 1) threads = n;
  }
  if (threads == 0) {
    cpu_set_t cores;
    threads = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(std::min(threads, elements), 1, 1024));
}

NESTANOVA_PART_OF_CALLER void analyseElements(const Design& design, Workspace& ws, InputSource& dataFile) {
  const int32_t threads = elementThreads(design.elements);
  if (threads > 1) {
    Pipeline pipeline(design, ws, dataFile, threads - 1);
    if (pipeline.usable()) {
      pipeline.run();
      return;
    }
  }
  analyseInTurn(design, ws, dataFile);
}

}  // namespace nestanova
