#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include "anova/workspace.h"
#include "base/failure.h"

namespace nestanova {
namespace {

// Storage beyond this many bytes is not asked for: an operating system that
// promises more memory than it has would end the run later, at the first
// touch, instead of letting it say "Insufficient data space".
size_t storageLimit() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return size_t{1} << 32;
  return static_cast<size_t>(pages) / 2 * static_cast<size_t>(pageSize);
}

constexpr size_t kCapacityValues = size_t{MaxSites} * MaxSamplesPerSite * MaxAnalysesPerSample;
constexpr size_t kCapacityGroups = size_t{MaxSites} * MaxSamplesPerSite;

}  // namespace

bool Workspace::allocate(size_t values, size_t groups, size_t sites, size_t lists, size_t slots,
                         bool secondSnapshot) noexcept {
  const size_t total = values + groups + sites + 2 * lists + (secondSnapshot ? 2 : 1) * slots;
  // calloc: the zero bytes are the 0.0 that every array starts with.
  auto* block = static_cast<Real*>(std::calloc(total, sizeof(Real)));
  if (block == nullptr) return false;
  std::free(block_);
  block_ = block;
  values_ = values, groups_ = groups, sites_ = sites, lists_ = lists, slots_ = slots;
  Real* next = block;
  const auto take = [&next](size_t n) { return std::exchange(next, next + n); };
  observations_ = take(values);
  sampleMeans_ = take(groups);
  siteMeans_ = take(sites);
  pooledValues_ = take(lists);
  medianWorkArea_ = take(lists);
  history0_ = take(slots);
  history1_ = secondSnapshot ? take(slots) : nullptr;
  return true;
}

Workspace::Workspace() {
  if (!reserve()) throw StorageShort{};
}

Workspace::~Workspace() { std::free(block_); }

bool Workspace::reserve() noexcept {
  return allocate(kCapacityValues, kCapacityGroups, MaxSites, MaxPooledValues, kCapacityGroups, true);
}

namespace {

/// The lengths of the arrays a Workspace reserved for the capacities is
/// laid out with for `design`.
struct Layout {
  size_t values, groups, sites, lists, slots;
  bool secondSnapshot;
  size_t bytes() const { return (values + groups + sites + 2 * lists + (secondSnapshot ? 2 : 1) * slots) * sizeof(Real); }
};

Layout layoutFor(const Design& design) {
  // A size below 1 makes the loops over it empty; the site means and the
  // sample means are still written for every site and sample that exists.
  const size_t sites = extent(design.sites);
  const size_t samples = extent(design.samples);
  const size_t analyses = extent(design.analyses);
  const size_t groups = sites * samples;  // below 2^62: no wrap-around
  // The analysis forms sites × samples × analyses as a 32-bit product; a
  // design whose product does not fit could not be analysed consistently.
  if (groups > size_t{INT32_MAX} || groups * analyses > size_t{INT32_MAX}) throw StorageShort{};
  const size_t values = groups * analyses;
  // Within the capacities every list has a slot per value, and the guard
  // against a cycle keeps two snapshots. Beyond them the lists keep their
  // reserved size (and room for one site's samples, whose median is taken
  // in the list), the longer medians are found by selection, the vector
  // sweep's lanes are the values themselves, and the guard keeps one
  // snapshot: the storage is then the values, the means and one snapshot.
  const bool beyond = values > kCapacityValues;
  const size_t lists = beyond ? std::max(size_t{MaxPooledValues}, samples) : std::max({values, groups, sites});
  return {std::max(values, kCapacityValues), std::max(groups, kCapacityGroups), std::max(sites, size_t{MaxSites}),
          std::max(lists, size_t{MaxPooledValues}), std::max({groups, sites, kCapacityGroups}), !beyond};
}

}  // namespace

size_t Workspace::bytesFor(const Design& design) { return layoutFor(design).bytes(); }

void Workspace::fitDesign(const Design& design) {
  const Layout l = layoutFor(design);
  if (l.values > values_ || l.groups > groups_ || l.sites > sites_ || l.lists > lists_ || l.slots > slots_ ||
      l.secondSnapshot != (history1_ != nullptr)) {
    // Grown once, before the first element: nothing held so far is lost.
    if (l.bytes() > storageLimit()) throw StorageShort{};
    if (!allocate(l.values, l.groups, l.sites, l.lists, l.slots, l.secondSnapshot)) throw StorageShort{};
  }
  samples_ = extent(design.samples);
  analyses_ = extent(design.analyses);
}

}  // namespace nestanova
