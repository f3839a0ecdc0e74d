// The vector forms of the Huber sweep, four lanes and eight, against the
// checked formulas group by group: runs of blocks whose squares climb
// through SS's binade and stop at the block that would leave it, at every
// place of a pair of blocks and in the last single block of the eight-lane
// form.
#include "anova/huber_sweep.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "base/real.h"
#include "test_support.h"

namespace nestanova {
namespace {


/// One vector form and whether this processor runs it.
struct Form {
  const char* name;
  int32_t (*sweep)(BlockRun&);
  bool available;
};

std::vector<Form> forms() {
  return {{"four lanes", sweepBlocksAvx2, sweepPathAvailable(SweepPath::avx2)},
          {"eight lanes", sweepBlocksAvx512, sweepPathAvailable(SweepPath::avx512)}};
}

/// The inputs of one run: values transposed as huber_sweep.h lays them out,
/// a location per group, the clamp and SS as units of its binade 2^E.
struct RunInput {
  int32_t blocks, members, exponent;
  std::vector<float> transposed, locations;
  float bound;
  double ssUnits;

  float value(int32_t group, int32_t member) const {
    const auto g = static_cast<size_t>(group), m = static_cast<size_t>(member);
    return transposed[(g / 4 * static_cast<size_t>(members) + m) * 4 + g % 4];
  }
  double unit() const { return std::ldexp(1.0, exponent - 23); }
};

/// What a run gave: the count swept, SS, and every output array.
struct RunOutput {
  int32_t swept;
  double ssUnits, smallest, largest;
  std::vector<float> locations, sums;
  std::vector<uint8_t> unmoved;
};

RunOutput runForm(const Form& form, const RunInput& in) {
  RunOutput out{0, 0, 0, 0, in.locations, std::vector<float>(in.locations.size(), -1.0f),
                std::vector<uint8_t>(static_cast<size_t>(in.blocks), 0xFF)};
  BlockRun run{in.transposed.data(), out.locations.data(), in.blocks, in.members,
               in.bound, in.bound == 0.0f ? 0.0 : -static_cast<double>(in.bound),
               1.0 / in.unit(), in.ssUnits, 1.0 / in.members, out.sums.data(), out.unmoved.data(),
               INFINITY, 0.0};
  out.swept = form.sweep(run);
  out.ssUnits = run.ssUnits;
  out.smallest = run.smallest;
  out.largest = run.largest;
  return out;
}

/// Checks a run's output against the checked formulas, group after group:
/// each swept group's stored sum, SS after each swept block, the block at
/// which SS would reach 2^(E+1), and each location, moved by the formula or
/// flagged and left as it was.
void expectFormulas(const RunInput& in, const RunOutput& out) {
  RecordFailures failures;
  const int32_t n = in.members;
  const Real bound{in.bound};
  const Real lowest{in.bound == 0.0f ? 0.0f : -in.bound};
  const double top = std::ldexp(1.0, in.exponent + 1);
  Real ss{static_cast<float>(in.ssUnits * in.unit())};
  int32_t stop = in.blocks;
  double smallest = INFINITY, largest = 0.0;
  for (int32_t b = 0; b < in.blocks && stop == in.blocks; ++b) {
    Real blockSS = ss;
    Real sums[4];
    for (int32_t l = 0; l < 4; ++l) {
      const int32_t g = 4 * b + l;
      const Real at{in.locations[static_cast<size_t>(g)]};
      Real sum{};
      for (int32_t m = 0; m < n; ++m) {
        const Real r{Real{in.value(g, m)} - at};
        Real e = bound.value < r.value ? bound : r;
        if (lowest.value > e.value) e = lowest;
        sum = Real{sum + e};
        blockSS = Real{blockSS + e * e};
      }
      sums[l] = sum;
    }
    if (static_cast<double>(blockSS.value) >= top) {
      stop = b;
      break;
    }
    ss = blockSS;
    for (int32_t l = 0; l < 4; ++l) {
      const size_t g = static_cast<size_t>(4 * b + l);
      ASSERT_EQ(bitsOf(out.sums[g]), bitsOf(sums[l].value)) << "group " << g << ": " << std::hexfloat << out.sums[g];
      const Real at{in.locations[g]};
      if ((out.unmoved[static_cast<size_t>(b)] >> l) & 1) {
        ASSERT_EQ(bitsOf(out.locations[g]), bitsOf(at.value)) << "unmoved group " << g;
        continue;
      }
      const Real moved{at + sums[l] / n};
      ASSERT_EQ(bitsOf(out.locations[g]), bitsOf(moved.value))
          << "group " << g << ": " << std::hexfloat << at.value << " + " << sums[l].value << " / " << n;
      const double a = std::fabs(static_cast<double>(moved.value));
      if (a != 0.0) smallest = std::min(smallest, a);
      largest = std::max(largest, a);
    }
  }
  ASSERT_EQ(out.swept, stop);
  ASSERT_EQ(out.ssUnits * in.unit(), static_cast<double>(ss.value)) << std::hexfloat << ss.value;
  // The blocks not swept keep their locations.
  for (size_t g = 4 * static_cast<size_t>(stop); g < in.locations.size(); ++g)
    ASSERT_EQ(bitsOf(out.locations[g]), bitsOf(in.locations[g])) << "group " << g << " after the stop";
  EXPECT_EQ(out.largest, largest);
  EXPECT_EQ(out.smallest, smallest);
  EXPECT_TRUE(failures.codes.empty());
}

/// A random run. Values lie on a grid of 2^-4 around their group's
/// location, now and then an outlier beyond the bound; in one run of four
/// the values and locations have full random significands instead. SS
/// starts anywhere in its binade, with E chosen so that a run of up to 40
/// blocks often reaches the next binade, and often enough that a square's
/// units are an exact half (a tie).
RunInput randomRun(std::mt19937& random, int32_t blocks) {
  const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  RunInput in;
  in.blocks = blocks;
  in.members = uniform(1, 8);
  in.exponent = uniform(12, 20);
  const bool grid = uniform(0, 3) != 0;
  const auto onGrid = [&](int lo, int hi) { return static_cast<float>(uniform(lo, hi)) / 16; };
  const auto anyFloat = [&](float scale) {
    return std::ldexp(std::uniform_real_distribution<float>(-1.0f, 1.0f)(random), uniform(-3, 3)) * scale;
  };
  const int32_t groups = 4 * blocks;
  for (int32_t g = 0; g < groups; ++g) in.locations.push_back(grid ? onGrid(-65536, 65536) : anyFloat(1000.0f));
  in.transposed.resize(static_cast<size_t>(groups) * static_cast<size_t>(in.members));
  for (int32_t b = 0; b < blocks; ++b)
    for (int32_t m = 0; m < in.members; ++m)
      for (int32_t l = 0; l < 4; ++l) {
        const float at = in.locations[static_cast<size_t>(4 * b + l)];
        float x = grid ? at + onGrid(-400, 400) : at + anyFloat(20.0f);
        if (uniform(0, 40) == 0) x = at + (uniform(0, 1) ? 1 : -1) * onGrid(1000, 20000);
        in.transposed[(static_cast<size_t>(b) * static_cast<size_t>(in.members) + static_cast<size_t>(m)) * 4 +
                      static_cast<size_t>(l)] = x;
      }
  in.bound = uniform(0, 20) == 0 ? 0.0f : onGrid(16, 400);
  in.ssUnits = 0x1p23 + std::floor(std::uniform_real_distribution<double>(0, 0x1p23)(random));
  return in;
}

// Both forms on random runs: every output against the formulas, and the
// two forms against each other (the flags of unmoved groups included,
// which the formulas alone do not pin). The runs have odd and even block
// counts, so the eight-lane form's last single block is swept by four
// lanes, and the stops fall on the first and the second block of a pair.
TEST(VectorSweep, FormsFollowTheFormulas) {
  const std::vector<Form> all = forms();
  if (!all[0].available) GTEST_SKIP() << "no AVX2 on this processor";
  std::mt19937 random(20261225);
  int stopsAt[2] = {0, 0};  // a stop on an even block, on an odd one
  int oddCompleted = 0, ties = 0, flagged = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const RunInput in = randomRun(random, 1 + trial % 40);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ": " << in.blocks << " blocks of " << in.members
                                      << ", E = " << in.exponent);
    RunOutput first{};
    for (size_t f = 0; f < all.size(); ++f) {
      if (!all[f].available) continue;
      SCOPED_TRACE(all[f].name);
      const RunOutput out = runForm(all[f], in);
      expectFormulas(in, out);
      if (::testing::Test::HasFatalFailure()) return;
      if (f == 0) {
        first = out;
        if (out.swept < in.blocks) ++stopsAt[out.swept % 2];
        if (out.swept == in.blocks && in.blocks % 2 == 1) ++oddCompleted;
        for (int32_t b = 0; b < out.swept; ++b) flagged += out.unmoved[static_cast<size_t>(b)] != 0;
        continue;
      }
      ASSERT_EQ(out.swept, first.swept);
      for (int32_t b = 0; b < out.swept; ++b)
        ASSERT_EQ(out.unmoved[static_cast<size_t>(b)], first.unmoved[static_cast<size_t>(b)]) << "block " << b;
    }
    // A tie of SS: a square whose units are an exact half, among the swept.
    for (int32_t g = 0; g < 4 * first.swept; ++g)
      for (int32_t m = 0; m < in.members; ++m) {
        const double r = std::fabs(static_cast<double>(Real{Real{in.value(g, m)} - Real{in.locations[size_t(g)]}}.value));
        const double e = std::min(r, static_cast<double>(in.bound));
        const double units = e * e / in.unit();
        ties += units - std::floor(units) == 0.5;
      }
  }
  // The cases that matter did occur.
  EXPECT_GT(stopsAt[0], 50);
  EXPECT_GT(stopsAt[1], 50);
  EXPECT_GT(oddCompleted, 50);
  EXPECT_GT(ties, 1000);
  RecordProperty("flaggedBlocks", flagged);
}

