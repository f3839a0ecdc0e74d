#include "summary/common/middle_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace nestanova::summary {
namespace {

/// The middle keys by sorting: ranks count / 2 − 1 and count / 2.
MiddleKeys bySorting(std::vector<uint64_t> keys) {
  MiddleKeys m;
  m.count = keys.size();
  if (keys.empty()) return m;
  std::sort(keys.begin(), keys.end());
  m.upper = keys[keys.size() / 2];
  m.lower = keys.size() % 2 == 1 ? m.upper : keys[keys.size() / 2 - 1];
  return m;
}

// Either side of the 4096 keys that are gathered at once, and lists whose
// keys share their top bits (so that the counts narrow over several
// passes), with ties, agree with sorting.
TEST(MiddleKeys, AgreeWithSortingOnEitherSideOfTheGatheredSize) {
  std::mt19937_64 draw(17);
  for (const size_t size : std::vector<size_t>{0, 1, 2, 3, 4, 4095, 4096, 4097, 4098, 30001}) {
    for (const uint64_t spread : {~uint64_t{0}, uint64_t{0xffffffff}, uint64_t{7}}) {
      std::vector<uint64_t> keys(size);
      for (uint64_t& k : keys) k = (uint64_t{0x4010} << 48) | (draw() & spread);
      const MiddleKeys m = middleKeys([&](const auto& take) {
        for (const uint64_t k : keys) take(k);
      });
      const MiddleKeys sorted = bySorting(keys);
      EXPECT_EQ(m.count, sorted.count) << size << " " << spread;
      EXPECT_EQ(m.lower, sorted.lower) << size << " " << spread;
      EXPECT_EQ(m.upper, sorted.upper) << size << " " << spread;
    }
  }
}

}  // namespace
}  // namespace nestanova::summary
