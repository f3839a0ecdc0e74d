// The two tools of the robust analysis: the median of a list, and Huber's
// proposal 2 for one location per group and one scale shared by all groups.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "anova/anova.h"
#include "anova/fast_store.h"
#include "anova/huber_sweep.h"
#include "anova/quiet_failures.h"
#include "base/trace.h"
#include "base/single.h"

namespace nestanova {
namespace {

/// Passes after which huberIterate gives up on a rule that never holds. An
/// honest iteration can need well over a thousand passes when about a third
/// of the values sit on the bound (the scale then closes less than 1% of its
/// distance to the fixed point per pass); the cap leaves room for that.
constexpr int32_t MaxHuberPasses = 10000;

/// The most members a group may have for its block to be transposed in
/// place for the vector sweep (larger groups are swept group after group).
constexpr size_t MaxTransposedMembers = 256;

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
// in one formula. Only those slots matter, so they are selected instead of
// the list being sorted. Equal values cannot be told apart (the lists hold
// no −0.0, every stored zero being +0.0), so any selection finds exactly
// the values a sort would leave in those slots.
//   2 2 1 2  ->  sorted 1 2 | 2 | 2  ->  (2 + 2) × 0.5 = 2
//
// A long list is narrowed by the order of its bit patterns (the key of
// median_select.h: the sign bit set for a positive value, all bits turned
// for a negative one), without a branch on the values: the keys' range is
// split into at most 2^11 buckets, the bucket holding the middle slot is
// found by counting, and only its values are kept, in the work area, for
// the next round; when the lower middle slot falls just below that bucket,
// it is the largest key below it. A bucket of one key, or a few values
// left, ends it (the few by nth_element). A list with a −0.0 or a
// not-a-number, whose order the keys would not give, is partitioned as a
// short one is.
//   keys 10 11 12 40 41 (five values), buckets of one key each: the middle
//   slot (rank 2) is in the bucket of 12, which holds one value: 12
namespace {

/// Lists shorter than this are partitioned by nth_element at once.
constexpr size_t SelectionFrom = 128;
/// A round that leaves at most this many values ends the narrowing.
constexpr size_t FewValues = 48;
constexpr int BucketBits = 11;

inline uint32_t orderKey(uint32_t bits) {
  return bits ^ (static_cast<uint32_t>(static_cast<int32_t>(bits) >> 31) | 0x8000'0000u);
}
inline Real valueOfKey(uint32_t key) {
  return Real{std::bit_cast<float>((key & 0x8000'0000u) != 0 ? key & 0x7FFF'FFFFu : ~key)};
}

/// The values of rank `rank` (ascending, from 0) and, when `wantLower`, of
/// rank − 1 (rank ≥ 1) among values[0 .. count − 1], by the narrowing above;
/// false, with nothing found, for a list with a −0.0 or a not-a-number.
bool selectByKeys(const Real* values, size_t count, Real* work, size_t rank, bool wantLower, Real& upper,
                  Real& lower) {
  const Real* list = values;
  bool lowerInList = wantLower;
  while (count > FewValues) {
    uint32_t lo = UINT32_MAX, hi = 0, odd = 0;
    for (size_t i = 0; i < count; ++i) {
      const uint32_t bits = std::bit_cast<uint32_t>(list[i].value);
      const uint32_t key = orderKey(bits);
      lo = std::min(lo, key);
      hi = std::max(hi, key);
      odd |= static_cast<uint32_t>(bits == 0x8000'0000u) | static_cast<uint32_t>((bits & 0x7FFF'FFFFu) > 0x7F80'0000u);
    }
    if (odd != 0) return false;
    if (lo == hi) {  // every value the same
      upper = list[0];
      if (lowerInList) lower = list[0];
      return true;
    }
    const int shift = std::max(0, static_cast<int>(std::bit_width(hi - lo)) - BucketBits);
    uint32_t counts[size_t{1} << BucketBits] = {};
    for (size_t i = 0; i < count; ++i) ++counts[(orderKey(std::bit_cast<uint32_t>(list[i].value)) - lo) >> shift];
    size_t below = 0;
    uint32_t bucket = 0;
    while (below + counts[bucket] <= rank) below += counts[bucket++];
    // The bucket's values into the work area (in place from the second
    // round on: each is written at or before the slot it was read from),
    // and the largest key below the bucket.
    size_t kept = 0;
    uint32_t largestBelow = 0;
    for (size_t i = 0; i < count; ++i) {
      const Real v = list[i];
      const uint32_t key = orderKey(std::bit_cast<uint32_t>(v.value));
      const uint32_t at = (key - lo) >> shift;
      work[kept] = v;
      kept += at == bucket;
      largestBelow = std::max(largestBelow, at < bucket ? key : 0u);
    }
    if (lowerInList && rank == below) {
      lower = valueOfKey(largestBelow);
      lowerInList = false;
    }
    rank -= below;
    list = work;
    count = kept;
  }
  if (list != work) std::copy(list, list + count, work);
  const auto ascending = [](Real a, Real b) { return a.value < b.value; };
  std::nth_element(work, work + rank, work + count, ascending);
  upper = work[rank];
  if (lowerInList) lower = *std::max_element(work, work + rank, ascending);
  return true;
}

}  // namespace

Real median(const Real* values, int32_t n, Real* workArea) {
  const TracedRoutine traced(place::Median);
  if (n <= 0) return Real{};
  const size_t count = extent(n);
  const size_t h = count / 2;
  const bool even = count % 2 == 0;
  Real upper, lower;
  if (count < SelectionFrom || !selectByKeys(values, count, workArea, h, even, upper, lower)) {
    // After nth_element every slot before the upper middle one holds a
    // value no greater, and the largest of them is the lower middle value.
    std::copy(values, values + count, workArea);
    const auto below = [](Real a, Real b) { return a.value < b.value; };
    std::nth_element(workArea, workArea + h, workArea + count, below);
    upper = workArea[h];
    if (even) lower = *std::max_element(workArea, workArea + h, below);
  }
  if (!even) return upper;
  return Real{(upper + lower) * Real{0.5f}};
}

// One pass sweeps the groups in order. A group's residuals depend only on
// its own location, so its new location is set as soon as its sweep ends;
// the scale, being shared, is set after the last group.
//
// The sweep is the iteration's whole cost, so it has a fast form that gives
// the same stored values. Each operation of the sweep (x − location, sum + e,
// SS + e × e) is carried in double, s being the double nearest to its exact
// value X, and stored by fastStore::roundedAway, which rounds s to binary32
// ties away from zero without any long double. That is the store of X when
// s = X or s is no binary32 midpoint. For the difference and the group sum,
// two stored values, s is X whenever s is a midpoint: s can differ from X
// only when the operands lie 29 or more binades apart, and X then lies
// within 1/32 of a binary32 unit of the larger operand, far from any
// midpoint. SS + e × e can lose bits in double, so a midpoint s there is in
// doubt. The store's other cases (the flush below 2^-126, the range failure,
// a −0.0 made +0.0) cannot arise in a pass that is clear of the ends of the
// range (clearOfTheEnds): no value or location is −0.0, infinite or not a
// number, and every nonzero operand (values, locations, the bound) is at
// least 2^-39, so that every operand and every result is a multiple of
// 2^-62 (nonzero ones at least 2^-62, no flush) and every nonzero square at
// least 2^-124; a residual is at most |x| + |location| and a group sum at
// most n of them, which stays below 2^123 with all its roundings when
// n × (|x| + |location|) < 2^120 and n < 2^24; an exact zero is +0.0 in
// double too; and SS, whose partial sums never decrease, is in range
// throughout when it is below 2^127 at the end of each group. A group with
// a doubtful SS (a midpoint, or 2^127 reached) is swept again, from its
// start, by the checked formulas, and so is every group of a pass that is
// not clear of the ends; those give the exact results and raise whatever
// they raise. The new location is Real{location + sum / n}, by
// sumOfQuotient. So every stored value and every failure is that of the
// checked formulas, in their order. The count of winsorised values, which
// only the final pass reports, is taken once the iteration ends, and only
// when a trace is asked for.
//
// Where the processor has AVX2, a pass clear of the ends sweeps four groups
// at once, one per lane (huber_sweep.h; with AVX-512 two blocks of four at
// once, block after block the same). Each lane does its group's
// difference, clamp and sum by the very double operations of sweepFast, so
// they are the stored values by the argument above. SS is the one chain
// that runs across groups, and it is carried as whole units: while SS lies
// in one binade [2^E, 2^(E+1)), E ≥ −126 (a nonzero SS is a store), the
// binary32 values there are the multiples of u = 2^(E−23), SS among them,
// so the store of SS + e², whenever SS + e² < 2^(E+1), is SS + q × u with
// q = e²/u rounded half up (ties away from zero, e² ≥ 0): q depends on e
// and E alone, not on SS. Such steps are whole numbers and add exactly in
// any order. A block of four groups whose steps keep SS below 2^(E+1) thus
// stores what the groups in turn would store: had one step's exact sum
// reached 2^(E+1), its stored sum, a multiple of u no less than
// 2^(E+1) − u/2, would have reached it too, and so would the block's total.
// No step overflows or flushes there, so no failure is passed over. A block
// that would reach 2^(E+1), and one that starts from SS = 0 (no binade), is
// swept in turn from the SS before it, as is the tail of fewer than four
// groups. The new locations follow sumOfQuotient's double path lane by lane,
// a lane that is not safe there moving by sumOfQuotient itself.
//   SS = 1 (u = 2^-23), e = 2^-12: e²/u = 1/2, q = 1, SS -> 1 + 2^-23,
//   the store of 1 + 2^-24 (a tie, away from zero)
//
// Two stopping rules can fail to hold forever when the scale and the
// locations settle into a cycle of stored values. A cycle of two passes is
// recognised exactly: the state after a pass equals the one two passes
// before (the start counting as pass 0), and since a pass depends on nothing
// else the same two states would alternate for ever. Longer cycles end at
// MaxHuberPasses. Either way the values of the last pass are kept.
namespace {

/// The winsorising of one pass: residuals are clamped to [lowest, bound],
/// lowest being −bound as stored (a bound of 0 gives +0.0).
struct Clamp {
  Real bound, lowest;
};

/// The magnitudes met in a list of stored values: the smallest nonzero one
/// (+∞ when all are zero) and the largest; `ordinary` is false when a −0.0,
/// an infinity or a not-a-number is among them.
struct Magnitudes {
  double smallest = INFINITY, largest = 0.0;
  bool ordinary = true;
};

/// The magnitudes of values[0 .. count − 1]. Their bits are compared as
/// whole numbers with the sign bit cleared, which orders magnitudes as
/// their values do (an infinity above every finite one), so that the loop
/// has no branch: a zero's bits less one wrap around to the largest whole
/// number, which leaves the smallest as it is. Only a not-a-number would be
/// ordered otherwise, and it makes the list not ordinary, where the
/// extremes are never read.
Magnitudes magnitudesOf(const Real* values, size_t count) {
  uint32_t belowSmallest = UINT32_MAX, largest = 0, odd = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t bits = std::bit_cast<uint32_t>(values[i].value);
    const uint32_t magnitude = bits & 0x7FFF'FFFFu;
    belowSmallest = std::min(belowSmallest, magnitude - 1u);
    largest = std::max(largest, magnitude);
    odd |= static_cast<uint32_t>(bits == 0x8000'0000u) | static_cast<uint32_t>(magnitude > 0x7F7F'FFFFu);
  }
  Magnitudes m;
  if (belowSmallest != UINT32_MAX) m.smallest = std::bit_cast<float>(belowSmallest + 1u);
  m.largest = std::bit_cast<float>(largest);
  m.ordinary = odd == 0;
  return m;
}

/// Whether a pass over groups of n members with these values, locations and
/// bound is clear of the ends of the range (see above).
bool clearOfTheEnds(const Magnitudes& values, const Magnitudes& locations, Real bound, int32_t n) {
  constexpr double smallest = 0x1p-39;
  return values.ordinary && locations.ordinary && values.smallest >= smallest && locations.smallest >= smallest &&
         (bound.value == 0.0f || bound.value >= smallest) && n < (1 << 24) &&
         static_cast<double>(n) * (values.largest + locations.largest) < 0x1p120;
}

/// One group's sweep by the checked formulas: returns the sum of its
/// winsorised residuals and adds their squares to `ss`.
Real sweepChecked(const Real* v, int32_t n, Real location, Clamp clamp, Real& ss) {
  Real sum{};
  for (int32_t i = 0; i < n; ++i) {
    const Real r = differenceOf(v[i], location);
    // e = max(min(r, bound), −bound), on the stored values themselves.
    Real e = clamp.bound.value < r.value ? clamp.bound : r;
    if (clamp.lowest.value > e.value) e = clamp.lowest;
    sum = sumOf(sum, e);
    ss = sumOfSquare(ss, e);
  }
  return sum;
}

/// The same sweep in double, for a pass clear of the ends. True, with the
/// results stored in `sum` and `ss`, when SS was never in doubt; false, with
/// nothing changed, otherwise.
bool sweepFast(const Real* v, int32_t n, Real location, Clamp clamp, Real& ss, Real& sum) {
  const double at = location.value;
  const double bound = clamp.bound.value;
  const double lowest = clamp.lowest.value;
  double groupSum = 0.0;
  double squares = ss.value;
  bool doubt = false;
  for (int32_t i = 0; i < n; ++i) {
    const double r = fastStore::roundedAway(static_cast<double>(v[i].value) - at);
    const double e = std::max(lowest, std::min(bound, r));  // the order of the checked clamp
    groupSum = fastStore::roundedAway(groupSum + e);
    const double s = squares + e * e;
    doubt |= fastStore::isMidpoint(s);
    squares = fastStore::roundedAway(s);
  }
  if (doubt || !(squares < 0x1p127)) return false;
  sum.value = static_cast<float>(groupSum);
  ss.value = static_cast<float>(squares);
  return true;
}

/// One pass over the groups: their locations move, SS grows, and `moved`
/// gathers the magnitudes of the new locations (each a store: finite, and
/// never −0.0).
struct Pass {
  const HuberGroups& groups;
  Real* locations;
  Clamp clamp;
  bool fast;  ///< clear of the ends of the range
  double reciprocal;
  int32_t transposedGroups;  ///< the groups of whole blocks when the values are transposed in place, else 0
  Real* scratch;             ///< n slots for a group gathered from its block (valuesOf)
  Real ss{};
  Magnitudes moved{};

  /// Group g's values in order: in place, or gathered into `scratch` (n
  /// slots) from the block they are transposed in.
  const Real* valuesOf(int32_t g, Real* scratch) const {
    const int32_t n = groups.members;
    if (g >= transposedGroups) return groups.values + extent(g) * extent(n);
    const Real* lane = groups.values + extent(g / 4) * 4 * extent(n) + extent(g % 4);
    for (int32_t m = 0; m < n; ++m) scratch[m] = lane[4 * extent(m)];
    return scratch;
  }

  /// Group g's new location from its stored sum.
  void move(int32_t g, Real sum) {
    Real& location = locations[g];
    location = sumOfQuotient(location, sum, groups.members, reciprocal);
    const double a = std::fabs(static_cast<double>(location.value));
    moved.smallest = std::min(moved.smallest, a == 0.0 ? INFINITY : a);
    moved.largest = std::max(moved.largest, a);
  }

  /// Groups [first, last) one after the other, each operation in its order.
  void sweepInTurn(int32_t first, int32_t last) {
    const int32_t n = groups.members;
    for (int32_t g = first; g < last; ++g) {
      const Real* v = valuesOf(g, scratch);
      Real sum;
      if (!fast || !sweepFast(v, n, locations[g], clamp, ss, sum)) [[unlikely]]
        sum = sweepChecked(v, n, locations[g], clamp, ss);
      move(g, sum);
    }
  }

  /// The whole blocks of four groups by the vector sweep, from the
  /// transposed values `lanes`; returns the first group left for the scalar
  /// sweep. A block is swept by the lanes only while SS lies in a binade
  /// (SS ≥ 2^-126, since SS is a store) and stays in it; a block starting
  /// from SS = 0, or one that would reach the next binade, is swept in turn.
  int32_t sweepBlocks(const float* lanes) {
    constexpr int32_t ChunkBlocks = 64;
    float sums[4 * ChunkBlocks];
    uint8_t unmoved[ChunkBlocks];
    const int32_t n = groups.members;
    const int32_t blocks = groups.groups / 4;
    static_assert(sizeof(Real) == sizeof(float), "Real is a bare float");
    auto* at = reinterpret_cast<float*>(locations);
    int32_t b = 0;
    while (b < blocks) {
      if (ss.value == 0.0f) {
        sweepInTurn(4 * b, 4 * b + 4);
        ++b;
        continue;
      }
      // u = 2^(E − 23) for SS in [2^E, 2^(E+1)); 1/u is built from its bits.
      const int exponent = Single(ss.value).biasedExponent() - Single::kExponentBias;
      const double perUnit = std::bit_cast<double>(static_cast<uint64_t>(1023 + 23 - exponent) << 52);
      BlockRun run{lanes + extent(b) * 4 * extent(n), at + 4 * b, std::min(ChunkBlocks, blocks - b), n,
                   clamp.bound.value, clamp.lowest.value, perUnit, ss.value * perUnit, reciprocal, sums, unmoved,
                   moved.smallest, moved.largest};
      const int32_t swept = nestanova::sweepBlocks(run);
      moved.smallest = run.smallest;
      moved.largest = run.largest;
      for (int32_t k = 0; k < swept; ++k) {
        if (unmoved[k] == 0) [[likely]] continue;
        for (int32_t l = 0; l < 4; ++l)
          if ((unmoved[k] >> l) & 1) move(4 * (b + k) + l, Real{sums[4 * k + l]});
      }
      ss.value = static_cast<float>(run.ssUnits / perUnit);  // below 2^24 units: exact
      b += swept;
      if (swept < run.blocks) {
        sweepInTurn(4 * b, 4 * b + 4);
        ++b;
      }
    }
    return 4 * blocks;
  }
};

/// One pass over every group: moves each location and returns the new SS.
/// `moved` enters with the magnitudes of the locations and leaves with those
/// of the new ones. `lanes` holds the values transposed for the vector sweep,
/// or is null for the scalar one; `scratch` has room for one group of values
/// transposed in place.
Real sweepAll(const HuberGroups& groups, const Magnitudes& values, Real* locations, Clamp clamp, Magnitudes& moved,
              const float* lanes, Real* scratch) {
  const int32_t n = groups.members;
  const bool inPlace = lanes != nullptr && static_cast<const void*>(lanes) == groups.values;
  Pass pass{groups, locations, clamp, clearOfTheEnds(values, moved, clamp.bound, n), 1.0 / n,
            inPlace ? groups.groups / 4 * 4 : 0, scratch};
  const int32_t first = pass.fast && lanes != nullptr ? pass.sweepBlocks(lanes) : 0;
  pass.sweepInTurn(first, groups.groups);
  moved = pass.moved;
  return pass.ss;
}

/// The whole blocks of values, each transposed within its own place (4n
/// values) from group order to lane order (huber_sweep.h), or back.
void transposeBlocks(Real* values, size_t blocks, size_t n, bool toLanes) {
  Real block[4 * MaxTransposedMembers];
  for (size_t b = 0; b < blocks; ++b) {
    Real* at = values + b * 4 * n;
    std::copy(at, at + 4 * n, block);
    for (size_t m = 0; m < n; ++m)
      for (size_t l = 0; l < 4; ++l) {
        if (toLanes) at[m * 4 + l] = block[l * n + m];
        else at[l * n + m] = block[m * 4 + l];
      }
  }
}

/// The values of one iteration transposed for the vector sweep; put back in
/// group order when it ends, on every path.
class Lanes {
 public:
  /// The values of `groups` transposed for the vector sweep into the lane
  /// area (see huber_sweep.h), or, when the lane area is the values
  /// themselves, within the values; none when the scalar sweep is to be
  /// used: the path chosen is the scalar one, there is no whole block or no
  /// area, or the groups are too large to be transposed in place.
  explicit Lanes(const HuberGroups& groups) {
    if (sweepPath() == SweepPath::scalar || groups.laneArea == nullptr || groups.groups < 4 || groups.members < 1)
      return;
    const size_t n = extent(groups.members);
    const size_t blocks = extent(groups.groups) / 4;
    if (groups.laneArea == groups.values) {
      if (n > MaxTransposedMembers) return;
      transposeBlocks(groups.laneArea, blocks, n, true);
      inPlace_ = groups.laneArea;
      blocks_ = blocks;
      n_ = n;
    } else {
      for (size_t b = 0; b < blocks; ++b)
        for (size_t m = 0; m < n; ++m)
          for (size_t l = 0; l < 4; ++l) groups.laneArea[(b * n + m) * 4 + l] = groups.values[(4 * b + l) * n + m];
    }
    lanes_ = reinterpret_cast<const float*>(groups.laneArea);
  }
  ~Lanes() { restore(); }
  Lanes(const Lanes&) = delete;
  Lanes& operator=(const Lanes&) = delete;

  const float* lanes() const { return lanes_; }
  /// Puts values transposed in place back in group order; no lanes after it.
  void restore() {
    if (inPlace_ != nullptr) transposeBlocks(inPlace_, blocks_, n_, false);
    inPlace_ = nullptr;
    lanes_ = nullptr;
  }

 private:
  const float* lanes_ = nullptr;
  Real* inPlace_ = nullptr;
  size_t blocks_ = 0, n_ = 0;
};

/// How many values the pass from these locations with this bound
/// winsorised: those whose stored residual lies beyond ±bound. The residual
/// is the one the pass stored, its range failure (already raised by the
/// pass) giving 0.0 again, silently.
int64_t clippedCount(const HuberGroups& groups, const Real* locations, Real bound) {
  int64_t clipped = 0;
  for (int32_t group = 0; group < groups.groups; ++group) {
    const Real* v = groups.values + extent(group) * extent(groups.members);
    for (int32_t i = 0; i < groups.members; ++i) {
      bool overflow;
      const float stored = roundToStored(static_cast<long double>(v[i].value) - locations[group].value, overflow);
      const float r = overflow ? 0.0f : stored;
      clipped += (r > bound.value) | (r < -bound.value);
    }
  }
  return clipped;
}

/// The order-blind fingerprint of a list of locations: two lists with
/// different fingerprints differ; two with the same one are compared value
/// by value.
uint64_t fingerprintOf(const Real* locations, int32_t groups) {
  uint64_t print = 0;
  for (size_t g = 0; g < extent(groups); ++g)
    print += (std::bit_cast<uint32_t>(locations[g].value) ^ (g * 0x9E37'79B9'7F4A'7C15u)) * 0xBF58'476D'1CE4'E5B9u;
  return print;
}

}  // namespace

// The guard against a cycle of two passes keeps, in the usual form, the
// states of the last two passes (history0 and history1). Without history1
// it keeps one checkpoint instead, a state of a known pass, and of each
// pass only the scale and the fingerprint of the locations: when both
// match those of two passes before, the checkpoint is carried forward to
// that pass by the same passes again (the iteration depends on nothing but
// its state), and the states are compared value by value. The passes done
// again raise nothing (their failures were raised the first time), so the
// stored values, the failures and the pass at which the iteration ends are
// those of the usual form. A trace's start locations of the final pass are
// the checkpoint carried forward to the pass before it.
int64_t huberIterate(const HuberGroups& groups, Real* locations, Real& scale, StopRule rule, Real* history0,
                     Real* history1, HuberTrace* trace) {
  const TracedRoutine traced(place::HuberIterate);
  const int32_t g = groups.groups;
  const int32_t n = groups.members;
  const Real c{sqrt((Wide(n) - Wide(int32_t{1})) / n) * HuberK};
  const int32_t degrees = wrapSub(n, 1);
  const Magnitudes values = magnitudesOf(groups.values, extent(g) * extent(n));
  Lanes transposed(groups);
  const float* lanes = transposed.lanes();
  // Set to zero once here, not for each run of groups swept in turn.
  Real scratch[MaxTransposedMembers];

  /// One pass from the state (`at`, `passScale`, `moved`): the locations
  /// move, and the new scale is returned; `bound` gets the pass's bound.
  const auto onePass = [&](Real* at, Real passScale, Magnitudes& moved, Real& bound) {
    bound = Real{passScale * c};
    // The lower clip −bound as it is stored: a bound of 0 gives +0.0.
    const Clamp clamp{bound, Real{bound.value == 0.0f ? 0.0f : -bound.value}};
    const Real ss = sweepAll(groups, values, at, clamp, moved, lanes, scratch);
    return Real{sqrt(ss / (HuberBeta * Wide(g) * Wide(degrees)))};
  };

  const bool checkpointed = history1 == nullptr;
  Real* history[2] = {history0, history1};
  Real historyScale[2] = {scale, Real{}};
  uint64_t historyPrint[2] = {0, 0};
  remember(locations, history0, g);
  // The checkpoint: history0 holds the state after pass `checkpoint`.
  int32_t checkpoint = 0;
  Real checkpointScale = scale;
  const auto carryCheckpointTo = [&](int32_t target) {
    const QuietFailures quiet;
    Magnitudes moved = magnitudesOf(history0, extent(g));
    Real bound;
    for (; checkpoint < target; ++checkpoint) checkpointScale = onePass(history0, checkpointScale, moved, bound);
  };
  if (checkpointed) historyPrint[0] = fingerprintOf(locations, g);

  // The count of winsorised values is the final pass's, taken once the
  // iteration ends (for a trace only), from the locations that pass started
  // with: at pass p they are the snapshot in history[(p − 1) % 2].
  Magnitudes moved = magnitudesOf(locations, extent(g));
  for (int32_t pass = 1;; ++pass) {
    const Real previous = scale;
    Real bound;
    scale = onePass(locations, scale, moved, bound);
    const auto finish = [&] {
      // The count costs a pass of its own, so it is taken only for a trace.
      if (trace == nullptr) return int64_t{0};
      const Real* start = history[(pass - 1) % 2];
      if (checkpointed) {
        carryCheckpointTo(pass - 1);
        start = history0;
      }
      transposed.restore();  // the count reads the values in group order
      *trace = {bound, scale, std::vector<Real>(start, start + extent(g))};
      return clippedCount(groups, start, bound);
    };

    if (rule == StopRule::exactRepeat) {
      if (scale.value == previous.value) return finish();
    } else {
      // The relative change is compared unrounded; a new scale of 0 is a
      // division by zero whose substitute quotient 0 ends the iteration.
      if (abs(scale - previous) / scale < Wide(ScaleTolerance)) return finish();
    }
    if (pass == MaxHuberPasses) return finish();

    const int slot = pass % 2;  // holds the state of pass − 2
    if (checkpointed) {
      const uint64_t print = fingerprintOf(locations, g);
      if (pass >= 2 && scale.value == historyScale[slot].value && print == historyPrint[slot]) {
        carryCheckpointTo(pass - 2);
        if (sameState(scale, locations, checkpointScale, history0, g)) return finish();
      }
      historyScale[slot] = scale;
      historyPrint[slot] = print;
      continue;
    }
    if (pass >= 2 && sameState(scale, locations, historyScale[slot], history[slot], g)) return finish();
    historyScale[slot] = scale;
    remember(locations, history[slot], g);
  }
}

}  // namespace nestanova
