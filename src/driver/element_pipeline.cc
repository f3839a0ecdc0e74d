#include "driver/element_pipeline.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "anova/anova.h"
#include "base/failure.h"
#include "driver/lines_ahead.h"
#include "driver/run_driver.h"
#include "textio/record_writer.h"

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

/// Writes each report row of one half of an element's block the moment its
/// values exist.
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

/// Where the rows of an element's block go: the two halves' observers and
/// the two rows of the block's own.
class BlockRows {
 public:
  virtual ~BlockRows() = default;
  virtual AnovaObserver& classicalRows() = 0;
  virtual AnovaObserver& robustRows() = 0;
  virtual void robustHeading() = 0;
  virtual void blockEnd() = 0;
};

/// The rows written to the report as they come.
class WrittenRows final : public BlockRows {
 public:
  AnovaObserver& classicalRows() override { return classical_; }
  AnovaObserver& robustRows() override { return robust_; }
  void robustHeading() override {
    beginWrite(reportUnit(), "(1x,a)");
    writeText("Robust results:");
    endWrite();
  }
  void blockEnd() override {
    beginWrite(reportUnit());
    endWrite();
  }

 private:
  ReportRows classical_{"Classical results: Mean = ", kClassicalLabels};
  ReportRows robust_{"mean = ", kRobustLabels};
};

/// The classical and the robust analysis of the element in `ws`, each row
/// handed to `rows` as soon as its figures exist; the main program's place
/// moves to each step.
void analyseElement(const Design& design, Workspace& ws, TracedRoutine& mainProgram, BlockRows& rows) {
  mainProgram.at(place::ClassicalAnalysis);
  const ClassicalResult classical = classicalAnova(design, ws, rows.classicalRows());
  mainProgram.at(place::RobustHeading);
  rows.robustHeading();
  mainProgram.at(place::RobustAnalysis);
  robustAnova(design, ws, classical.meanSquares, rows.robustRows());
  mainProgram.at(place::BlockEnd);
  rows.blockEnd();
}

void writeElementLine(OutputUnit& unit, int32_t element) {
  beginWrite(unit);
  writeText("--- element");
  writeInteger(element);
  endWrite();
}

/// The element's line in the report, then on the console.
void writeElementLines(TracedRoutine& mainProgram, int64_t element) {
  mainProgram.at(place::ElementLines);
  writeElementLine(reportUnit(), static_cast<int32_t>(element));
  writeElementLine(consoleUnit(), static_cast<int32_t>(element));
}

/// The elements one after the other, each read, analysed and reported
/// before the next.
void analyseInTurn(const Design& design, Workspace& ws, InputSource& dataFile, TracedRoutine& mainProgram,
                   LinesAhead* ahead) {
  WrittenRows rows;
  // A 64-bit counter: an element count of 2,147,483,647 must end its loop.
  for (int64_t element = 1; element <= design.elements; ++element) {
    writeElementLines(mainProgram, element);
    mainProgram.at(place::ElementRead);
    readObservations(design, dataFile, ws, ahead);
    analyseElement(design, ws, mainProgram, rows);
  }
}

/// One thing an analysis handed over, with the call trace at that moment: a
/// row's figures, or a failure.
struct BlockEvent {
  enum Kind : uint8_t { mean, sumsOfSquares, sigmas, sharesBegin, share, sharesEnd, totalSigma, robustHeading,
                        blockEnd, failure };
  Kind kind = mean;
  bool robust = false;  ///< of the robust half
  RuntimeErrorCode code;
  Real value;
  SumsOfSquares sums;
  VarianceComponents components;
  CallTrace trace;
};

/// The events of one element's block as a worker recorded them. Room for
/// the block's 17 rows and a good many failures; an element that has more
/// is analysed again by the dialogue's thread.
struct RecordedBlock {
  static constexpr size_t Capacity = 64;
  std::array<BlockEvent, Capacity> events;
  size_t count = 0;
  bool overflow = false;

