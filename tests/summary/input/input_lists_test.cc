// The small parts of reading a table: missing-value tokens, the notes'
// short lists, the numbering of sample and analysis labels, the detection
// limits of --detection-limit and the plausibility of an element's values.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

#include <string>
#include <vector>

#include "summary/input/detection_limits.h"
#include "summary/input/first_few.h"
#include "summary/input/label_numbering.h"
#include "summary/input/missing_tokens.h"
#include "summary/input/value_plausibility.h"

namespace nestanova::summary {
namespace {

TEST(MissingTokens, DefaultsAndOption) {
  const MissingTokens defaults;
  for (const char* t : {"", "NA", "N/A", "n/a", "#N/A", "-", "null", "NULL", "NaN", "nan", "None"})
    EXPECT_TRUE(defaults.isMissing(t)) << "'" << t << "'";
  for (const char* t : {"na", "0", "n.d.", "<0.5", "ND", "--", " NA"}) EXPECT_FALSE(defaults.isMissing(t)) << "'" << t << "'";

  std::string error;
  const auto given = MissingTokens::parse(" x , NA,,", error);
  ASSERT_TRUE(given) << error;
  EXPECT_EQ(given->tokens(), (std::vector<std::string>{"x", "NA"}));
  EXPECT_TRUE(given->isMissing("x"));
  EXPECT_FALSE(given->isMissing("-"));
  EXPECT_TRUE(given->isMissing(""));
  const auto none = MissingTokens::parse("", error);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->isMissing("NA"));
  EXPECT_FALSE(MissingTokens::parse("NA,-1", error));
  EXPECT_EQ(error, "--missing: '-1' is a number, which cannot mark a missing cell");
}

TEST(FirstFew, ShortListsWhateverTheCount) {
  FirstFew few(3);
  EXPECT_EQ(few.text(), "");
  int made = 0;
  for (int i = 1; i <= 3; ++i) few.add([&] { ++made; return "c" + std::to_string(i); });
  EXPECT_EQ(few.text(), "c1, c2, c3");
  for (int i = 0; i < 4194301; ++i) few.add([&] { ++made; return std::string("never made"); });
  EXPECT_EQ(made, 3);
  EXPECT_EQ(few.text(), "c1, c2, c3, ... (the first 3 of 4194304)");
  FirstFew none(0, "; ");
  none.countMore(2);
  EXPECT_EQ(none.text(), "... (the first 0 of 2)");
}

TEST(LabelNumbering, InTheOrderFirstSeenPerParent) {
  LabelNumbering samples;
  const std::vector<std::pair<std::string, std::string>> seen = {{"A", "D1"}, {"A", "D2"}, {"A", "D1"},
                                                                  {"B", "D1"}, {"B", "D2"}, {"A", "D2"}};
  std::vector<int32_t> numbers;
  for (const auto& [site, label] : seen) numbers.push_back(samples.number(site, site, label));
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 1, 1, 2, 2}));
  EXPECT_EQ(samples.largest(), 2);
  EXPECT_EQ(samples.mapping(), "D1 = 1, D2 = 2");

  // Each site its own order, stated site by site; a site short of a label too.
  LabelNumbering own;
  own.number("A", "A", "Orig"), own.number("A", "A", "Dup"), own.number("B", "B", "Dup"), own.number("B", "B", "Orig");
  EXPECT_EQ(own.mapping(), "at A: Orig = 1, Dup = 2; at B: Dup = 1, Orig = 2");
  LabelNumbering shortSite;
  shortSite.number("A", "A", "x"), shortSite.number("A", "A", "y"), shortSite.number("B", "B", "y");
  EXPECT_EQ(shortSite.mapping(), "at A: x = 1, y = 2; at B: y = 1");
  LabelNumbering prefix;
  prefix.number("A", "A", "x"), prefix.number("A", "A", "y"), prefix.number("B", "B", "x");
  EXPECT_EQ(prefix.mapping(), "x = 1, y = 2");

  LabelNumbering many;
  for (int s = 0; s < 100; ++s) many.number(std::to_string(s), "s" + std::to_string(s), s % 2 ? "b" : "a");
  EXPECT_EQ(many.mapping(), "at s0: a = 1; at s1: b = 1; at s2: a = 1; at s3: b = 1; at s4: a = 1; ... (the first 5 of 100)");

  EXPECT_TRUE(allCountingNumbers({"1", "2", "10"}));
  EXPECT_FALSE(allCountingNumbers({"1", "D2"}));
  EXPECT_FALSE(allCountingNumbers({"0", "1"}));
}

