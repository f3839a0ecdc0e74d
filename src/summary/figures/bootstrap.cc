#include "summary/figures/bootstrap.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "summary/figures/resample_stream.h"
#include "summary/figures/robust_nested_anova.h"
#include "summary/figures/unbalanced_anova.h"

namespace nestanova::summary {

int32_t threadsFor(int32_t requested) {
  if (requested >= 1) return requested;
  cpu_set_t cores;
  return sched_getaffinity(0, sizeof cores, &cores) == 0 ? std::max(CPU_COUNT(&cores), 1) : 1;
}

template <typename T>
Interval<T> percentileInterval(std::vector<T>& values, double confidencePercent) {
  if (values.empty()) return std::nullopt;
  // The nearest ranks ⌈γ × B⌉ and ⌈(1 − γ) × B⌉, at least 1, as
  // (100 ∓ P) × B ÷ 200: exact for a whole P (95: B/40 and 39B/40). A
  // product within 1e-9 of a whole number is taken as that number, so that
  // the decimal P of a command line is not pushed a rank up by its binary
  // rounding.
  const double count = static_cast<double>(values.size());
  const auto rank = [&](double hundredths) {
    const double exact = hundredths * count / 200.0;
    const double whole = std::round(exact);
    const double r = std::fabs(exact - whole) <= 1e-9 * std::max(1.0, exact) ? whole : std::ceil(exact);
    return static_cast<size_t>(std::clamp(r, 1.0, count)) - 1;
  };
  const size_t low = rank(100.0 - confidencePercent), high = rank(100.0 + confidencePercent);
  // Where no two values compare equal without being the same value (no NaN,
  // no −0 beside 0), the value of a rank is one and the same whatever the
  // order of the rest, so two selections give what sorting would; otherwise
  // the list is sorted.
  const bool ordered = std::none_of(values.begin(), values.end(),
                                    [](T v) { return std::isnan(v) || (v == 0 && std::signbit(v)); });
  if (!ordered) {
    std::sort(values.begin(), values.end());
  } else {
    const auto at = [&](size_t r) { return values.begin() + static_cast<std::ptrdiff_t>(r); };
    const size_t first = std::min(low, high), second = std::max(low, high);
    std::nth_element(values.begin(), at(first), values.end());
    if (second > first) std::nth_element(at(first + 1), at(second), values.end());
  }
  return std::pair<T, T>{values[low], values[high]};
}

template Interval<float> percentileInterval(std::vector<float>&, double);
template Interval<double> percentileInterval(std::vector<double>&, double);

namespace {

/// The resamples of one element, shared out among threads: each takes the
/// next block of indices not yet taken, so any thread may do any resample,
/// and its figures depend on the index alone.
class Resampling {
 public:
  Resampling(int32_t sites, int32_t resamples, uint64_t seed, int32_t elementNumber)
      : sites_(sites),
        seed_(seed),
        elementNumber_(elementNumber),
        // Blocks of up to 8: few enough claims that threads seldom meet on
        // the counter or on the figures' cache lines, small enough that an
        // element of few resamples still spreads over the threads.
        block_(std::clamp<size_t>(static_cast<size_t>(resamples) / 64, 1, 8)),
        figures_(static_cast<size_t>(resamples)) {}

  /// Runs blocks of resamples by `analysis` until none is left, calling
  /// `beforeBlock` before each.
  template <typename BeforeBlock>
  void work(const ResampleAnalysis& analysis, BeforeBlock beforeBlock) {
    std::vector<uint32_t> drawn(static_cast<size_t>(sites_));
    for (;;) {
      beforeBlock();
      const size_t first = next_.fetch_add(block_, std::memory_order_relaxed);
      if (first >= figures_.size()) return;
      const size_t end = std::min(first + block_, figures_.size());
      for (size_t b = first; b < end; ++b) {
        ResampleStream stream(seed_, elementNumber_, static_cast<int32_t>(b));
        for (uint32_t& site : drawn) site = stream.below(static_cast<uint32_t>(sites_));
        figures_[b] = analysis(drawn);
      }
    }
  }

