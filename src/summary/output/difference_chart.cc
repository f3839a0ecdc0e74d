/*
 * Turns a list of sites into one SVG chart. A first pass over the sites finds the ranges, the
 * ticks made from them fix both scales, and then legend, axes, control lines and marks are written
 * in that order, so that later ones lie on top. A second pass puts each site on one of two paths,
 * which keeps the number of elements small however many sites there are; only a site beyond the
 * measurement line adds a text of its own.
 */
#include "summary/output/difference_chart.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "summary/output/chart_parts.h"
#include "summary/output/markup_writer.h"

namespace nestanova::summary {
namespace {

constexpr double Width = 760, Top = 58, PlotHeight = 220;
constexpr SeriesStyle SiteStyle{Shape::circle, "#0072B2", true};
constexpr SeriesStyle BeyondStyle{Shape::diamond, "#D55E00", true};

/// A horizontal control line across `area` at `value`, named at its right end.
void controlLine(MarkupWriter& svg, const PlotArea& area, const AxisTicks& ticks, double value, const char* name,
                 const char* dashes) {
  const double y = yOf(area, ticks, value);
  svg.empty("line", {{"class", "limit"}, {"data-limit", name}, {"x1", coordinate(area.left)},
                     {"x2", coordinate(area.right())}, {"y1", coordinate(y)}, {"y2", coordinate(y)},
                     {"stroke", std::string(Ink)}, {"stroke-width", "1.2"}, {"stroke-dasharray", dashes}});
  // Anchored at its end, the name grows leftwards from the edge and stays inside the area however
  // long it is drawn.
  svg.leaf("text", {{"x", coordinate(area.right() - 2)}, {"y", coordinate(y - 3)}, {"font-size", "10"},
                    {"text-anchor", "end"}, {"fill", std::string(Ink)}},
           name);
}

}  // namespace

std::string differenceChartSvg(const DifferenceChartInput& input) {
  const PlotArea area{70, Top, Width - 70 - 20, PlotHeight};
  // 58 + 220 + 52 = 330: the last 52 units hold the tick labels and, 8 above the lower edge, the
  // axis title.
  const double height = area.bottom() + 52;
  MarkupWriter svg;
  openChart(svg, Width, height, input.title);
  // This must come before the ranges are taken, since front() needs at least one site.
  if (input.sites.empty()) {
    svg.leaf("text", {{"x", "70"}, {"y", "80"}, {"font-size", "12"}, {"fill", std::string(Ink)}},
             "no site has two samples with values: nothing to draw");
    return svg.finish();
  }
  // `highest` starts at 0 because the difference axis does, too.
  double lowMean = input.sites.front().mean, highMean = lowMean, highest = 0;
  for (const DifferenceChartInput::Site& s : input.sites) {
    lowMean = std::min(lowMean, s.mean), highMean = std::max(highMean, s.mean);
    highest = std::max(highest, s.difference);
  }
  // The limits count as well, so that a line above every site still fits: with differences up to 3
  // and a limit of 8, the ticks are asked to reach 8.
  for (const auto& limit : {input.analysisLimit, input.measurementLimit})
    if (limit) highest = std::max(highest, *limit);
  const AxisTicks yTicks = niceTicks(0, highest, 5);
  const AxisTicks xTicks = input.logScale ? logTicks(lowMean, highMean, 6) : niceTicks(lowMean, highMean, 6);
  // On the log scale the means are already logarithms, so one linear formula serves both scales.
  const auto xOf = [&](double v) { return area.left + (v - xTicks.low) / (xTicks.high - xTicks.low) * area.width; };

  double x = area.left;
  // Each entry starts where the last one ended: "site" has 4 characters, so x goes from 70 to 70 +
  // 26 + 6.5 * 4 = 122, and the next symbol is centred at 130.
  x = legendEntry(svg, x, 38, "site", [&](double cx, double cy) { marker(svg, SiteStyle, cx, cy, 8); });
  x = legendEntry(svg, x + 8, 38, "site beyond the measurement line",
                  [&](double cx, double cy) { marker(svg, BeyondStyle, cx, cy, 9); });
  if (!input.limitsNote.empty())
    svg.leaf("text", {{"x", coordinate(x + 8)}, {"y", "42"}, {"font-size", "12"}, {"fill", std::string(Ink)}},
             "lines: " + input.limitsNote);

  svg.open("g", {{"class", "axes"}});
  valueAxis(svg, area, yTicks, input.differenceLabel);
  for (size_t i = 0; i < xTicks.values.size(); ++i) {
    const std::string tx = coordinate(xOf(xTicks.values[i]));
    svg.empty("line", {{"x1", tx}, {"x2", tx}, {"y1", coordinate(area.bottom())}, {"y2", coordinate(area.bottom() + 5)},
                       {"stroke", std::string(Ink)}});
    svg.leaf("text", {{"x", tx}, {"y", coordinate(area.bottom() + 18)}, {"font-size", "11"}, {"text-anchor", "middle"},
                      {"fill", std::string(Ink)}},
             xTicks.labels[i]);
  }
  svg.leaf("text", {{"x", coordinate(area.left + area.width / 2)}, {"y", coordinate(height - 8)}, {"font-size", "12"},
                    {"text-anchor", "middle"}, {"fill", std::string(Ink)}},
           input.meanLabel);
  svg.close();
  if (input.analysisLimit) controlLine(svg, area, yTicks, *input.analysisLimit, "analysis", "2 3");
  if (input.measurementLimit) controlLine(svg, area, yTicks, *input.measurementLimit, "measurement", "7 3");
  // The sites within the measurement line are filled circles, drawn as the
  // round caps of dots on one path; those beyond it are diamonds on another,
  // each named by a label in a group that names its site.
  CompactPath within, beyond;
  std::vector<std::pair<const DifferenceChartInput::Site*, std::pair<double, double>>> named;
  for (const DifferenceChartInput::Site& s : input.sites) {
    const double cx = xOf(s.mean), cy = yOf(area, yTicks, s.difference);
    // Without a measurement limit every site counts as within, and so does one whose difference
    // equals the limit.
    if (!(input.measurementLimit && s.difference > *input.measurementLimit)) {
      within.moveTo(cx, cy);
      within.dot();
      continue;
    }
    // The path starts at the top corner, 5.6 above the centre, and steps to the right, bottom and
    // left corners; outline() closes the last side and returns to the start, from which the next
    // moveTo is reckoned.
    beyond.moveTo(cx, cy - 5.6);
    beyond.outline({{5, 5.6}, {-5, 5.6}, {-5, -5.6}});
    // The pointer refers into input.sites, which must not change until the labels are written.
    named.push_back({&s, {cx, cy}});
  }
  // A dot is a line of no length, of which only the caps show, so the stroke width of 6 is its
  // diameter and without the round cap nothing would be drawn.
  if (!within.empty())
    svg.empty("path", {{"class", "within"}, {"d", within.text()}, {"stroke", std::string(SiteStyle.colour)},
                       {"stroke-width", "6"}, {"stroke-linecap", "round"}, {"fill", "none"}});
  // `named` is filled together with `beyond`, so here there are no labels to write either.
  if (beyond.empty()) return svg.finish();
  svg.empty("path", {{"class", "beyond"}, {"d", beyond.text()}, {"fill", std::string(BeyondStyle.colour)},
                     {"stroke", std::string(BeyondStyle.colour)}, {"stroke-width", "1"}});
  svg.open("g", {{"class", "beyond-labels"}, {"font-size", "10"}, {"fill", std::string(Ink)}});
  for (const auto& [site, at] : named)
    svg.leaf("text", {{"data-site", site->label}, {"x", coordinate(at.first + 7)}, {"y", coordinate(at.second - 5)}},
             site->label);
  svg.close();
  return svg.finish();
}

}  // namespace nestanova::summary
