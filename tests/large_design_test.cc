// The storage of a design beyond the capacities: medians found by selection
// instead of in a list, the vector sweep's lanes transposed within the
// values themselves, and the guard against a cycle with one snapshot. Each
// against the form used within the capacities: the same values, the same
// failures, the same pass at which an iteration ends.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "anova/anova.h"
#include "anova/huber_sweep.h"
#include "anova/median_select.h"
#include "base/failure.h"
#include "test_support.h"

namespace nestanova {
namespace {


Real listMedian(const std::vector<Real>& values) {
  std::vector<Real> work(values.size());
  return median(values.data(), static_cast<int32_t>(values.size()), work.data());
}

Real selectedMedian(const std::vector<Real>& values) {
  return medianBySelection(static_cast<int64_t>(values.size()), [&](auto&& take) {
    for (const Real v : values) take(v);
  });
}

// Lists of every kind against the median of the list: odd and even counts,
// one value, negatives and zeros (whose keys are turned around), many equal
// values, neighbours one unit apart (whose keys differ only in the last
// digit), magnitudes over many binades, and the two middle values in
// different binades.
TEST(MedianBySelection, IsTheMedianOfTheList) {
  std::mt19937 random(11);
  const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const std::vector<std::vector<float>> fixed = {
      {5}, {3, 1, 2}, {4, 1, 3, 2}, {2, 2, 1, 2}, {-1, -3}, {0, 0}, {-2, 0, 2, 0}, {1, 0x1.000002p0f},
      {0x1p-126f, 0x1.fffffep127f}, {-0x1.fffffep127f, 0, 1}, {7, 7, 7, 7, 7, 7, 7, 7},
  };
  for (const auto& list : fixed) {
    std::vector<Real> v;
    for (float f : list) v.push_back(Real{f});
    ASSERT_EQ(bitsOf(selectedMedian(v)), bitsOf(listMedian(v))) << v.size() << " values, first " << list[0];
  }
  EXPECT_EQ(bitsOf(selectedMedian({})), bitsOf(Real{}));
  for (int trial = 0; trial < 400; ++trial) {
    const int count = uniform(1, trial % 4 == 0 ? 20 : 5000);
    std::vector<Real> v;
    const int kind = trial % 4;
    for (int i = 0; i < count; ++i) {
      float x;
      if (kind == 0) x = static_cast<float>(uniform(-3, 3));                                      // many ties
      else if (kind == 1) x = std::nextafter(1.0f, 2.0f) + static_cast<float>(uniform(0, 6)) * 0x1p-23f;  // neighbours
      else if (kind == 2) x = std::ldexp(static_cast<float>(uniform(1, 1 << 20)), uniform(-140, 100));  // binades
      else x = static_cast<float>(uniform(-100000, 100000)) / 64;
      if (kind == 2 && uniform(0, 1) == 0) x = -x;
      v.push_back(Real{x});
    }
    ASSERT_EQ(bitsOf(selectedMedian(v)), bitsOf(listMedian(v))) << "trial " << trial << ", " << count << " values";
  }
}

// Values that raise as they are made: a failure for each, raised once and in
// order by the first production, the later ones quiet; the record of the
// run's failures is what the first production left.
TEST(MedianBySelection, RaisesTheFirstProductionsFailuresOnce) {
  const std::vector<Real> a = {Real{0x1.fffffep127f}, Real{1.0f}, Real{-0x1.fffffep127f}, Real{2.0f}};
  const Real centre{-0x1.fffffep127f};
  const auto produce = [&](auto&& take) {
    for (const Real x : a) take(Real{abs(x - centre)});
  };
  std::vector<RuntimeErrorCode> listCodes, selectionCodes;
  std::optional<RuntimeErrorCode> listLast;
  Real fromList, bySelection;
  {
    RecordFailures failures;
    std::vector<Real> pooled;
    produce([&](Real v) { pooled.push_back(v); });
    fromList = listMedian(pooled);
    listCodes = failures.codes;
    listLast = failureState().lastCode;
  }
  ASSERT_EQ(listCodes.size(), 1u);
  {
    RecordFailures failures;
    bySelection = medianBySelection(4, produce);
    selectionCodes = failures.codes;
    EXPECT_EQ(failureState().lastCode, listLast);
  }
  EXPECT_EQ(selectionCodes, listCodes);  // the later productions would raise it again
  EXPECT_EQ(bitsOf(bySelection), bitsOf(fromList));
}

/// One Huber iteration in one of the storage forms.
struct StorageForm {
  const char* name;
  bool secondSnapshot;  ///< the guard keeps two snapshots, not one
  int lanes;            ///< 0: a lane area of its own, 1: the values themselves, 2: none
};
const StorageForm kForms[] = {{"two snapshots, lane area", true, 0},
                       {"one snapshot, lane area", false, 0},
                       {"one snapshot, lanes in the values", false, 1},
                       {"two snapshots, lanes in the values", true, 1},
                       {"one snapshot, no lanes", false, 2}};

struct Outcome {
  int64_t clipped;
  Real scale;
  std::vector<Real> locations, values;
  HuberTrace trace;
  std::vector<RuntimeErrorCode> codes;
};

Outcome iterate(const StorageForm& form, const std::vector<Real>& values, const std::vector<Real>& starts, Real scale,
                StopRule rule, bool withTrace) {
  RecordFailures failures;
  Outcome out{0, scale, starts, values, {}, {}};
  const auto groups = static_cast<int32_t>(starts.size());
  std::vector<Real> area(values.size()), history0(starts.size()), history1(starts.size());
  Real* lanes = form.lanes == 0 ? area.data() : form.lanes == 1 ? out.values.data() : nullptr;
  const HuberGroups g{out.values.data(), groups, static_cast<int32_t>(values.size() / starts.size()), lanes};
  out.clipped = huberIterate(g, out.locations.data(), out.scale, rule, history0.data(),
                             form.secondSnapshot ? history1.data() : nullptr, withTrace ? &out.trace : nullptr);
  out.codes = failures.codes;
  return out;
}

void expectSame(const Outcome& a, const Outcome& b) {
  EXPECT_EQ(a.clipped, b.clipped);
  EXPECT_EQ(bitsOf(a.scale), bitsOf(b.scale));
  EXPECT_EQ(a.codes, b.codes);
  ASSERT_EQ(a.locations.size(), b.locations.size());
  for (size_t g = 0; g < a.locations.size(); ++g) ASSERT_EQ(bitsOf(a.locations[g]), bitsOf(b.locations[g])) << g;
  for (size_t i = 0; i < a.values.size(); ++i) ASSERT_EQ(bitsOf(a.values[i]), bitsOf(b.values[i])) << "value " << i;
  EXPECT_EQ(bitsOf(a.trace.bound), bitsOf(b.trace.bound));
  EXPECT_EQ(bitsOf(a.trace.scale), bitsOf(b.trace.scale));
  ASSERT_EQ(a.trace.startLocations.size(), b.trace.startLocations.size());
  for (size_t g = 0; g < a.trace.startLocations.size(); ++g)
    ASSERT_EQ(bitsOf(a.trace.startLocations[g]), bitsOf(b.trace.startLocations[g])) << "start " << g;
}

std::vector<Real> groupMeans(const std::vector<Real>& v, size_t n) {
  std::vector<Real> means;
  for (size_t g = 0; g < v.size() / n; ++g) {
    Real sum{};
    for (size_t i = 0; i < n; ++i) sum = sum + v[g * n + i];
    means.push_back(Real{sum / static_cast<int32_t>(n)});
  }
  return means;
}

// Every form against the first, on the iterations that cycle (one group
// stepping between two stored values, under each rule; the same group four
// times over, so that whole blocks cycle in the lanes), on one whose scale
// comes back while its locations move, and on random elements of every
// group size with ties, outliers and a partial block, with and without a
// trace. The values must come back in their order from the lanes.
TEST(HuberIterate, EveryStorageFormEndsInTheSameState) {
  struct Case {
    const char* name;
    StopRule rule;
    size_t members;
    std::vector<float> values;
    float start;
  };
  std::vector<Case> cases = {
      {"cycle, exact repeat", StopRule::exactRepeat, 3, {1, 9, 0}, 4.0f},
      {"cycle, relative change", StopRule::relativeChange, 3, {6, 1, 16}, 6.0f},
      {"cycle in every lane", StopRule::exactRepeat, 3, {1, 9, 0, 1, 9, 0, 1, 9, 0, 1, 9, 0, 1, 9, 0}, 4.0f},
      {"scale repeats, locations move", StopRule::exactRepeat, 3, {12, 16, 8, 1, 8, 1, 8, 8, 20}, 7.0f},
  };
  std::mt19937 random(17);
  for (int k = 0; k < 40; ++k) {
    Case c{"random", k % 5 == 4 ? StopRule::relativeChange : StopRule::exactRepeat,
           static_cast<size_t>(1 + k % 7), {}, 4.0f};
    const int groups = 4 + k * 7 % 61;
    for (int g = 0; g < groups; ++g) {
      const int centre = std::uniform_int_distribution<int>(-4096, 4096)(random);
      for (size_t m = 0; m < c.members; ++m) {
        int v = centre + std::uniform_int_distribution<int>(-200, 200)(random);
        if (std::uniform_int_distribution<int>(0, 40)(random) == 0) v *= 64;
        c.values.push_back(static_cast<float>(v) / 16);
      }
    }
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Real> v;
    for (float f : c.values) v.push_back(Real{f});
    const std::vector<Real> means = groupMeans(v, c.members);
    for (const bool withTrace : {false, true}) {
      SCOPED_TRACE(withTrace ? "with a trace" : "without a trace");
      const Outcome first = iterate(kForms[0], v, means, Real{c.start}, c.rule, withTrace);
      for (size_t i = 0; i < v.size(); ++i) ASSERT_EQ(bitsOf(first.values[i]), bitsOf(v[i]));
      for (const StorageForm& form : kForms) {
        SCOPED_TRACE(form.name);
        expectSame(iterate(form, v, means, Real{c.start}, c.rule, withTrace), first);
      }
    }
  }
}

}  // namespace
}  // namespace nestanova
