/*
 * Draws the sigmas of one element in equal bands across the plot, with the robust value and its
 * interval left of each band's middle and the classical value right of it. A first pass over the
 * input finds the highest figure, from which the ticks are made; the axis, markers and interval
 * ends then share those ticks. Each optional figure is tested on its own, so a band may hold its
 * label alone.
 */
#include "summary/output/sigma_interval_chart.h"

#include <algorithm>

#include "summary/output/chart_parts.h"
#include "summary/output/markup_writer.h"

namespace nestanova::summary {
namespace {

constexpr double Width = 760, Top = 58, PlotHeight = 200;
constexpr SeriesStyle RobustStyle{Shape::diamond, "#0072B2", true};
constexpr SeriesStyle ClassicalStyle{Shape::circle, "#D55E00", false};

}  // namespace

std::string sigmaIntervalSvg(const SigmaIntervalInput& input) {
  const PlotArea area{70, Top, Width - 70 - 20, PlotHeight};
  const double height = area.bottom() + 50;
  double highest = 0;
  for (const SigmaWithInterval& s : input.sigmas) {
    if (s.robust) highest = std::max(highest, *s.robust);
    if (s.classical) highest = std::max(highest, *s.classical);
    // The upper end counts too, as an interval may reach far above its sigma and would otherwise
    // leave the plot.
    if (s.interval) highest = std::max(highest, s.interval->second);
  }
  const AxisTicks ticks = niceTicks(0, highest, 5);
  // The plot is 760 - 70 - 20 = 670 wide, so five sigmas get 134 each. The minimum of 1 avoids a
  // division by zero for an empty list.
  const double band = area.width / static_cast<double>(std::max<size_t>(input.sigmas.size(), 1));

  MarkupWriter svg;
  openChart(svg, Width, height, input.title);
  double x = area.left;
  x = legendEntry(svg, x, 38, "robust sigma", [&](double cx, double cy) { marker(svg, RobustStyle, cx, cy, 9); });
  x = legendEntry(svg, x + 8, 38, input.intervalLegend,
                  [&](double cx, double cy) {
                    svg.empty("line", {{"x1", coordinate(cx)}, {"x2", coordinate(cx)}, {"y1", coordinate(cy - 7)},
                                       {"y2", coordinate(cy + 7)}, {"stroke", std::string(Ink)}, {"stroke-width", "1.5"}});
                    for (const double end : {cy - 7, cy + 7})
                      svg.empty("line", {{"x1", coordinate(cx - 4)}, {"x2", coordinate(cx + 4)}, {"y1", coordinate(end)},
                                         {"y2", coordinate(end)}, {"stroke", std::string(Ink)}, {"stroke-width", "1.5"}});
                  });
  legendEntry(svg, x + 8, 38, "classical sigma", [&](double cx, double cy) { marker(svg, ClassicalStyle, cx, cy, 9); });

  svg.open("g", {{"class", "axes"}});
  valueAxis(svg, area, ticks, input.valueLabel);
  svg.close();
  for (size_t i = 0; i < input.sigmas.size(); ++i) {
    const SigmaWithInterval& s = input.sigmas[i];
    // The middle of band i: with five bands the first lies at 70 + 0.5 * 134 = 137 and the last at
    // 70 + 4.5 * 134 = 673.
    const double cx = area.left + (static_cast<double>(i) + 0.5) * band;
    svg.leaf("text", {{"x", coordinate(cx)}, {"y", coordinate(area.bottom() + 18)}, {"font-size", "12"},
                      {"text-anchor", "middle"}, {"fill", std::string(Ink)}},
             s.label);
    svg.open("g", {{"class", "sigma"}, {"data-level", s.label}});
    if (s.interval) {
      // The same x as the robust marker, because the interval belongs to that sigma. The end caps
      // run from cx - 14 to cx - 2, 6 units to either side of it.
      const std::string lx = coordinate(cx - 8);
      const double low = yOf(area, ticks, s.interval->first), high = yOf(area, ticks, s.interval->second);
      svg.empty("line", {{"class", "interval"}, {"x1", lx}, {"x2", lx}, {"y1", coordinate(low)}, {"y2", coordinate(high)},
                         {"stroke", std::string(Ink)}, {"stroke-width", "1.5"}});
      for (const double end : {low, high})
        svg.empty("line", {{"x1", coordinate(cx - 14)}, {"x2", coordinate(cx - 2)}, {"y1", coordinate(end)},
                           {"y2", coordinate(end)}, {"stroke", std::string(Ink)}, {"stroke-width", "1.5"}});
    }
    // Drawn after the interval, so the marker lies on top of its line; the classical marker stands
    // 18 units to the right, clear of both.
    if (s.robust) marker(svg, RobustStyle, cx - 8, yOf(area, ticks, *s.robust), 10);
    if (s.classical) marker(svg, ClassicalStyle, cx + 10, yOf(area, ticks, *s.classical), 9);
    svg.close();
  }
  return svg.finish();
}

}  // namespace nestanova::summary
