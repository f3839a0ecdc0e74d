/*
 * Draws the variance shares as stacked horizontal bars in SVG. varianceShareSvg sizes the plot
 * from the number of bars, then writes the hatching definition, the legend, the percent axis and
 * the bars into one MarkupWriter, so document order is also painting order. shareBar lays the
 * shares end to end by a running sum, and sharePart draws one of them and decides whether its
 * figure fits. The order geochem, sampling, analysis is fixed by position in both the parts and
 * the shares, and the two must agree.
 */
#include "summary/output/share_bar.h"

#include "summary/output/chart_parts.h"
#include "summary/output/markup_writer.h"
#include "summary/output/significant_digits.h"

namespace nestanova::summary {
namespace {

constexpr double Width = 760, BarHeight = 26, BarGap = 12, Top = 58;

// How one share looks. The fill is an owned string because the hatched one is a reference put
// together for each chart; the other two members point to literals.
struct Part {
  const char* name;
  std::string fill;
  const char* textColour;
};

/// The hatching `hatch` that fills the sampling share.
void hatchPattern(MarkupWriter& svg, const std::string& hatch) {
  svg.open("defs");
  // The tile is an orange square with one dark stripe at its edge; turning the whole pattern by 45
  // degrees makes the stripes diagonal. The id must equal the one in the sampling part's fill.
  svg.open("pattern", {{"id", hatch}, {"width", "6"}, {"height", "6"}, {"patternUnits", "userSpaceOnUse"},
                       {"patternTransform", "rotate(45)"}});
  svg.empty("rect", {{"width", "6"}, {"height", "6"}, {"fill", "#E69F00"}});
  svg.empty("line", {{"x1", "0"}, {"y1", "0"}, {"x2", "0"}, {"y2", "6"}, {"stroke", "#7a4f00"}, {"stroke-width", "2.5"}});
  svg.close();
  svg.close();
}

/// x of `percent` % of the total variance.
double xOfPercent(const PlotArea& area, double percent) { return area.left + percent / 100.0 * area.width; }

/// The percent axis under the bars: grid lines at the ticks, their labels
/// and the axis title.
void percentAxis(MarkupWriter& svg, const PlotArea& area, double height) {
  const AxisTicks ticks = niceTicks(0, 100, 5);
  for (size_t i = 0; i < ticks.values.size(); ++i) {
    const std::string tx = coordinate(xOfPercent(area, ticks.values[i]));
    svg.empty("line", {{"x1", tx}, {"x2", tx}, {"y1", coordinate(area.top)}, {"y2", coordinate(area.bottom() + 5)},
                       {"stroke", std::string(GridGrey)}});
    svg.leaf("text", {{"x", tx}, {"y", coordinate(area.bottom() + 18)}, {"font-size", "11"}, {"text-anchor", "middle"},
                      {"fill", std::string(Ink)}},
             ticks.labels[i]);
  }
  svg.leaf("text", {{"x", coordinate(area.left + area.width / 2)}, {"y", coordinate(height - 8)}, {"font-size", "12"},
                    {"text-anchor", "middle"}, {"fill", std::string(Ink)}},
           "% of the total variance");
}

/// Share `p` of a bar at `y`, from `left` to `right`, with its percentage
/// written on it where the text fits.
void sharePart(MarkupWriter& svg, const Part& part, size_t p, double share, bool single, double left, double right,
               double y) {
  svg.empty("rect", {{"class", part.name}, {"x", coordinate(left)}, {"y", coordinate(y)}, {"width", coordinate(right - left)},
                     {"height", coordinate(BarHeight)}, {"fill", part.fill}, {"stroke", std::string(Ink)},
                     {"stroke-width", "0.8"}});
  const std::string text = forPeople(share, single) + " %";
  // Estimates the text at 6.5 units a character plus 8 of margin. "83.636 %" has 8 characters and
  // needs 60 units, which is 9.375 % of the 640 unit plot; a narrower part stays without its
  // figure.
  if (right - left < 6.5 * static_cast<double>(text.size()) + 8) return;
  // Index 1 is the sampling part. For 8 characters the ground is 6.6 * 8 + 6 = 58.8 wide and
  // starts 29.4 left of the middle, so it is centred under the text.
  if (p == 1) {  // a white ground under the text on the hatching
    svg.empty("rect", {{"x", coordinate((left + right) / 2 - 3.3 * static_cast<double>(text.size()) - 3)},
                       {"y", coordinate(y + 6)}, {"width", coordinate(6.6 * static_cast<double>(text.size()) + 6)},
                       {"height", coordinate(BarHeight - 12)}, {"fill", "white"}});
  }
  svg.leaf("text", {{"x", coordinate((left + right) / 2)}, {"y", coordinate(y + BarHeight / 2 + 4)},
                    {"font-size", "11"}, {"text-anchor", "middle"}, {"fill", part.textColour}},
           text);
}

/// Bar `bar` at `y`: its label, then its three shares side by side, or a
/// note when it has no shares.
void shareBar(MarkupWriter& svg, const ShareBar& bar, bool single, const Part (&parts)[3], const PlotArea& area,
              double y) {
  svg.leaf("text", {{"x", coordinate(area.left - 8)}, {"y", coordinate(y + BarHeight / 2 + 4)}, {"font-size", "12"},
                    {"text-anchor", "end"}, {"fill", std::string(Ink)}},
           bar.label);
  // One missing share is enough to give up the bar, since the later parts could not be placed
  // without it.
  if (!bar.geochem || !bar.sampling || !bar.analysis) {
    svg.leaf("text", {{"x", coordinate(area.left + 8)}, {"y", coordinate(y + BarHeight / 2 + 4)}, {"font-size", "12"},
                      {"fill", std::string(Ink)}},
             "no shares (see the notes)");
    return;
  }
  const double shares[] = {*bar.geochem, *bar.sampling, *bar.analysis};
  svg.open("g", {{"class", "bar"}, {"data-method", bar.label}});
  double start = 0;
  for (size_t p = 0; p < 3; ++p) {
    // The shares are placed as given, without scaling them to 100: after 83.636 and 12.727 the
    // third part starts at 96.363 %.
    const double left = xOfPercent(area, start), right = xOfPercent(area, start + shares[p]);
    start += shares[p];
    // A share of zero draws no rectangle, which would otherwise show as a bare outline. `start`
    // has already moved on, so the next part keeps its place.
    if (right > left) sharePart(svg, parts[p], p, shares[p], single, left, right, y);
  }
  svg.close();
}

}  // namespace

std::string varianceShareSvg(const VarianceShareInput& input) {
  // Derived from the input's id because url(#...) is looked up in the whole document: two charts
  // with the same id would share one pattern.
  const std::string hatch = "hatch-" + input.id;
  const Part parts[] = {{"geochem", "#0072B2", "white"},
                        {"sampling", "url(#" + hatch + ")", "#222222"},
                        {"analysis", "#F0E442", "#222222"}};
  // Two bars give a height of 2 * 38 + 12 = 88, so the plot ends at 58 + 88 = 146 and the chart at
  // 190, the last 44 units holding the tick labels and the axis title.
  const PlotArea area{90, Top, Width - 90 - 30,
                      static_cast<double>(input.bars.size()) * (BarHeight + BarGap) + BarGap};
  const double height = area.bottom() + 44;

  MarkupWriter svg;
  openChart(svg, Width, height, input.title);
  hatchPattern(svg, hatch);
  double x = area.left;
  for (const Part& part : parts)
    x = legendEntry(svg, x, 38, part.name, [&](double cx, double cy) {
      svg.empty("rect", {{"x", coordinate(cx - 6)}, {"y", coordinate(cy - 6)}, {"width", "12"}, {"height", "12"},
                         {"fill", part.fill}, {"stroke", std::string(Ink)}, {"stroke-width", "0.8"}});
    });
  // Drawn before the bars, so that the bars cover the grid lines.
  percentAxis(svg, area, height);
  for (size_t b = 0; b < input.bars.size(); ++b)
    shareBar(svg, input.bars[b], input.single, parts, area, area.top + BarGap + static_cast<double>(b) * (BarHeight + BarGap));
  return svg.finish();
}

}  // namespace nestanova::summary