  void clear() {
    count = 0;
    overflow = false;
  }
  /// A new event of `kind` with this thread's trace, or null when full.
  BlockEvent* add(BlockEvent::Kind kind, bool robust) {
    if (count == Capacity) {
      overflow = true;
      return nullptr;
    }
    BlockEvent& e = events[count++];
    e.kind = kind;
    e.robust = robust;
    e.trace = threadTrace();
    return &e;
  }
};

/// One half's rows, recorded.
class RecordedRows final : public AnovaObserver {
 public:
  RecordedRows(RecordedBlock*& block, bool robust) : block_(block), robust_(robust) {}

  void meanReady(Real mean) override {
    if (BlockEvent* e = block_->add(BlockEvent::mean, robust_)) e->value = mean;
  }
  void sumsOfSquaresReady(const SumsOfSquares& ss) override {
    if (BlockEvent* e = block_->add(BlockEvent::sumsOfSquares, robust_)) e->sums = ss;
  }
  void sigmasReady(const VarianceComponents& c) override {
    if (BlockEvent* e = block_->add(BlockEvent::sigmas, robust_)) e->components = c;
  }
  void sharesBegin() override { block_->add(BlockEvent::sharesBegin, robust_); }
  void shareReady(Real share) override {
    if (BlockEvent* e = block_->add(BlockEvent::share, robust_)) e->value = share;
  }
  void sharesEnd() override { block_->add(BlockEvent::sharesEnd, robust_); }
  void totalSigmaReady(Real totalSigma) override {
    if (BlockEvent* e = block_->add(BlockEvent::totalSigma, robust_)) e->value = totalSigma;
  }

 private:
  RecordedBlock*& block_;  ///< the block of the element being analysed
  bool robust_;
};

/// A whole block, recorded, failures included: the worker's side.
class BlockRecorder final : public BlockRows {
 public:
  /// The block that the next events go to.
  void recordInto(RecordedBlock& block) {
    block_ = &block;
    block.clear();
  }
  void failure(RuntimeErrorCode code) {
    if (BlockEvent* e = block_->add(BlockEvent::failure, false)) e->code = code;
  }

  AnovaObserver& classicalRows() override { return classical_; }
  AnovaObserver& robustRows() override { return robust_; }
  void robustHeading() override { block_->add(BlockEvent::robustHeading, false); }
  void blockEnd() override { block_->add(BlockEvent::blockEnd, false); }

 private:
  RecordedBlock* block_ = nullptr;
  RecordedRows classical_{block_, false};
  RecordedRows robust_{block_, true};
};

/// Writes a recorded block's rows and raises its failures, in their order,
/// each with the trace the worker recorded: what the analysis writes and
/// raises in a run in turn. A stop ends it where the run in turn stops.
void writeRecorded(const RecordedBlock& block, WrittenRows& rows) {
  for (size_t i = 0; i < block.count; ++i) {
    const BlockEvent& e = block.events[i];
    const ReplacedTrace trace(e.trace);
    AnovaObserver& half = e.robust ? rows.robustRows() : rows.classicalRows();
    switch (e.kind) {
      case BlockEvent::mean: half.meanReady(e.value); break;
      case BlockEvent::sumsOfSquares: half.sumsOfSquaresReady(e.sums); break;
      case BlockEvent::sigmas: half.sigmasReady(e.components); break;
      case BlockEvent::sharesBegin: half.sharesBegin(); break;
      case BlockEvent::share: half.shareReady(e.value); break;
      case BlockEvent::sharesEnd: half.sharesEnd(); break;
      case BlockEvent::totalSigma: half.totalSigmaReady(e.value); break;
      case BlockEvent::robustHeading: rows.robustHeading(); break;
      case BlockEvent::blockEnd: rows.blockEnd(); break;
      case BlockEvent::failure: raiseFailure(e.code); break;
    }
  }
}

/// The most threads the element loop uses.
constexpr int64_t MaxThreads = 1024;

/// The values of one element.
size_t valueCount(const Design& design) {
  return extent(design.sites) * extent(design.samples) * extent(design.analyses);
}

/// Storage that the slots of the workers may take together, at most.
constexpr size_t SlotStorageBudget = size_t{512} << 20;

