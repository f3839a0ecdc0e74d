// The two tools of the robust analysis: the median of a list, and Huber's
// proposal 2 for one location per group and one scale shared by all groups.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "anova/anova.h"

namespace nestanova {
namespace {

/// Passes after which huberIterate gives up on a rule that never holds. An
/// honest iteration can need well over a thousand passes when about a third
/// of the values sit on the bound (the scale then closes less than 1% of its
/// distance to the fixed point per pass); the cap leaves room for that.
constexpr int32_t MaxHuberPasses = 10000;

/// A size as an index bound or stride. A size below 1 leaves its loops
/// empty, so it counts as 0 and no index or pointer is formed from it.
size_t extent(int32_t n) { return n < 1 ? 0 : static_cast<size_t>(n); }

/// True when the scale and every location are exactly the ones remembered.
bool sameState(Real scale, const Real* locations, Real rememberedScale, const Real* remembered,
               int32_t groups) {
  if (scale.value != rememberedScale.value) return false;
  for (int32_t g = 0; g < groups; ++g)
    if (locations[g].value != remembered[g].value) return false;
  return true;
}

/// Copies the locations into a snapshot.
void remember(const Real* locations, Real* snapshot, int32_t groups) {
  if (groups > 0) std::memcpy(snapshot, locations, extent(groups) * sizeof(Real));
}

}  // namespace

// The median is the one that sorting the list ascending would give: the
// middle slot, or for an even count the two middle slots summed and halved
// in one formula. Only those slots matter, so the work area is partitioned
// around the upper middle one instead of being sorted whole: after
// nth_element every slot before it holds a value no greater, and the largest
// of them is the lower middle value. Equal values cannot be told apart (the
// lists hold no −0.0, every stored zero being +0.0), so this is exactly the
// value a sort would leave in those slots.
//   2 2 1 2  ->  partitioned 1 2 | 2 | 2 ...  ->  (2 + 2) × 0.5 = 2
Real median(const Real* values, int32_t n, Real* workArea) {
  if (n <= 0) return Real{};
  const size_t count = extent(n);
  std::copy(values, values + count, workArea);
  const size_t h = count / 2;
  const auto below = [](Real a, Real b) { return a.value < b.value; };
  std::nth_element(workArea, workArea + h, workArea + count, below);
  const Real upper = workArea[h];
  if (count % 2 != 0) return upper;
  const Real lower = *std::max_element(workArea, workArea + h, below);
  return Real{(upper + lower) * Real{0.5f}};
}

// One pass sweeps the groups in order. A group's residuals depend only on
// its own location, so its new location is set as soon as its sweep ends;
// the scale, being shared, is set after the last group.
//
// Two stopping rules can fail to hold forever when the scale and the
// locations settle into a cycle of stored values. A cycle of two passes is
// recognised exactly: the state after a pass equals the one two passes
// before (the start counting as pass 0), and since a pass depends on nothing
// else the same two states would alternate for ever. Longer cycles end at
// MaxHuberPasses. Either way the values of the last pass are kept.
int64_t huberIterate(const HuberGroups& groups, Real* locations, Real& scale, StopRule rule, Real* history0,
                     Real* history1) {
  const int32_t g = groups.groups;
  const int32_t n = groups.members;
  const Real c{sqrt((Wide(n) - Wide(int32_t{1})) / n) * HuberK};
  const int32_t degrees = wrapSub(n, 1);

  Real* history[2] = {history0, history1};
  Real historyScale[2] = {scale, Real{}};
  remember(locations, history0, g);

  int64_t clipped = 0;
  for (int32_t pass = 1;; ++pass) {
    const Real previous = scale;
    const Real bound{scale * c};
    // The lower clip −bound as it is stored: a bound of 0 gives +0.0.
    const Real lowest{bound.value == 0.0f ? 0.0f : -bound.value};
    Real ss{};
    clipped = 0;
    for (int32_t group = 0; group < g; ++group) {
      const Real* v = groups.values + extent(group) * extent(n);
      Real& location = locations[group];
      Real sum{};
      for (int32_t i = 0; i < n; ++i) {
        const Real r = differenceOf(v[i], location);
        clipped += (r.value > bound.value) | (r.value < -bound.value);
        // e = max(min(r, bound), −bound), on the stored values themselves.
        Real e = bound.value < r.value ? bound : r;
        if (lowest.value > e.value) e = lowest;
        sum = sumOf(sum, e);
        ss = sumOfSquare(ss, e);
      }
      location = location + sum / n;
    }
    scale = sqrt(ss / (HuberBeta * Wide(g) * Wide(degrees)));

    if (rule == StopRule::exactRepeat) {
      if (scale.value == previous.value) return clipped;
    } else {
      // The relative change is compared unrounded; a new scale of 0 is a
      // division by zero whose substitute quotient 0 ends the iteration.
      if (abs(scale - previous) / scale < Wide(ScaleTolerance)) return clipped;
    }
    if (pass == MaxHuberPasses) return clipped;

    const int slot = pass % 2;  // holds the state of pass − 2
    if (pass >= 2 && sameState(scale, locations, historyScale[slot], history[slot], g)) return clipped;
    historyScale[slot] = scale;
    remember(locations, history[slot], g);
  }
}

}  // namespace nestanova
