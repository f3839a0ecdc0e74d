// The random stream of a bootstrap resample: SplitMix64's own outputs, a
// stream that depends on its key alone, and draws below n equally likely.
#include "summary/figures/resample_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace nestanova::summary {
namespace {

// The first outputs of splitmix64.c seeded with 0 are the mixes of γ, 2γ, ...
TEST(ResampleStream, SplitMixOutputs) {
  EXPECT_EQ(ResampleStream::mix(0x9e3779b97f4a7c15u), 0xe220a8397b1dcdafu);
  EXPECT_EQ(ResampleStream::mix(0x9e3779b97f4a7c15u * 2), 0x6e789e6aa1b965f4u);
  EXPECT_EQ(ResampleStream::mix(0x9e3779b97f4a7c15u * 3), 0x06c45d188009454fu);
}

TEST(ResampleStream, DependsOnItsKeyAlone) {
  ResampleStream a(2026, 3, 17), b(2026, 3, 17);
  std::vector<uint64_t> first;
  for (int i = 0; i < 8; ++i) first.push_back(a.next());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(b.next(), first[static_cast<size_t>(i)]);
  // Neighbouring resamples, elements and seeds start elsewhere.
  for (ResampleStream other : {ResampleStream(2026, 3, 18), ResampleStream(2026, 4, 17), ResampleStream(2027, 3, 17)})
    EXPECT_NE(other.next(), first[0]);
}

// Chi-square test of 60 000 draws for a few n, seeded (the 0.999 quantile
// of chi-square with n − 1 degrees of freedom as the bound), and the ends.
TEST(ResampleStream, DrawsBelowAreEquallyLikely) {
  ResampleStream s(1, 2, 3);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(s.below(1), 0u);
  struct Case {
    uint32_t n;
    double bound;  // chi-square quantile 0.999, n − 1 degrees of freedom
  };
  for (const Case c : {Case{2, 10.83}, Case{3, 13.82}, Case{8, 24.32}, Case{20, 43.82}}) {
    std::vector<int> counts(c.n);
    const int draws = 60000;
    for (int i = 0; i < draws; ++i) {
      const uint32_t d = s.below(c.n);
      ASSERT_LT(d, c.n);
      ++counts[d];
    }
    const double expected = static_cast<double>(draws) / c.n;
    double chi = 0;
    for (const int k : counts) chi += (k - expected) * (k - expected) / expected;
    EXPECT_LT(chi, c.bound) << "n " << c.n;
  }
  uint32_t largest = 0;
  for (int i = 0; i < 1000; ++i) largest = std::max(largest, s.below(0xffffffffu));
  EXPECT_GT(largest, 0xf0000000u);
}

}  // namespace
}  // namespace nestanova::summary
