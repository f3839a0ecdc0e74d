// The storage of a run: every array the analysis of one element works in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "anova/design.h"
#include "base/real.h"

namespace nestanova {

/// All storage of a run, reserved once and filled with zeros. Indices are
/// 0-based here: site i, sample j, analysis k. Once the design is known the
/// arrays are packed to it: the analyses of one sample are contiguous, then
/// the samples of one site, so every sweep of the analysis (site outermost,
/// analysis innermost) walks memory forward, and the samples of the whole
/// element form one list of sites × samples groups.
class Workspace {
 public:
  /// Reserves storage for the capacities (MaxSites × MaxSamplesPerSite ×
  /// MaxAnalysesPerSample observations, MaxPooledValues pooled values and
  /// median slots). Throws StorageShort when it cannot be had.
  Workspace();
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  /// A Workspace that holds no storage yet: `reserve` obtains it without
  /// any exception, for the start of a run, when memory may be too short
  /// even for an exception.
  struct Deferred {};
  explicit Workspace(Deferred) noexcept {}
  /// Reserves storage for the capacities; false when it cannot be had.
  bool reserve() noexcept;

  /// Lays the arrays out for `design`, growing them when the design lies
  /// beyond the capacities. Called once, after the design has been read and
  /// before the first element. Throws StorageShort when the storage for the
  /// design cannot be had.
  void fitDesign(const Design& design);

  /// The bytes of a Workspace reserved for the capacities and fitted to
  /// `design`. Throws StorageShort for a design that cannot be indexed.
  static size_t bytesFor(const Design& design);

  Real& observation(int32_t i, int32_t j, int32_t k) { return observations_[index(i, j) * analyses_ + to(k)]; }

  /// Whole arrays: observations grouped by sample (group g = i × samples + j
  /// holds its analyses at [g × analyses ..]), sample means grouped by site,
  /// site means.
  Real* observations() { return observations_; }
  Real* sampleMeans() { return sampleMeans_; }
  Real* siteMeans() { return siteMeans_; }

  /// The lists handed to `median`, and the median's own working list, each
  /// with at least sites × samples × analyses slots.
  Real* pooledValues() { return pooledValues_; }
  Real* medianWorkArea() { return medianWorkArea_; }

  /// The slots of each list (pooledValues, medianWorkArea).
  size_t listLength() const { return lists_; }

  /// Two snapshots of the locations of one Huber iteration, used to see that
  /// it has begun to cycle; each holds at least sites × samples values. For
  /// a design beyond the capacities the second is null (huberIterate then
  /// keeps one).
  Real* locationHistory(int which) { return which == 0 ? history0_ : history1_; }

 private:
  static size_t to(int32_t n) { return static_cast<size_t>(n); }
  size_t index(int32_t i, int32_t j) const { return to(i) * samples_ + to(j); }
  /// Obtains one zero-filled block for arrays of these lengths, in place of
  /// the block held so far; false (the old block kept) when it cannot be had.
  bool allocate(size_t values, size_t groups, size_t sites, size_t lists, size_t slots, bool secondSnapshot) noexcept;

  size_t samples_ = MaxSamplesPerSite;  // samples per site in the layout
  size_t analyses_ = MaxAnalysesPerSample;
  // One block holds every array; the lengths are those it was made for.
  Real* block_ = nullptr;
  size_t values_ = 0, groups_ = 0, sites_ = 0, lists_ = 0, slots_ = 0;
  Real* observations_ = nullptr;    // values_
  Real* sampleMeans_ = nullptr;     // groups_
  Real* siteMeans_ = nullptr;       // sites_
  Real* pooledValues_ = nullptr;    // lists_
  Real* medianWorkArea_ = nullptr;  // lists_
  Real* history0_ = nullptr;        // slots_
  Real* history1_ = nullptr;        // slots_
};

}  // namespace nestanova
