#include <algorithm>
#include <new>
#include <unistd.h>

#include "driver/driver.h"
#include "textio/failure.h"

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

void growTo(std::vector<Real>& array, size_t size) {
  if (array.size() < size) array.resize(size);
}

}  // namespace

Workspace::Workspace() {
  const size_t observations = size_t{MaxSites} * MaxSamplesPerSite * MaxAnalysesPerSample;
  try {
    observations_.resize(observations);
    sampleMeans_.resize(size_t{MaxSites} * MaxSamplesPerSite);
    siteMeans_.resize(MaxSites);
    pooledValues_.resize(MaxPooledValues);
    medianWorkArea_.resize(MaxPooledValues);
    history0_.resize(size_t{MaxSites} * MaxSamplesPerSite);
    history1_.resize(size_t{MaxSites} * MaxSamplesPerSite);
  } catch (const std::bad_alloc&) {
    throw StorageShort{};
  }
}

void Workspace::fitDesign(const Design& design) {
  // A size below 1 makes the loops over it empty; the site means and the
  // sample means are still written for every site and sample that exists.
  const auto clamp = [](int32_t n) { return n > 0 ? static_cast<size_t>(n) : size_t{0}; };
  const size_t sites = clamp(design.sites);
  const size_t samples = clamp(design.samples);
  const size_t analyses = clamp(design.analyses);
  const size_t groups = sites * samples;  // at most 2^62: no wrap-around
  // The analysis forms sites × samples × analyses as a 32-bit product; a
  // design whose product does not fit could not be analysed consistently.
  if (groups > size_t{INT32_MAX} || groups * analyses > size_t{INT32_MAX}) throw StorageShort{};
  const size_t values = groups * analyses;
  const size_t lists = std::max({values, groups, sites});
  const size_t slots = std::max({groups, sites, size_t{1}});
  const size_t bytes = (values + groups + sites + 2 * lists + 2 * slots) * sizeof(Real);
  if (bytes > storageLimit()) throw StorageShort{};
  try {
    growTo(observations_, values);
    growTo(sampleMeans_, groups);
    growTo(siteMeans_, sites);
    growTo(pooledValues_, lists);
    growTo(medianWorkArea_, lists);
    growTo(history0_, slots);
    growTo(history1_, slots);
  } catch (const std::bad_alloc&) {
    throw StorageShort{};
  }
  samples_ = samples;
  analyses_ = analyses;
}

}  // namespace nestanova