TEST(DetectionLimits, OneForAllOrByElement) {
  std::string error;
  const auto all = DetectionLimits::parse("0.5", error);
  ASSERT_TRUE(all) << error;
  EXPECT_EQ(all->of("Zn"), 0.5);
  const auto each = DetectionLimits::parse("Cu=0.5, zn = 1", error);
  ASSERT_TRUE(each) << error;
  EXPECT_EQ(each->of("cu"), 0.5);
  EXPECT_EQ(each->of("Zn"), 1.0);
  EXPECT_EQ(each->of("Pb"), std::nullopt);
  const struct {
    const char* text;
    const char* error;
  } wrong[] = {
      {"0", "--detection-limit needs limits above 0, such as 0.5 or Cu=0.5,Zn=1, not '0'"},
      {"Cu=x", "--detection-limit needs limits above 0, such as 0.5 or Cu=0.5,Zn=1, not 'x'"},
      {"Cu=0,5", "--detection-limit needs limits above 0, such as 0.5 or Cu=0.5,Zn=1, not '0'"},
      {"Cu=1,5", "--detection-limit needs ELEMENT=LIMIT for each element (Cu=0.5,Zn=1), not '5'"},
      {"=1", "--detection-limit needs ELEMENT=LIMIT for each element (Cu=0.5,Zn=1), not '=1'"},
      {"Cu=1,CU=2", "--detection-limit gives CU twice"},
  };
  for (const auto& w : wrong) {
    EXPECT_FALSE(DetectionLimits::parse(w.text, error)) << w.text;
    EXPECT_EQ(error, w.error);
  }
}

TEST(ValuePlausibility, BeyondAThousandfoldOfTheMedian) {
  EXPECT_EQ(implausibleValues({3457, 3512, 3.311, 3390}), (std::vector<size_t>{2}));  // "3,311" read as 3.311
  EXPECT_EQ(implausibleValues({3457, 3512, 8.311, 3390}), (std::vector<size_t>{}));   // only 412 times smaller
  EXPECT_EQ(implausibleValues({1, 2, 3, 2000}), (std::vector<size_t>{}));     // median 2.5
  EXPECT_EQ(implausibleValues({1, 2, 3, 2600}), (std::vector<size_t>{3}));
  EXPECT_EQ(implausibleValues({0, 0, 5, -6000, 4}), (std::vector<size_t>{3}));  // a magnitude, whatever its sign
  EXPECT_EQ(implausibleValues({0, 0, 5, 4, 6}), (std::vector<size_t>{}));       // zeros are not judged
  EXPECT_EQ(implausibleValues({0, 0}), (std::vector<size_t>{}));
  EXPECT_EQ(implausibleValues({}), (std::vector<size_t>{}));
  EXPECT_EQ(medianMagnitude({-4, 1, 0, 2}), 2.0);
}

// The selection on the bits against the sort of a copy: odd and even
// counts, ties at the middle, the two middle values in different groups of
// every pass (1 and its neighbours, binades apart), zeros, signs, missing
// cells, subnormals; random lists of few distinct values and of many; and
// long lists that need every pass.
TEST(ValuePlausibility, MagnitudeRangeIsTheMedianOfACopy) {
  const double tiny = 4.9406564584124654e-324, next1 = std::nextafter(1.0, 2.0);
  const std::vector<std::vector<double>> lists = {
      {},           {0, -0.0},       {5},           {-3, 7},        {2, 2, 2, 2},     {1, next1},
      {1, 1, next1, next1},          {1e-300, 1e300}, {tiny, 2 * tiny, 1}, {0, 0, 5, -6000, 4},
      {-4, 1, 0, 2}, {3, -3, 3, 1e10, -1e-10, 0, 7}, {1024, 1023.9999999999999, 1024.0000000000002, 1},
  };
  std::mt19937_64 random(25);
  std::vector<std::vector<double>> all = lists;
  for (int n = 0; n < 300; ++n) {
    std::vector<double> v(random() % 60);
    for (double& x : v) {
      const uint64_t pick = random();
      x = n % 3 == 0 ? static_cast<double>(pick % 4) - 1.5                               // few distinct, ties
          : n % 3 == 1 ? std::ldexp(static_cast<double>(pick % 1000), static_cast<int>(pick >> 60) * 8 - 60)
                       : std::bit_cast<double>(pick & 0x7fefffffffffffff) * ((pick & 1) ? -1 : 1);  // any bits
    }
    all.push_back(v);
  }
  // Long lists whose values share their top bits, so that the search
  // narrows pass by pass before it gathers a group: even and odd counts.
  for (const size_t n : {size_t{20000}, size_t{20001}, size_t{9000}}) {
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i)
      v[i] = 1000 + std::ldexp(static_cast<double>((i * 7919) % 6007), -40 + static_cast<int>(i % 3) * 12);
    all.push_back(v);
  }
  for (const std::vector<double>& v : all) {
    std::vector<Cell> cells;
    for (size_t i = 0; i < v.size(); ++i) {
      if (i % 5 == 2) cells.push_back(std::nullopt);  // a missing cell between the values
      cells.push_back(v[i]);
    }
    double least = 0, most = 0;
    bool any = false;
    for (const double x : v)
      if (x != 0) least = any ? std::min(least, std::fabs(x)) : std::fabs(x), most = std::max(most, std::fabs(x)),
                  any = true;
    const MagnitudeRange r = magnitudeRange(cells);
    EXPECT_EQ(std::bit_cast<uint64_t>(r.median), std::bit_cast<uint64_t>(medianMagnitude(v))) << v.size();
    EXPECT_EQ(r.least, least);
    EXPECT_EQ(r.most, most);
  }
}

}  // namespace
}  // namespace nestanova::summary
