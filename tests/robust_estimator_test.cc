// The median and Huber's proposal 2: the median against a straight-insertion
// reference, the iteration's degenerate starts, its fixed point against the
// closed form, and the guard against a cycle of stored values.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "anova/anova.h"
#include "anova/huber_sweep.h"
#include "base/failure.h"
#include "test_support.h"

namespace nestanova {
namespace {


std::vector<Real> reals(const std::vector<float>& values) {
  std::vector<Real> out;
  for (float v : values) out.push_back(Real{v});
  return out;
}

/// The median by its definition: a straight insertion sort, each value
/// put in front of the first slot holding a value at least as great, then
/// the middle slot or the middle pair summed and halved in one formula.
Real straightInsertionMedian(const std::vector<Real>& values) {
  std::vector<Real> slots;
  for (Real t : values) {
    size_t j = 0;
    while (j < slots.size() && slots[j].value < t.value) ++j;
    slots.insert(slots.begin() + static_cast<std::ptrdiff_t>(j), t);
  }
  const size_t h = slots.size() / 2;
  if (2 * h != slots.size()) return slots[h];
  return Real{(slots[h] + slots[h - 1]) * Real{0.5f}};
}

TEST(Median, Cases) {
  struct Case {
    const char* name;
    std::vector<float> values;
    float expected;
  };
  const Case cases[] = {
      {"single value", {5}, 5},
      {"odd count", {3, 1, 2}, 2},
      {"even count", {4, 1, 3, 2}, 2.5f},
      {"ties", {2, 2, 1, 2}, 2},
      {"negative pair", {-1, -3}, -2},
      // (1 + (1 + 2^-23)) × 0.5 = 1 + 2^-24, halfway: away from zero gives
      // 1 + 2^-23 (the hardware's float sum would round to 2 and give 1).
      {"middle pair halved ties away", {0x1.000002p0f, 1}, 0x1.000002p0f},
  };
  for (const auto& c : cases) {
    RecordFailures failures;
    const std::vector<Real> values = reals(c.values);
    const std::vector<Real> before = values;
    std::vector<Real> work(values.size());
    const Real m = median(values.data(), static_cast<int32_t>(values.size()), work.data());
    EXPECT_EQ(bitsOf(m), std::bit_cast<uint32_t>(c.expected))
        << c.name << ": got " << std::hexfloat << m.value << " want " << c.expected;
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(bitsOf(values[i]), bitsOf(before[i])) << c.name;
    EXPECT_TRUE(failures.codes.empty()) << c.name;
  }
}

TEST(Median, EmptyListReadsNothing) {
  EXPECT_EQ(median(nullptr, 0, nullptr).value, 0.0f);
  EXPECT_EQ(median(nullptr, -3, nullptr).value, 0.0f);
}

// Seeded lists with many ties (a few whole values) and with distinct
// values, sizes 1 to 200 and the full 6000; the work area has one slot more
// than the list, which must stay untouched.
TEST(Median, MatchesStraightInsertion) {
  std::mt19937 rng(20240601);
  std::vector<int32_t> sizes;
  for (int32_t n = 1; n <= 200; ++n) sizes.push_back(n);
  sizes.push_back(MaxPooledValues);
  for (int32_t n : sizes) {
    for (int kind = 0; kind < 3; ++kind) {
      std::vector<Real> values(static_cast<size_t>(n));
      for (Real& v : values) {
        if (kind == 0) v = Real{static_cast<float>(static_cast<int>(rng() % 5) - 2)};
        else if (kind == 1) v = Real{static_cast<float>(rng() % 1000) * 0.25f};
        else v = Real{std::ldexp(static_cast<float>(rng() % (1u << 24)), static_cast<int>(rng() % 40) - 30)};
      }
      const std::vector<Real> before = values;
      std::vector<Real> work(values.size() + 1, Real{-12345.0f});
      const Real got = median(values.data(), n, work.data());
      const Real want = straightInsertionMedian(values);
      ASSERT_EQ(bitsOf(got), bitsOf(want))
          << "n " << n << " kind " << kind << ": got " << std::hexfloat << got.value << " want " << want.value;
      ASSERT_EQ(work.back().value, -12345.0f) << "n " << n;
      for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(bitsOf(values[i]), bitsOf(before[i]));
    }
  }
}

/// The median of a list without −0.0 or not-a-number by a whole sort.
Real sortedMedian(std::vector<Real> values) {
  std::sort(values.begin(), values.end(), [](Real a, Real b) { return a.value < b.value; });
  const size_t h = values.size() / 2;
  if (values.size() % 2 != 0) return values[h];
  return Real{(values[h] + values[h - 1]) * Real{0.5f}};
}

// Long lists are narrowed by their bit patterns: every kind of list that
// shapes the narrowing (both signs, whole binades apart, a dense cluster
// that needs a second and third round, ties and a list of one value, the
// ends of the range and infinities), at sizes about where the narrowing
// starts and at the pooled list's, odd and even, against a whole sort.
TEST(Median, LongListsMatchASort) {
  std::mt19937 rng(20261225);
  const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  const auto anyFloat = [&] {
    const float v = std::ldexp(static_cast<float>(uniform(1.0, 2.0)), static_cast<int>(rng() % 120) - 60);
    return rng() % 2 != 0 ? -v : v;
  };
  struct Kind {
    const char* name;
    std::function<float()> value;
  };
  const Kind kinds[] = {
      {"any sign and binade", anyFloat},
      {"deviations of one scale", [&] { return static_cast<float>(std::fabs(uniform(-3.0, 3.0) * uniform(0.5, 1.5))); }},
      {"few whole values", [&] { return static_cast<float>(static_cast<int>(rng() % 5) - 2); }},
      {"one value", [] { return 7.25f; }},
      // Within 64 units of 1 but for a few values far off: the first round's
      // buckets are wide, so the middle needs more rounds.
      {"a cluster and far outliers",
       [&] {
         if (rng() % 50 == 0) return rng() % 2 != 0 ? 0x1p100f : -0x1p-100f;
         return std::bit_cast<float>(std::bit_cast<uint32_t>(1.0f) + static_cast<uint32_t>(rng() % 64));
       }},
      {"ends of the range",
       [&] {
         const float ends[] = {0.0f, FLT_MIN, -FLT_MIN, FLT_MAX, -FLT_MAX, INFINITY, -INFINITY, 1.0f};
         return rng() % 3 == 0 ? ends[rng() % 8] : anyFloat();
       }},
  };
  for (const Kind& kind : kinds) {
    for (int32_t n : {127, 128, 129, 130, 1001, 4096, MaxPooledValues - 1, MaxPooledValues}) {
      std::vector<Real> values(static_cast<size_t>(n));
      for (Real& v : values) v = Real{kind.value()};
      const std::vector<Real> before = values;
      std::vector<Real> work(values.size() + 1, Real{-12345.0f});
      RecordFailures failures;
      const Real got = median(values.data(), n, work.data());
      const Real want = sortedMedian(values);
      ASSERT_EQ(bitsOf(got), bitsOf(want)) << kind.name << ", n " << n << ": got " << std::hexfloat << got.value
                                           << " want " << want.value;
      ASSERT_EQ(work.back().value, -12345.0f) << kind.name << ", n " << n;
      for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(bitsOf(values[i]), bitsOf(before[i]));
      EXPECT_TRUE(failures.codes.empty()) << kind.name << ", n " << n;
    }
  }
}

// The two middle slots of an even list found apart: the lower one alone
// far below the bucket of the upper one, the lower one the only value of
// its bucket, and both in one bucket of equal values.
TEST(Median, MiddlePairsApart) {
  struct Case {
    const char* name;
    std::vector<float> values;
  };
  std::vector<float> farBelow(99, -1e20f), alone, together(100, 3.0f);
  farBelow.push_back(-5.0f);
  for (int i = 0; i < 100; ++i) farBelow.push_back(1000.0f + static_cast<float>(i));
  for (int i = 0; i < 150; ++i) alone.push_back(static_cast<float>(i < 75 ? i : 1000 + i));
  for (int i = 0; i < 100; ++i) together.push_back(i % 2 != 0 ? 1.0f : 9.0f);
  const Case cases[] = {{"lower far below", farBelow}, {"lower alone", alone}, {"both in one bucket", together}};
  for (const Case& c : cases) {
    const std::vector<Real> values = reals(c.values);
    std::vector<Real> work(values.size());
    const Real got = median(values.data(), static_cast<int32_t>(values.size()), work.data());
    EXPECT_EQ(bitsOf(got), bitsOf(sortedMedian(values))) << c.name << ": got " << std::hexfloat << got.value;
  }
}

// A long list holding −0.0 or a not-a-number, whose order the bit patterns
// would not give, is partitioned as a short one is: the value the
// partition leaves in the middle slot.
TEST(Median, LongListsWithoutAnOrderOfBits) {
  for (const float odd : {-0.0f, NAN}) {
    std::vector<Real> values;
    for (int i = 0; i < 201; ++i) values.push_back(Real{i % 3 == 0 ? odd : (i % 2 != 0 ? 0.0f : -0.0f)});
    std::vector<Real> work(values.size()), partitioned = values;
    const auto below = [](Real a, Real b) { return a.value < b.value; };
    std::nth_element(partitioned.begin(), partitioned.begin() + 100, partitioned.end(), below);
    const Real got = median(values.data(), static_cast<int32_t>(values.size()), work.data());
    EXPECT_EQ(bitsOf(got), bitsOf(partitioned[100])) << odd;
  }
}

/// One Huber iteration on a few groups, with its history snapshots.
struct Iteration {
  std::vector<Real> values, locations, history0, history1, lanes;
  int32_t members;
  Iteration(const std::vector<float>& v, const std::vector<float>& starts)
      : values(reals(v)), locations(reals(starts)), history0(starts.size()), history1(starts.size()),
        lanes(v.size()), members(static_cast<int32_t>(v.size() / starts.size())) {}
  int64_t run(Real& scale, StopRule rule) {
    const HuberGroups groups{values.data(), static_cast<int32_t>(locations.size()), members, lanes.data()};
    HuberTrace trace;  // asks for the clipped count
    return huberIterate(groups, locations.data(), scale, rule, history0.data(), history1.data(), &trace);
  }
};

// Values at their locations: the first pass gives SS = 0 and scale 0. Under
// exactRepeat the second pass repeats it; under relativeChange the first
// test divides by the zero scale, and going on stops the iteration.
TEST(HuberIterate, ValuesAtTheirLocations) {
  for (StopRule rule : {StopRule::exactRepeat, StopRule::relativeChange}) {
    RecordFailures failures;
    Iteration it({4, 4, 4, 9, 9, 9}, {4, 9});
    Real scale{2.0f};
    EXPECT_EQ(it.run(scale, rule), 0);
    EXPECT_EQ(scale.value, 0.0f);
    EXPECT_EQ(it.locations[0].value, 4.0f);
    EXPECT_EQ(it.locations[1].value, 9.0f);
    const size_t expectedFailures = rule == StopRule::exactRepeat ? 0 : 1;
    ASSERT_EQ(failures.codes.size(), expectedFailures);
    if (expectedFailures == 1) {
      EXPECT_EQ(failures.codes[0], (failure::DivisionByZero));
    }
  }
}

// A start scale of 0 is a bound of 0: every residual that is not 0 is
// clipped to 0, nothing moves, and the repeated scale 0 stops at once.
TEST(HuberIterate, StartScaleZero) {
  RecordFailures failures;
  Iteration it({1, 2, 6, 3, 3, 3}, {3, 3});
  Real scale{};
  EXPECT_EQ(it.run(scale, StopRule::exactRepeat), 3);
  EXPECT_EQ(scale.value, 0.0f);
  EXPECT_EQ(it.locations[0].value, 3.0f);
  EXPECT_EQ(it.locations[1].value, 3.0f);
  EXPECT_TRUE(failures.codes.empty());
}

// One group of five: nothing is clipped (c = 1.5 × √0.8), so the scale is
// √(10 / (0.7785 × 4)) = 1.79201107..., the divisor being 0.7785 × (n − 1).
TEST(HuberIterate, OneGroupScaleDivisor) {
  for (StopRule rule : {StopRule::exactRepeat, StopRule::relativeChange}) {
    RecordFailures failures;
    Iteration it({-2, -1, 0, 1, 2}, {0});
    Real scale{2.0f};
    EXPECT_EQ(it.run(scale, rule), 0);
    EXPECT_EQ(bitsOf(scale), std::bit_cast<uint32_t>(0x1.cac13cp+0f)) << std::hexfloat << scale.value;
    EXPECT_EQ(it.locations[0].value, 0.0f);
    EXPECT_TRUE(failures.codes.empty());
  }
}

// Groups of one: c = 0 and the scale's divisor is 0, a division by zero in
// every pass that leaves the scale at 0.
TEST(HuberIterate, GroupsOfOne) {
  struct Case {
    StopRule rule;
    float start;
    size_t failures;
  };
  const Case cases[] = {
      {StopRule::exactRepeat, 2.0f, 2},     // 2 -> 0, then 0 repeats
      {StopRule::exactRepeat, 0.0f, 1},     // 0 repeats at once
      {StopRule::relativeChange, 2.0f, 2},  // the divisor, then |0 − 2| / 0
  };
  for (const auto& c : cases) {
    RecordFailures failures;
    Iteration it({1, 5, 9}, {1, 5, 9});
    Real scale{c.start};
    it.run(scale, c.rule);
    EXPECT_EQ(scale.value, 0.0f);
    EXPECT_EQ(failures.codes, std::vector<RuntimeErrorCode>(c.failures, failure::DivisionByZero))
        << "start " << c.start;
    EXPECT_EQ(it.locations[2].value, 9.0f);
  }
}

// Groups of two (c = 1.5 × √0.5 = 1.0607): 44 of 128 groups are ±1000 and
// always clipped, 84 are ±1 and never are, so the locations stay 0 and the
// fixed point is the closed form
//   s² (0.7785 × 128 − 2 × 44 × c²) = 2 × 84,   s = 16.1015...
// The scale's error shrinks by only 0.65% a pass, so from a start of 1 the
// iteration honestly needs about 1300 passes; it must run to its end: the
// result is a stopping point (a new run from it stops with the same scale)
// and it lies within the few hundred ulps where the stored scale can stop
// moving. A wrong factor c would move the fixed point by 150 times its own
// relative error, or remove it.
TEST(HuberIterate, SlowConvergenceRunsToTheEnd) {
  const int32_t groups = 128, clippedGroups = 44;
  std::vector<float> values;
  for (int32_t g = 0; g < groups; ++g) {
    const float d = g < clippedGroups ? 1000.0f : 1.0f;
    values.push_back(-d);
    values.push_back(d);
  }
  for (StopRule rule : {StopRule::exactRepeat, StopRule::relativeChange}) {
    RecordFailures failures;
    Iteration it(values, std::vector<float>(groups, 0.0f));
    Real scale{1.0f};
    EXPECT_EQ(it.run(scale, rule), 2 * clippedGroups);
    const long double c2 = 2.25L * 0.5L;
    const long double beta = static_cast<long double>(0.7785f);
    const long double exact =
        std::sqrt(2.0L * (groups - clippedGroups) / (beta * groups - 2.0L * clippedGroups * c2));
    EXPECT_NEAR(static_cast<double>(scale.value / exact), 1.0, 2e-4) << std::hexfloat << scale.value;
    for (Real l : it.locations) ASSERT_EQ(l.value, 0.0f);

    const Real reached = scale;
    it.run(scale, StopRule::exactRepeat);
    EXPECT_EQ(bitsOf(scale), bitsOf(reached)) << std::hexfloat << scale.value << " " << reached.value;
    EXPECT_TRUE(failures.codes.empty());
  }
}

/// A state of the iteration: the scale and the group locations.
struct State {
  Real scale;
  std::vector<Real> locations;
  bool operator==(const State& o) const {
    if (o.scale.value != scale.value) return false;
    for (size_t g = 0; g < locations.size(); ++g)
      if (o.locations[g].value != locations[g].value) return false;
    return true;
  }
};

/// One pass of the iteration, written out step by step: all residuals from
/// the state the pass starts with, then the new scale and locations.
State referencePass(const std::vector<Real>& v, int32_t n, const State& in) {
  const int32_t groups = static_cast<int32_t>(in.locations.size());
  const Real c{sqrt((Wide(n) - Wide(int32_t{1})) / n) * HuberK};
  const Real b{in.scale * c};
  Real ss{};
  std::vector<Real> sums(in.locations.size());
  for (size_t g = 0; g < in.locations.size(); ++g) {
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
      const Real r{v[g * static_cast<size_t>(n) + i] - in.locations[g]};
      const Real e = r.value > b.value ? b : r.value < -b.value ? Real{-Wide(b)} : r;
      sums[g] = sums[g] + e;
      ss = ss + e * e;
    }
  }
  State out{Real{sqrt(ss / (HuberBeta * Wide(groups) * Wide(n - 1)))}, in.locations};
  for (size_t g = 0; g < out.locations.size(); ++g) out.locations[g] = in.locations[g] + sums[g] / n;
  return out;
}

/// The passes of a reference iteration from `start` until the rule holds or
/// the whole state repeats the one of two passes before (at most 1000).
struct Reference {
  std::vector<State> states;
  bool ruleHeld = false, cycled = false;
};
Reference referenceIteration(const std::vector<Real>& v, int32_t n, const State& start, StopRule rule) {
  Reference r{{start}};
  while (!r.ruleHeld && !r.cycled && r.states.size() < 1000) {
    const State next = referencePass(v, n, r.states.back());
    const long double now = next.scale.value, before = r.states.back().scale.value;
    r.ruleHeld = rule == StopRule::exactRepeat ? now == before : std::fabs(now - before) / now < ScaleTolerance.value;
    r.states.push_back(next);
    if (r.states.size() >= 3) r.cycled = !r.ruleHeld && next == r.states[r.states.size() - 3];
  }
  return r;
}

// Three fixtures found by searching small whole-number groups, each run
// against the reference passes from the group means:
//  - one group whose location steps between two neighbouring stored values
//    while the scale jumps between two others, so that neither rule can
//    ever hold: the iteration must see the cycle and return the state of the
//    pass that closed it (once under each rule);
//  - three groups whose scale comes back to the value of two passes before
//    while the locations are still moving: no cycle, and the iteration must
//    go on until the rule really holds.
TEST(HuberIterate, FollowsTheReferencePasses) {
  struct Case {
    const char* name;
    StopRule rule;
    int32_t members;
    std::vector<float> values;
    float start;
    bool cycles;
  };
  const Case cases[] = {
      {"cycle, exact repeat", StopRule::exactRepeat, 3, {1, 9, 0}, 4.0f, true},
      {"cycle, relative change", StopRule::relativeChange, 3, {6, 1, 16}, 6.0f, true},
      {"scale repeats, locations move", StopRule::exactRepeat, 3, {12, 16, 8, 1, 8, 1, 8, 8, 20}, 7.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordFailures failures;
    const std::vector<Real> v = reals(c.values);
    std::vector<float> means;
    const size_t n = static_cast<size_t>(c.members);
    for (size_t g = 0; g < v.size() / n; ++g) {
      Real sum{};
      for (size_t i = 0; i < n; ++i) sum = sum + v[g * n + i];
      means.push_back(Real{sum / c.members}.value);
    }

    const Reference reference = referenceIteration(v, c.members, {Real{c.start}, reals(means)}, c.rule);
    const std::vector<State>& states = reference.states;
    const bool ruleHeld = reference.ruleHeld, cycled = reference.cycled;
    bool scaleCameBack = false;
    for (size_t p = 2; p < states.size(); ++p)
      scaleCameBack |= states[p].scale.value == states[p - 2].scale.value && !(states[p] == states[p - 2]);
    ASSERT_TRUE(ruleHeld || cycled);
    EXPECT_EQ(cycled, c.cycles);
    if (!c.cycles) {
      EXPECT_TRUE(scaleCameBack);
    }

    Iteration it(c.values, means);
    Real scale{c.start};
    it.run(scale, c.rule);
    EXPECT_EQ(bitsOf(scale), bitsOf(states.back().scale)) << std::hexfloat << scale.value;
    for (size_t g = 0; g < means.size(); ++g)
      EXPECT_EQ(bitsOf(it.locations[g]), bitsOf(states.back().locations[g]))
          << std::hexfloat << it.locations[g].value;
    EXPECT_TRUE(failures.codes.empty());
  }
}

/// Whether x lies exactly halfway between two neighbouring binary32 values.
bool isBinary32Midpoint(long double x) {
  int exponent;
  const long double m = std::ldexp(std::frexp(std::fabs(x), &exponent), 25);
  return m == std::floor(m) && std::fmod(m, 2.0L) == 1.0L;
}

/// How many of the squared residuals that the passes of `r` added to SS
/// made an exact sum halfway between two stored values: the ties of SS.
int64_t tiesOfSS(const std::vector<Real>& v, int32_t n, const Reference& r) {
  int64_t ties = 0;
  const Real c{sqrt((Wide(n) - Wide(int32_t{1})) / n) * HuberK};
  for (size_t p = 0; p + 1 < r.states.size(); ++p) {
    const State& in = r.states[p];
    const Real b{in.scale * c};
    Real ss{};
    for (size_t i = 0; i < v.size(); ++i) {
      const Real res{v[i] - in.locations[i / static_cast<size_t>(n)]};
      const Real e = res.value > b.value ? b : res.value < -b.value ? Real{-Wide(b)} : res;
      ties += isBinary32Midpoint((Wide(ss) + Wide(e) * e).value());
      ss = ss + e * e;
    }
  }
  return ties;
}

/// Selects a sweep path while it lives.
class SweepPathScope {
 public:
  explicit SweepPathScope(SweepPath path) : previous_(selectSweepPath(path)) {}
  ~SweepPathScope() { selectSweepPath(previous_); }
  SweepPathScope(const SweepPathScope&) = delete;
  SweepPathScope& operator=(const SweepPathScope&) = delete;

 private:
  SweepPath previous_;
};

// Every sweep against the exact formulas, on random elements whose values
// lie on a grid of 2^-4: once SS has grown past 2^16 its stored values are
// 2^-7 apart, so a squared residual (a multiple of 2^-8) often makes an
// exact tie, and within every pass SS climbs through many binades. Group
// sizes 2 to 8 include powers of two, whose location updates often sit on
// midpoints; group counts leave a partial block of four; a few outliers are
// clipped. Each path must end in the reference's state bit for bit.
TEST(HuberSweep, EveryPathFollowsTheExactFormulas) {
  struct Shape {
    int32_t groups, members;
    StopRule rule;
  };
  const Shape shapes[] = {{403, 2, StopRule::exactRepeat},
                          {250, 4, StopRule::exactRepeat},
                          {161, 5, StopRule::exactRepeat},
                          {64, 8, StopRule::relativeChange},
                          {99, 3, StopRule::exactRepeat}};
  std::mt19937 random(20261222);
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(::testing::Message() << shape.groups << " groups of " << shape.members);
    std::vector<float> values, means;
    for (int32_t g = 0; g < shape.groups; ++g) {
      const int centre = std::uniform_int_distribution<int>(-4096, 4096)(random);
      Real sum{};
      for (int32_t m = 0; m < shape.members; ++m) {
        int k = centre + std::uniform_int_distribution<int>(-200, 200)(random);
        if (std::uniform_int_distribution<int>(0, 60)(random) == 0) k *= 64;  // an outlier
        values.push_back(static_cast<float>(k) / 16);
        sum = sum + Real{values.back()};
      }
      means.push_back(Real{sum / shape.members}.value);
    }
    const std::vector<Real> v = reals(values);
    const Reference reference = referenceIteration(v, shape.members, {Real{4.0f}, reals(means)}, shape.rule);
    ASSERT_TRUE(reference.ruleHeld || reference.cycled);
    EXPECT_GT(tiesOfSS(v, shape.members, reference), 0);

    for (SweepPath path : {SweepPath::scalar, SweepPath::avx2, SweepPath::avx512}) {
      if (!sweepPathAvailable(path)) continue;  // the processor lacks it
      SCOPED_TRACE(path == SweepPath::scalar ? "scalar" : path == SweepPath::avx2 ? "avx2" : "avx512");
      const SweepPathScope scope(path);
      ASSERT_EQ(sweepPath(), path);
      RecordFailures failures;
      Iteration it(values, means);
      Real scale{4.0f};
      it.run(scale, shape.rule);
      EXPECT_EQ(bitsOf(scale), bitsOf(reference.states.back().scale)) << std::hexfloat << scale.value;
      for (size_t g = 0; g < means.size(); ++g)
        ASSERT_EQ(bitsOf(it.locations[g]), bitsOf(reference.states.back().locations[g]))
            << g << ": " << std::hexfloat << it.locations[g].value;
      EXPECT_TRUE(failures.codes.empty());
    }
  }
}

// The same at the ends of the range, where a pass must not take the double
// forms (one group of values just above 2^-126, whose residuals are
// flushed; a value −0.0) or where they meet failures (squares whose sum
// overflows, raised pass after pass): every path against the reference
// passes, failures included.
TEST(HuberSweep, EveryPathFollowsTheFormulasAtTheEnds) {
  struct End {
    const char* name;
    float scale;  // applied to whole values k / 16
    bool negativeZero, tinyGroup;
  };
  const End ends[] = {{"a group just above 2^-126", 1.0f, false, true},
                      {"a value -0.0", 1.0f, true, false},
                      {"squares beyond the range", 0x1p62f, false, false},
                      {"sums beyond the range", 0x1p119f, false, false}};
  std::mt19937 random(20261225);
  for (const End& end : ends) {
    SCOPED_TRACE(end.name);
    const int32_t groups = 41, members = 4;
    std::vector<float> values, means;
    for (int32_t g = 0; g < groups; ++g) {
      const int centre = std::uniform_int_distribution<int>(-64, 64)(random);
      Real sum{};
      for (int32_t m = 0; m < members; ++m) {
        int k = centre + std::uniform_int_distribution<int>(-40, 40)(random);
        if (std::uniform_int_distribution<int>(0, 20)(random) == 0) k *= 16;
        float x = static_cast<float>(k) / 16 * end.scale;
        if (end.negativeZero && (g + m) % 9 == 0) x = -0.0f;
        if (end.tinyGroup && g == 7) x = std::ldexp(1.0625f, -126);
        values.push_back(x);
        sum = sum + Real{values.back()};
      }
      // The tiny group starts at 2^-126, 2^-130 below its values: each
      // residual is flushed, and the group stays where it is.
      means.push_back(end.tinyGroup && g == 7 ? std::ldexp(1.0f, -126) : Real{sum / members}.value);
    }
    const std::vector<Real> v = reals(values);
    const Real start{4.0f * end.scale};
    std::vector<RuntimeErrorCode> referenceCodes;
    Reference reference;
    {
      RecordFailures failures;
      reference = referenceIteration(v, members, {start, reals(means)}, StopRule::exactRepeat);
      referenceCodes = failures.codes;
    }
    ASSERT_TRUE(reference.ruleHeld || reference.cycled);
    for (SweepPath path : {SweepPath::scalar, SweepPath::avx2, SweepPath::avx512}) {
      if (!sweepPathAvailable(path)) continue;
      SCOPED_TRACE(path == SweepPath::scalar ? "scalar" : path == SweepPath::avx2 ? "avx2" : "avx512");
      const SweepPathScope scope(path);
      RecordFailures failures;
      Iteration it(values, means);
      Real scale = start;
      const HuberGroups g{it.values.data(), groups, members, it.lanes.data()};
      huberIterate(g, it.locations.data(), scale, StopRule::exactRepeat, it.history0.data(), it.history1.data(),
                   nullptr);
      EXPECT_EQ(bitsOf(scale), bitsOf(reference.states.back().scale)) << std::hexfloat << scale.value;
      for (size_t k = 0; k < means.size(); ++k)
        ASSERT_EQ(bitsOf(it.locations[k]), bitsOf(reference.states.back().locations[k])) << k;
      EXPECT_EQ(failures.codes, referenceCodes);
    }
  }
}

}  // namespace
}  // namespace nestanova