/// The elements analysed ahead by workers; see element_pipeline.h.
class Pipeline {
 public:
  /// Lays out up to 2 × workers + 2 slots (fewer when storage is short or
  /// the budget is reached) and starts the workers; `usable()` is false
  /// when fewer than two slots or no worker could be had.
  Pipeline(const Design& design, Workspace& ws, InputSource& dataFile, TracedRoutine& mainProgram, int32_t workers,
           LinesAhead* ahead)
      : design_(design), ws_(ws), dataFile_(dataFile), mainProgram_(mainProgram), ahead_(ahead),
        values_(valueCount(design)) {
    // A slot's storage, as Workspace::fitDesign lays it out.
    const size_t perSlot = Workspace::bytesFor(design) + sizeof(Slot);
    const size_t wanted = std::min<size_t>(2 * static_cast<size_t>(workers) + 2, SlotStorageBudget / perSlot);
    // Storage short anywhere here (StorageShort is a bad_alloc), or a thread
    // that cannot be had, means fewer slots or workers, never a message.
    try {
      for (size_t i = 0; i < wanted; ++i) {
        auto slot = std::make_unique<Slot>();
        if (!slot->ws.reserve()) break;
        slot->ws.fitDesign(design);
        slots_.push_back(std::move(slot));
      }
      if (slots_.size() < 2) return;
      workers_.reserve(static_cast<size_t>(workers));
    } catch (const std::bad_alloc&) {
      slots_.clear();
      return;
    }
    for (int32_t w = 0; w < workers; ++w) {
      try {
        workers_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        break;
      } catch (const std::bad_alloc&) {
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

  /// Every element: each read in its order on this thread and analysed by a
  /// worker, each block written in its order.
  void run() {
    const ScopedFailureHandler handler([this](RuntimeErrorCode code) { return onFailure(code); });
    loopTrace_ = threadTrace();
    const int64_t total = design_.elements;
    for (int64_t element = 1; element <= total; ++element) {
      if (element - written_ > static_cast<int64_t>(slots_.size())) writeNext();  // its slot is free then
      Slot& slot = slotOf(element);
      reading_ = element;
      mainProgram_.at(place::ElementRead);
      readObservations(design_, dataFile_, ws_, ahead_);
      reading_ = 0;
      if (values_ > 0) std::memcpy(slot.ws.observations(), ws_.observations(), values_ * sizeof(Real));
      queue(slot);
    }
    while (written_ < total) writeNext();
  }

 private:
  struct Slot {
    Workspace ws{Workspace::Deferred{}};
    RecordedBlock block;
    bool analyseHere = false;  ///< the worker could not record the block: analysed again here
    bool done = false;         ///< the worker has finished with it
  };

  Slot& slotOf(int64_t element) { return *slots_[static_cast<size_t>((element - 1) % static_cast<int64_t>(slots_.size()))]; }

  /// A failure on the dialogue's thread. One met while an element is read
  /// comes, in a run in turn, after every earlier block and the element's
  /// own lines: those are written first. The run's handler then decides.
  bool onFailure(RuntimeErrorCode code) {
    if (reading_ != 0) catchUpWith(reading_);
    return runHandler_ != nullptr && *runHandler_ ? (*runHandler_)(code) : false;
  }

  /// Writes every block before `element` and the element's lines, from the
  /// main program's place in the loop, as a run in turn does before it
  /// reads the element; the failure being raised keeps its record.
  void catchUpWith(int64_t element) {
    reading_ = 0;
    FailureState& failures = failureState();
    const uint16_t classes = failures.raisedClasses, osError = failures.osErrorCode;
    const std::optional<RuntimeErrorCode> code = failures.lastCode;
    {
      const ReplacedTrace loop(loopTrace_);
      while (written_ < element - 1) writeNext();
      if (linesWritten_ < element) {
        writeElementLines(mainProgram_, element);
        linesWritten_ = element;
      }
    }
    failures.raisedClasses = classes;
    failures.osErrorCode = osError;
    failures.lastCode = code;
    reading_ = element;
  }

  /// Waits for the oldest element not yet written and writes its block.
  void writeNext() {
    const int64_t element = written_ + 1;
    Slot& slot = slotOf(element);
    {
      std::unique_lock lock(mutex_);
      finished_.wait(lock, [&] { return slot.done; });
    }
    if (linesWritten_ < element) {
      writeElementLines(mainProgram_, element);
      linesWritten_ = element;
    }
    if (slot.analyseHere)
      analyseElement(design_, slot.ws, mainProgram_, rows_);
    else
      writeRecorded(slot.block, rows_);
    written_ = element;
  }

  void queue(Slot& slot) {
    {
      const std::lock_guard lock(mutex_);
      slot.done = false;
      waiting_.push_back(&slot);
    }
    queued_.notify_one();
  }

  /// A worker: analyses queued elements until the pipeline ends, recording
  /// each block; every failure is recorded and gone on from, as a run that
  /// goes on does.
  void work() {
    TracedRoutine mainProgram(place::MainProgram);
    BlockRecorder recorder;
    const ScopedFailureHandler record([&recorder](RuntimeErrorCode code) {
      recorder.failure(code);
      return true;
    });
    for (;;) {
      Slot* slot;
      {
        std::unique_lock lock(mutex_);
        queued_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        if (stopping_) return;
        slot = waiting_.front();
        waiting_.pop_front();
      }
      bool here = false;
      try {
        recorder.recordInto(slot->block);
        analyseElement(design_, slot->ws, mainProgram, recorder);
        here = slot->block.overflow;
      } catch (...) {  // anything unforeseen: the element is analysed again in its turn
        here = true;
      }
      {
        const std::lock_guard lock(mutex_);
        slot->analyseHere = here;
        slot->done = true;
      }
      finished_.notify_all();
    }
  }

  const Design& design_;
  Workspace& ws_;
  InputSource& dataFile_;
  TracedRoutine& mainProgram_;
  LinesAhead* ahead_;
  const size_t values_;
  const FailureHandler* runHandler_ = installedFailureHandler();
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<std::thread> workers_;
  WrittenRows rows_;
  CallTrace loopTrace_;      ///< the dialogue's trace in the element loop: the main program alone
  int64_t reading_ = 0;      ///< the element being read, 0 for none
  int64_t written_ = 0;      ///< blocks written
  int64_t linesWritten_ = 0; ///< elements whose lines are written

  std::mutex mutex_;
  std::condition_variable queued_, finished_;
  std::deque<Slot*> waiting_;
  bool stopping_ = false;
};

}  // namespace

int32_t elementThreads(int64_t elements, int32_t requested) {
  int64_t threads = requested;
  if (threads < 1) {
    cpu_set_t cores;
    threads = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(std::min(threads, elements), 1, MaxThreads));
}

void analyseElements(const Design& design, Workspace& ws, InputSource& dataFile, TracedRoutine& mainProgram,
                     int32_t threads, ReadAhead readAhead) {
  const int32_t cores = elementThreads(MaxThreads, threads);
  const int32_t used = elementThreads(design.elements, threads);
  // The data file's lines are parsed ahead on threads of their own where
  // reading ahead cannot be told and cores are to spare: a few, since a
  // parser keeps pace with several analysing workers.
  // A line holds at most one plain value per two characters.
  const int64_t perSite = int64_t{design.samples} * design.analyses;
  const int parsers = cores < 2 || design.elements < 1 || design.sites < 1 ? 0 : std::clamp(cores / 5, 1, 3);
  std::optional<LinesAhead> ahead;
  if (readAhead == ReadAhead::yes && parsers > 0 && perSite >= 1 && perSite <= MaxLineLength / 2 + 1) {
    ahead.emplace(dataFile, static_cast<int>(perSite), parsers);
    if (!ahead->usable()) ahead.reset();
  }
  LinesAhead* const lines = ahead ? &*ahead : nullptr;
  if (used > 1 && readAhead == ReadAhead::yes) {
    const int32_t workers = std::max(1, std::min(used - 1, cores - 1 - (lines != nullptr ? parsers : 0)));
    Pipeline pipeline(design, ws, dataFile, mainProgram, workers, lines);
    if (pipeline.usable()) {
      pipeline.run();
      return;
    }
  }
  analyseInTurn(design, ws, dataFile, mainProgram, lines);
}

}  // namespace nestanova