  /// The resamples no thread has taken yet.
  size_t left() const {
    const size_t taken = next_.load(std::memory_order_relaxed);
    return taken < figures_.size() ? figures_.size() - taken : 0;
  }

  size_t block() const { return block_; }

  /// Whether a helper has failed (its storage or its analysis): the element
  /// takes no more helpers.
  bool helperFailed() const { return helperFailed_.load(std::memory_order_relaxed); }

  /// A thread of its own: its analysis, then work; one that cannot get its
  /// storage does nothing, and any other exception is kept for the thread
  /// that waits for it.
  void helper(const ResampleAnalysisMaker& maker) {
    try {
      const ResampleAnalysis analysis = maker();
      work(analysis, [] {});
    } catch (const std::bad_alloc&) {  // StorageShort among them: the others do this share
      helperFailed_ = true;
    } catch (...) {
      helperFailed_ = true;
      const std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
    }
  }

  void rethrow() {
    if (failure_) std::rethrow_exception(failure_);
  }

  const std::vector<ResampleFigures>& figures() const { return figures_; }

 private:
  int32_t sites_;
  uint64_t seed_;
  int32_t elementNumber_;
  size_t block_;
  std::vector<ResampleFigures> figures_;
  std::atomic<size_t> next_{0};
  std::atomic<bool> helperFailed_{false};
  std::mutex mutex_;
  std::exception_ptr failure_;
};

/// The robust figures of a resample from its summary.
ResampleFigures figuresOf(const MethodSummary& robust) {
  const auto wide = [](std::optional<float> v) -> std::optional<double> {
    if (!v) return std::nullopt;
    return *v;
  };
  return {wide(robust.sigmaGeochem), wide(robust.sigmaSampling), wide(robust.sigmaAnalysis), wide(robust.totalSigma),
          robust.measurementSigma};
}

}  // namespace

BootstrapIntervals resampleSites(int32_t sites, int32_t resamples, uint64_t seed, int32_t elementNumber,
                                 SpareCores* spare, double confidencePercent, const ResampleAnalysisMaker& maker) {
  Resampling resampling(sites, resamples, seed, elementNumber);
  {
    const ResampleAnalysis own = maker();
    std::vector<std::jthread> helpers;
    // A helper for each spare core while two blocks or more are left for
    // each thread; it gives the core back as soon as it has nothing more to
    // take.
    const auto recruit = [&] {
      while (spare != nullptr && resampling.left() >= 2 * resampling.block() * (helpers.size() + 2) &&
             !resampling.helperFailed() && spare->take()) {
        try {
          helpers.emplace_back([&resampling, &maker, spare] {
            resampling.helper(maker);
            spare->giveBack();
          });
        } catch (const std::system_error&) {  // no thread to be had: fewer helpers
          spare->giveBack();
          return;
        }
      }
    };
    resampling.work(own, recruit);
  }
  resampling.rethrow();

  // The figures in the order of the resamples, whichever thread made them.
  std::vector<double> lists[5];
  for (const ResampleFigures& f : resampling.figures()) {
    const std::optional<double> figure[5] = {f.geochem, f.sampling, f.analysis, f.total, f.measurement};
    for (size_t k = 0; k < 5; ++k)
      if (figure[k]) lists[k].push_back(*figure[k]);
  }

  BootstrapIntervals intervals;
  intervals.resamples = resamples;
  intervals.confidence = confidencePercent;
  const char* names[5] = {"geochem sigma", "sampling sigma", "analysis sigma", "total sigma", "measurement sigma"};
  for (size_t k = 0; k < 5; ++k) {
    const size_t kept = lists[k].size();
    if (kept != static_cast<size_t>(resamples))
      intervals.notes.push_back(std::string(names[k]) + " interval: " +
                                std::to_string(static_cast<size_t>(resamples) - kept) + " of " +
                                std::to_string(resamples) + " resamples left out (empty in those)");
  }
  intervals.sigmaGeochem = percentileInterval(lists[0], confidencePercent);
  intervals.sigmaSampling = percentileInterval(lists[1], confidencePercent);
  intervals.sigmaAnalysis = percentileInterval(lists[2], confidencePercent);
  intervals.totalSigma = percentileInterval(lists[3], confidencePercent);
  intervals.measurementSigma = percentileInterval(lists[4], confidencePercent);
  return intervals;
}

BootstrapIntervals bootstrapSingle(const Design& design, Workspace& element, int32_t resamples, uint64_t seed,
                                   int32_t elementNumber, SpareCores* spare, double confidencePercent) {
  const ResampleAnalysisMaker maker = [&design, &element]() -> ResampleAnalysis {
    // The thread's storage: a workspace and a failure recorder of its own.
    auto scratch = std::make_shared<Workspace>();
    scratch->fitDesign(design);
    auto recorder = std::make_shared<FailureRecorder>();
    return [&design, &element, scratch, recorder](std::span<const uint32_t> drawn) {
      for (int32_t i = 0; i < design.sites; ++i) {
        const auto from = static_cast<int32_t>(drawn[static_cast<size_t>(i)]);
        for (int32_t j = 0; j < design.samples; ++j)
          for (int32_t k = 0; k < design.analyses; ++k)
            scratch->observation(i, j, k) = element.observation(from, j, k);
      }
      // The coverage factor plays no part in the sigma values.
      return figuresOf(analyseElement(design, *scratch, *recorder, FigureSettings{}).robust);
    };
  };
  return resampleSites(design.sites, resamples, seed, elementNumber, spare, confidencePercent, maker);
}

BootstrapIntervals bootstrapDouble(const NestedValues& sites, int32_t resamples, uint64_t seed,
                                   int32_t elementNumber, SpareCores* spare, double confidencePercent) {
  const ResampleAnalysisMaker maker = [&sites]() -> ResampleAnalysis {
    // The thread's resample, copied into the storage of the one before, so
    // that after the first few resamples the copy allocates nothing. The
    // resample of values whose every site has the same samples and analyses
    // (a balanced element) is held the same way, so its analyses take the
    // sites and groups by their sizes alone.
    struct Scratch {
      NestedValues resample;
      std::vector<Cell> cells;
    };
    auto scratch = std::make_shared<Scratch>();
    return [&sites, scratch](std::span<const uint32_t> drawn) {
      NestedValues& resample = scratch->resample;
      if (sites.regular()) {
        const size_t perSite = sites.samplesPerSite() * sites.valuesPerSample();
        std::vector<Cell>& cells = scratch->cells;
        cells.clear();
        for (const uint32_t site : drawn) {
          const std::span<const Cell> of = sites.all().subspan(site * perSite, perSite);
          cells.insert(cells.end(), of.begin(), of.end());
        }
        resample = NestedValues::ofCells(cells, drawn.size(), sites.samplesPerSite(), sites.valuesPerSample());
      } else {
        resample.clear();
        resample.reserve(drawn.size());
        for (const uint32_t site : drawn) resample.push_back(sites[site]);
      }
      const UnbalancedAnova classical = unbalancedAnova(resample);
      const auto wide = [](std::optional<long double> v) -> std::optional<double> {
        if (!v) return std::nullopt;
        return static_cast<double>(*v);
      };
      const RobustNestedAnova robust = robustNestedAnova(
          resample, {wide(classical.msGeochem), wide(classical.msSampling), wide(classical.msAnalysis)});
      const NestedVariances& v = robust.variances;
      const auto root = [](std::optional<double> x) -> std::optional<double> {
        if (!x) return std::nullopt;
        return std::sqrt(*x);
      };
      ResampleFigures f{root(v.geochem), root(v.sampling), root(v.analysis), std::nullopt, std::nullopt};
      if (v.geochem && v.sampling && v.analysis) f.total = std::sqrt(*v.geochem + *v.sampling + *v.analysis);
      if (v.sampling && v.analysis) f.measurement = std::sqrt(*v.sampling + *v.analysis);
      return f;
    };
  };
  return resampleSites(static_cast<int32_t>(sites.size()), resamples, seed, elementNumber, spare, confidencePercent,
                       maker);
}

}  // namespace nestanova::summary
