// Speed of the hot paths: the free-form reader over a site's line of values,
// the record writer, the median and the analyses of a full element. Timing
// only: nothing here checks a result (the tests do that), but a case that
// meets a failure is marked as an error, since it would time the wrong path.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "anova/anova.h"
#include "anova/huber_sweep.h"
#include "base/failure.h"
#include "driver/run_driver.h"
#include "sample_data.h"
#include "textio/free_form_reader.h"
#include "textio/record_writer.h"

#include <fcntl.h>
#include <unistd.h>

namespace nestanova {
namespace {

/// The full design of the capacities: 240 sites × 5 samples × 5 analyses.
constexpr Design kFullDesign{1, 240, 5, 5};
constexpr bench::SampleData::Shape kFullShape{240, 5, 5};

/// Counts the failures raised while it lives; the run always goes on.
class FailureCounter {
 public:
  FailureCounter() : handler_([this](RuntimeErrorCode) { return ++count_, true; }) {}

  /// Marks the case as an error when anything was raised.
  void check(benchmark::State& state) const {
    if (count_ != 0) state.SkipWithError("a failure was raised");
  }

 private:
  long count_ = 0;
  ScopedFailureHandler handler_;
};

/// Reads `elements` elements of the full design from one memory source, the
/// way readObservations does: one request per site, 25 readReal calls each.
/// The copy of the text into the source is timed too; it is a memcpy of the
/// bytes, about 1 % of the case.
void BM_ReadReal(benchmark::State& state) {
  const long elements = state.range(0);
  const std::string text = bench::sampleText(elements, kFullShape, 7);
  FailureCounter failures;
  float values[MaxSamplesPerSite * MaxAnalysesPerSample];
  for (auto _ : state) {
    InputSource source;
    openMemorySource(source, text);
    for (long site = 0; site < elements * kFullDesign.sites; ++site) {
      ReadRequest request = beginRead(source);
      for (float& value : values) readReal(request, value);
      endRead(request);
    }
    benchmark::DoNotOptimize(values);
    closeSource(source);
  }
  failures.check(state);
  const long perIteration = elements * kFullDesign.sites * kFullDesign.samples * kFullDesign.analyses;
  state.SetItemsProcessed(state.iterations() * perIteration);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadReal)->Arg(10)->Unit(benchmark::kMillisecond);

/// Values of every magnitude the report shows, from 1e-6 to 1e9 and zero, so
/// both real fields of a list-directed record and the F fields of every width
/// are exercised.
std::vector<float> reportValues() {
  bench::Random random(5);
  std::vector<float> values(1024);
  for (float& v : values) {
    v = static_cast<float>(std::pow(10.0, 15.0 * random.uniform() - 6.0));
    if (random.uniform() < 0.05) v = 0.0f;
  }
  return values;
}

/// Where the writer cases deliver: a string (no system call at all) or
/// /dev/null (one write() per record, as the program does for results.lis).
enum class Sink { memory, devNull };

/// A unit for `sink`; the string is emptied now and then so that it stays
/// small.
class WriterTarget {
 public:
  explicit WriterTarget(Sink sink) {
    if (sink == Sink::memory) {
      unit_ = memoryUnit(&bytes_, false);
      bytes_.reserve(1 << 20);
    } else {
      unit_.stream = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      unit_.attached = true;
    }
  }
  ~WriterTarget() {
    if (unit_.memory == nullptr && unit_.stream >= 0) ::close(unit_.stream);
  }
  WriterTarget(const WriterTarget&) = delete;
  WriterTarget& operator=(const WriterTarget&) = delete;

  OutputUnit& unit() {
    if (bytes_.size() > (1 << 19)) bytes_.clear();
    return unit_;
  }

