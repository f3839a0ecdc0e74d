#include "summary/figures/bootstrap.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace nestanova::summary {

std::mt19937_64 resampleGenerator(uint64_t seed, int32_t element, int32_t resample) {
  std::seed_seq sequence{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32),
                         static_cast<uint32_t>(element), static_cast<uint32_t>(resample)};
  return std::mt19937_64(sequence);
}

int32_t threadsFor(int32_t requested) {
  if (requested >= 1) return requested;
  cpu_set_t cores;
  return sched_getaffinity(0, sizeof cores, &cores) == 0 ? std::max(CPU_COUNT(&cores), 1) : 1;
}

uint32_t drawBelow(std::mt19937_64& generator, uint32_t n) {
  // Draws below 2^64 mod n would make the low indices a little more likely;
  // they are drawn again.
  const uint64_t bound = n;
  const uint64_t rejected = (0 - bound) % bound;
  while (true) {
    const uint64_t r = generator();
    if (r >= rejected) return static_cast<uint32_t>(r % bound);
  }
}

template <typename T>
Interval<T> percentileInterval(std::vector<T>& values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  // Nearest ranks in whole numbers: ⌈25 × B ÷ 1000⌉ and ⌈975 × B ÷ 1000⌉,
  // at least 1.
  const size_t count = values.size();
  const auto rank = [&](size_t perMille) { return std::max<size_t>((perMille * count + 999) / 1000, 1) - 1; };
  return std::pair<T, T>{values[rank(25)], values[rank(975)]};
}

template Interval<float> percentileInterval(std::vector<float>&);
template Interval<double> percentileInterval(std::vector<double>&);

namespace {

/// The robust figures of one resample that go into the intervals.
struct ResampleFigures {
  std::optional<float> geochem, sampling, analysis, total;
  std::optional<double> measurement;
};

/// The resamples of one element, shared out among threads: each takes the
/// next index not yet taken, so any thread may do any resample, and its
/// figures depend on the index alone.
class Resampling {
 public:
  Resampling(const Design& design, Workspace& element, int32_t resamples, uint64_t seed, int32_t elementNumber)
      : design_(design), element_(element), seed_(seed), elementNumber_(elementNumber),
        figures_(static_cast<size_t>(resamples)) {}

  /// Runs resamples in `scratch` until none is left.
  void work(Workspace& scratch, FailureRecorder& recorder) {
    for (;;) {
      const size_t b = next_.fetch_add(1, std::memory_order_relaxed);
      if (b >= figures_.size()) return;
      std::mt19937_64 generator = resampleGenerator(seed_, elementNumber_, static_cast<int32_t>(b));
      for (int32_t i = 0; i < design_.sites; ++i) {
        const auto from = static_cast<int32_t>(drawBelow(generator, static_cast<uint32_t>(design_.sites)));
        for (int32_t j = 0; j < design_.samples; ++j)
          for (int32_t k = 0; k < design_.analyses; ++k) scratch.observation(i, j, k) = element_.observation(from, j, k);
      }
      // The coverage factor plays no part in the sigma values.
      const MethodSummary robust = analyseElement(design_, scratch, recorder, FigureSettings{}).robust;
      figures_[b] = {robust.sigmaGeochem, robust.sigmaSampling, robust.sigmaAnalysis, robust.totalSigma,
                     robust.measurementSigma};
    }
  }

  /// A thread of its own: its storage and its recorder, then work; an
  /// exception is kept for the thread that waits for it.
  void helper() {
    try {
      Workspace scratch;  // none to be had: the others do this thread's share
      scratch.fitDesign(design_);
      FailureRecorder recorder;
      work(scratch, recorder);
    } catch (const StorageShort&) {
    } catch (const std::bad_alloc&) {
    } catch (...) {
      const std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
    }
  }

  void rethrow() {
    if (failure_) std::rethrow_exception(failure_);
  }

  const std::vector<ResampleFigures>& figures() const { return figures_; }

 private:
  const Design& design_;
  Workspace& element_;
  uint64_t seed_;
  int32_t elementNumber_;
  std::vector<ResampleFigures> figures_;
  std::atomic<size_t> next_{0};
  std::mutex mutex_;
  std::exception_ptr failure_;
};

}  // namespace

BootstrapIntervals bootstrapRobustSigmas(const Design& design, Workspace& element, Workspace& scratch,
                                         FailureRecorder& recorder, int32_t resamples, uint64_t seed,
                                         int32_t elementNumber, int32_t threads) {
  Resampling resampling(design, element, resamples, seed, elementNumber);
  {
    std::vector<std::jthread> helpers;
    for (int32_t t = 1; t < std::min(threads, resamples); ++t) {
      try {
        helpers.emplace_back([&resampling] { resampling.helper(); });
      } catch (const std::system_error&) {  // no thread to be had: fewer helpers
        break;
      }
    }
    resampling.work(scratch, recorder);
  }
  resampling.rethrow();

  // The figures in the order of the resamples, whichever thread made them.
  std::vector<float> geochem, sampling, analysis, total;
  std::vector<double> measurement;
  const auto keep = [](auto& list, const auto& figure) {
    if (figure) list.push_back(*figure);
  };
  for (const ResampleFigures& f : resampling.figures()) {
    keep(geochem, f.geochem);
    keep(sampling, f.sampling);
    keep(analysis, f.analysis);
    keep(total, f.total);
    keep(measurement, f.measurement);
  }

  BootstrapIntervals intervals;
  intervals.resamples = resamples;
  const auto leftOut = [&](const char* figure, size_t kept) {
    if (kept == static_cast<size_t>(resamples)) return;
    intervals.notes.push_back(std::string(figure) + " interval: " + std::to_string(resamples - kept) + " of " +
                              std::to_string(resamples) + " resamples left out (empty in those)");
  };
  leftOut("geochem sigma", geochem.size());
  leftOut("sampling sigma", sampling.size());
  leftOut("analysis sigma", analysis.size());
  leftOut("total sigma", total.size());
  leftOut("measurement sigma", measurement.size());
  intervals.sigmaGeochem = percentileInterval(geochem);
  intervals.sigmaSampling = percentileInterval(sampling);
  intervals.sigmaAnalysis = percentileInterval(analysis);
  intervals.totalSigma = percentileInterval(total);
  intervals.measurementSigma = percentileInterval(measurement);
  return intervals;
}

}  // namespace nestanova::summary