// The steps of SS in whole units of its binade, for one block: from SS = 1
// (u = 2^-23) a residual of 2^-12 adds 2^-24, half a unit, and the tie goes
// up; 3 × 2^-12 adds 4.5 units and goes to 5. A block whose steps would
// reach 2 is left to the caller, SS unchanged.
TEST(VectorSweep, StepsAreWholeUnitsOfTheBinade) {
  struct Case {
    const char* name;
    float residuals[4];
    double startUnits;
    int32_t swept;
  };
  const Case cases[] = {
      {"ties go up", {0x1p-12f, 3 * 0x1p-12f, 0x1p-11f, 0.0f}, 0x1p23, 1},
      {"below halfway goes down", {0x1.fffffp-13f, 0x1p-13f, -0x1p-12f, -0x1p-14f}, 0x1p23, 1},
      {"would reach the next binade", {0x1p-12f, 3 * 0x1p-12f, 0x1p-11f, 0.0f}, 0x1p24 - 8, 0},
  };
  for (const Form& form : forms()) {
    if (!form.available) continue;
    SCOPED_TRACE(form.name);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      RunInput in{1, 1, 0, std::vector<float>(c.residuals, c.residuals + 4), std::vector<float>(4, 0.0f), 1.0f,
                  c.startUnits};
      const RunOutput out = runForm(form, in);
      ASSERT_EQ(out.swept, c.swept);
      expectFormulas(in, out);
    }
  }
}

}  // namespace
}  // namespace nestanova
