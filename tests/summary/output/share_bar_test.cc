// The variance share bars: parts as wide as their shares, in the order
// geochem, sampling, analysis; a percentage where it fits; a bar without
// shares says so.
#include "summary/output/share_bar.h"

#include "summary_markup_support.h"

namespace {

using namespace nestanova::summary;
using summary_testing::Markup;

TEST(ShareBar, PartsAsWideAsTheirShares) {
  const VarianceShareInput input{"Element 1 (Cu)", "element-1",
                                 {{"robust", 83.63636f, 12.727271f, 3.6363633f}, {"classical", 50.0f, 0.0f, 50.0f}}};
  const Markup chart(varianceShareSvg(input));
  ASSERT_TRUE(chart.wellFormed());
  const double full = chart.number("//s:line[@stroke='#d9d9d9'][last()]/@x1") -
                      chart.number("//s:line[@stroke='#d9d9d9'][1]/@x1");  // from 0 to 100 %
  const struct {
    const char* method;
    const char* part;
    double share;
  } parts[] = {{"robust", "geochem", 83.63636}, {"robust", "sampling", 12.727271}, {"robust", "analysis", 3.6363633},
               {"classical", "geochem", 50.0},  {"classical", "analysis", 50.0}};
  for (const auto& p : parts) {
    const std::string bar = "//s:g[@data-method='" + std::string(p.method) + "']";
    EXPECT_NEAR(chart.number(bar + "/s:rect[@class='" + p.part + "']/@width"), full * p.share / 100, 0.1)
        << p.method << " " << p.part;
  }
  EXPECT_EQ(chart.count("//s:g[@data-method='classical']/s:rect[@class='sampling']"), 0u);  // 0 % draws nothing
  // Left to right, each part where the one before it ends.
  const std::string robust = "//s:g[@data-method='robust']/s:rect";
  EXPECT_NEAR(chart.number(robust + "[@class='geochem']/@x") + chart.number(robust + "[@class='geochem']/@width"),
              chart.number(robust + "[@class='sampling']/@x"), 0.1);
  // Percentages in the parts wide enough for them: not in the 3.6 % part.
  EXPECT_EQ(chart.strings("//s:g[@data-method='robust']/s:text"), (std::vector<std::string>{"83.636 %", "12.727 %"}));
}

TEST(ShareBar, HatchingNamedByTheChartAndBlankBarsSaySo) {
  const VarianceShareInput input{"Element 2", "element-2", {{"robust", std::nullopt, std::nullopt, std::nullopt}}};
  const Markup chart(varianceShareSvg(input));
  ASSERT_TRUE(chart.wellFormed());
  EXPECT_EQ(chart.count("//s:pattern[@id='hatch-element-2']"), 1u);
  EXPECT_EQ(chart.count("//s:g[@class='bar']"), 0u);
  EXPECT_EQ(chart.count("//s:text[.='no shares (see the notes)']"), 1u);
}

}  // namespace
