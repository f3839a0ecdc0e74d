/*
 * Finds the down-weighted values by repeating the clipping test on the level values left in the
 * workspace, against the start locations, bound and scale kept in the trace. One template walks
 * all three levels; each call supplies the grouping and a lambda that turns group and member into
 * a place. The workspace must therefore still hold the values of the robust run that filled the
 * trace.
 */
#include "summary/figures/down_weighted.h"

#include <cmath>
#include <limits>

#include "base/real.h"

namespace nestanova::summary {
namespace {

/// Appends the clipped members of each group of one level. Group g holds
/// the values values[g × members .. g × members + members − 1]; `position`
/// gives the 1-based site, sample and analysis of member m of group g.
template <typename Position>
void clippedOfLevel(Level level, const Real* values, int32_t groups, int32_t members, const HuberTrace& trace,
                    Position position, std::vector<DownWeightedValue>& out) {
  // Too few start locations means the level lists nothing, which keeps the indexing by g in range.
  // A negative count becomes 0 first, since the cast would wrap it to a huge size.
  if (trace.startLocations.size() < static_cast<size_t>(groups < 0 ? 0 : groups)) return;
  const float bound = trace.bound.value;
  const double scale = trace.scale.value;
  for (int32_t g = 0; g < groups; ++g) {
    const float location = trace.startLocations[static_cast<size_t>(g)].value;
    for (int32_t m = 0; m < members; ++m) {
      const float value = values[static_cast<size_t>(g) * static_cast<size_t>(members) + static_cast<size_t>(m)].value;
      // The residual as the pass stored it, a range failure giving 0.0.
      bool overflow = false;
      const float stored = roundToStored(static_cast<long double>(value) - location, overflow);
      const float r = overflow ? 0.0f : stored;
      // A residual exactly at the bound is not listed, nor is a NaN, which fails both comparisons.
      if (!(r > bound || r < -bound)) continue;
      const double difference = static_cast<double>(value) - location;
      const double residual =
          scale > 0.0 ? difference / scale : std::copysign(std::numeric_limits<double>::infinity(), difference);
      DownWeightedValue v{level, 0, 0, 0, value, residual};
      position(g, m, v);
      out.push_back(v);
    }
  }
}

}  // namespace

std::vector<DownWeightedValue> downWeightedValues(const Design& design, Workspace& ws, const RobustTrace& trace) {
  const int32_t sites = design.sites, samples = design.samples, analyses = design.analyses;
  std::vector<DownWeightedValue> out;
  clippedOfLevel(Level::geochem, ws.siteMeans(), 1, sites, trace.geochem,
                 [](int32_t, int32_t m, DownWeightedValue& v) { v.site = m + 1; }, out);
  clippedOfLevel(Level::sampling, ws.sampleMeans(), sites, samples, trace.sampling,
                 [](int32_t g, int32_t m, DownWeightedValue& v) {
                   v.site = g + 1;
                   v.sample = m + 1;
                 },
                 out);
  clippedOfLevel(Level::analysis, ws.observations(), sites * samples, analyses, trace.analysis,
                 [samples](int32_t g, int32_t m, DownWeightedValue& v) {
                   // Groups run sample by sample within each site: with 2 samples, g = 5 is site 5
                   // / 2 + 1 = 3, sample 5 % 2 + 1 = 2.
                   v.site = g / samples + 1;
                   v.sample = g % samples + 1;
                   v.analysis = m + 1;
                 },
                 out);
  return out;
}

}  // namespace nestanova::summary