 private:
  std::string bytes_;
  OutputUnit unit_;
};

/// Report row 3: a list-directed record of a text and three reals.
void BM_WriteListDirected(benchmark::State& state) {
  FailureCounter failures;
  WriterTarget target(static_cast<Sink>(state.range(0)));
  const std::vector<float> values = reportValues();
  size_t next = 0;
  for (auto _ : state) {
    beginWrite(target.unit());
    writeText("Sums of Squares are - ");
    for (int r = 0; r < 3; ++r) writeReal(values[next++ % values.size()]);
    endWrite();
  }
  failures.check(state);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteListDirected)->Arg(static_cast<int>(Sink::memory))->Arg(static_cast<int>(Sink::devNull));

/// Report row 4: a formatted record of a text and three F fields.
void BM_WriteFormatted(benchmark::State& state) {
  FailureCounter failures;
  WriterTarget target(static_cast<Sink>(state.range(0)));
  const std::vector<float> values = reportValues();
  size_t next = 0;
  for (auto _ : state) {
    beginWrite(target.unit(), "(1x,a,3f9.3)");
    writeText("Sigma values(geochem, sampling, analysis)     - ");
    for (int r = 0; r < 3; ++r) writeReal(values[next++ % values.size()]);
    endWrite();
  }
  failures.check(state);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteFormatted)->Arg(static_cast<int>(Sink::memory))->Arg(static_cast<int>(Sink::devNull));

/// One element line written to the unit, as before every element.
void BM_WriteElementLine(benchmark::State& state) {
  FailureCounter failures;
  WriterTarget target(Sink::memory);
  int32_t element = 0;
  for (auto _ : state) {
    beginWrite(target.unit());
    writeText("--- element");
    writeInteger(++element);
    endWrite();
  }
  failures.check(state);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteElementLine);

/// One element of the full design read into a Workspace, with its classical
/// sample means; each case starts its analyses from these.
class FullElement {
 public:
  explicit FullElement(uint64_t seed) {
    ws_.fitDesign(kFullDesign);
    const std::string text = bench::sampleText(1, kFullShape, seed);
    InputSource source;
    openMemorySource(source, text);
    readObservations(kFullDesign, source, ws_);
    closeSource(source);
    AnovaObserver quiet;
    classical_ = classicalAnova(kFullDesign, ws_, quiet);
    const Real* means = ws_.sampleMeans();
    classicalSampleMeans_.assign(means, means + groups());
  }

  Workspace& workspace() { return ws_; }
  const ClassicalResult& classical() const { return classical_; }
  /// Puts the classical sample means back, which robustAnova refines in place.
  void restoreSampleMeans() { std::copy(classicalSampleMeans_.begin(), classicalSampleMeans_.end(), ws_.sampleMeans()); }

 private:
  static long groups() { return long{kFullDesign.sites} * kFullDesign.samples; }

  Workspace ws_;
  ClassicalResult classical_{};
  std::vector<Real> classicalSampleMeans_;
};

void BM_ClassicalAnova(benchmark::State& state) {
  FailureCounter failures;
  FullElement element(11);
  AnovaObserver quiet;
  for (auto _ : state) {
    ClassicalResult result = classicalAnova(kFullDesign, element.workspace(), quiet);
    benchmark::DoNotOptimize(result);
  }
  failures.check(state);
  state.SetItemsProcessed(state.iterations() * 6000);
}
BENCHMARK(BM_ClassicalAnova)->Unit(benchmark::kMicrosecond);

/// The whole robust analysis of one full element: three levels of medians and
/// Huber iterations, with the scalar sweep (argument 0) and the vector ones
/// (1: four lanes, AVX2; 2: eight, AVX-512; where the processor has them).
/// Putting back the 1200 classical sample
/// means before each run is timed too (well below 1 %).
void BM_RobustAnova(benchmark::State& state) {
  const auto path = static_cast<SweepPath>(state.range(0));
  if (!sweepPathAvailable(path)) {
    state.SkipWithError("the processor lacks this sweep");
    return;
  }
  const SweepPath previous = selectSweepPath(path);
  FailureCounter failures;
  FullElement element(11);
  AnovaObserver quiet;
  for (auto _ : state) {
    element.restoreSampleMeans();
    RobustResult result = robustAnova(kFullDesign, element.workspace(), element.classical().meanSquares, quiet);
    benchmark::DoNotOptimize(result);
  }
  selectSweepPath(previous);
  failures.check(state);
  state.SetItemsProcessed(state.iterations() * 6000);
}
BENCHMARK(BM_RobustAnova)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

/// The median of the analysis level's pooled list: 6000 absolute deviations
/// with many ties (values of five significant digits).
void BM_Median(benchmark::State& state) {
  FailureCounter failures;
  FullElement element(11);
  Workspace& ws = element.workspace();
  std::vector<Real> deviations(6000);
  for (size_t g = 0; g < 1200; ++g) {
    for (size_t k = 0; k < 5; ++k) {
      deviations[g * 5 + k] = abs(Wide(ws.observations()[g * 5 + k]) - ws.sampleMeans()[g]);
    }
  }
  std::vector<Real> workArea(6000);
  for (auto _ : state) {
    Real m = median(deviations.data(), 6000, workArea.data());
    benchmark::DoNotOptimize(m);
  }
  failures.check(state);
  state.SetItemsProcessed(state.iterations() * 6000);
}
BENCHMARK(BM_Median)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nestanova

BENCHMARK_MAIN();
