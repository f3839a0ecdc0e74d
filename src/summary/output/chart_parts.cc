/*
 * Writes the pieces that the charts share into a MarkupWriter, in the order of the calls, so what
 * is written later lies over what came before. openChart leaves the <svg> element open for the
 * caller's own content. valueAxis places its ticks through yOf, so a chart must give its values
 * the same PlotArea and AxisTicks, or they will not line up with the grid.
 */
#include "summary/output/chart_parts.h"

#include <cmath>

namespace nestanova::summary {

// SVG counts y downwards, so the share of the height is taken off the bottom edge: with ticks from
// 0 to 20 and an area from 58 to 278, the value 5 lands at 278 - 0.25 * 220 = 223. Nothing is
// clamped, and ticks.high must differ from ticks.low.
double yOf(const PlotArea& area, const AxisTicks& ticks, double value) {
  return area.bottom() - (value - ticks.low) / (ticks.high - ticks.low) * area.height;
}

// `sample` must not be negative, as the remainder would then be negative too and index before the
// table.
SeriesStyle sampleStyle(int sample) {
  static constexpr SeriesStyle styles[] = {
      {Shape::circle, "#0072B2", true},   {Shape::square, "#D55E00", false},
      {Shape::triangle, "#009E73", true}, {Shape::diamond, "#CC79A7", false},
      {Shape::invertedTriangle, "#E69F00", true},
  };
  return styles[sample % 5];
}

void openChart(MarkupWriter& svg, double width, double height, std::string_view title) {
  svg.open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                   {"width", coordinate(width)},
                   {"height", coordinate(height)},
                   {"viewBox", "0 0 " + coordinate(width) + " " + coordinate(height)},
                   {"role", "img"},
                   {"font-family", "sans-serif"}});
  svg.leaf("title", {}, title);
  svg.empty("rect", {{"width", coordinate(width)}, {"height", coordinate(height)}, {"fill", "white"}});
  svg.leaf("text", {{"x", "8"}, {"y", "18"}, {"font-size", "14"}, {"font-weight", "bold"}, {"fill", std::string(Ink)}},
           title);
}

void valueAxis(MarkupWriter& svg, const PlotArea& area, const AxisTicks& ticks, std::string_view title) {
  for (size_t i = 0; i < ticks.values.size(); ++i) {
    const std::string y = coordinate(yOf(area, ticks, ticks.values[i]));
    svg.empty("line", {{"x1", coordinate(area.left)}, {"x2", coordinate(area.right())}, {"y1", y}, {"y2", y},
                       {"stroke", std::string(GridGrey)}, {"stroke-width", "1"}});
    svg.empty("line", {{"x1", coordinate(area.left - 5)}, {"x2", coordinate(area.left)}, {"y1", y}, {"y2", y},
                       {"stroke", std::string(Ink)}});
    // The 4 units put the baseline below the grid line, so that the middle of the digits sits
    // about level with it. `labels` must be as long as `values`.
    svg.leaf("text", {{"x", coordinate(area.left - 8)}, {"y", coordinate(yOf(area, ticks, ticks.values[i]) + 4)},
                      {"font-size", "11"}, {"text-anchor", "end"}, {"fill", std::string(Ink)}},
             ticks.labels[i]);
  }
  // The two axis lines come after the grid, so that ink covers a grey line that falls on the
  // bottom edge.
  svg.empty("line", {{"x1", coordinate(area.left)}, {"x2", coordinate(area.left)}, {"y1", coordinate(area.top)},
                     {"y2", coordinate(area.bottom())}, {"stroke", std::string(Ink)}});
  svg.empty("line", {{"x1", coordinate(area.left)}, {"x2", coordinate(area.right())}, {"y1", coordinate(area.bottom())},
                     {"y2", coordinate(area.bottom())}, {"stroke", std::string(Ink)}});
  const std::string x = coordinate(14), y = coordinate(area.top + area.height / 2);
  // The turn is about the text's own anchor; without x and y in rotate() it would be about the
  // chart's origin and carry the title away.
  svg.leaf("text", {{"x", x}, {"y", y}, {"font-size", "12"}, {"text-anchor", "middle"}, {"fill", std::string(Ink)},
                    {"transform", "rotate(-90 " + x + " " + y + ")"}},
           title);
}

void marker(MarkupWriter& svg, const SeriesStyle& style, double x, double y, double size) {
  const std::string fill = style.filled ? std::string(style.colour) : "white";
  const std::string stroke(style.colour);
  const double h = size / 2;
  // Corners are offsets from the centre, with negative dy upwards.
  const auto polygon = [&](std::initializer_list<std::pair<double, double>> corners) {
    std::string points;
    for (const auto& [dx, dy] : corners) points += (points.empty() ? "" : " ") + coordinate(x + dx) + "," + coordinate(y + dy);
    svg.empty("polygon", {{"points", points}, {"fill", fill}, {"stroke", stroke}, {"stroke-width", "1.5"}});
  };
  switch (style.shape) {
    case Shape::circle:
      svg.empty("circle", {{"cx", coordinate(x)}, {"cy", coordinate(y)}, {"r", coordinate(h)}, {"fill", fill},
                           {"stroke", stroke}, {"stroke-width", "1.5"}});
      break;
    case Shape::square:
      // The factor 0.9 keeps the square from looking larger than the circle: at size 10 its area
      // is 81, the circle's about 79.
      polygon({{-h * 0.9, -h * 0.9}, {h * 0.9, -h * 0.9}, {h * 0.9, h * 0.9}, {-h * 0.9, h * 0.9}});
      break;
    case Shape::triangle:
      polygon({{0, -h * 1.1}, {h * 1.1, h * 1.1}, {-h * 1.1, h * 1.1}});
      break;
    case Shape::diamond:
      polygon({{0, -h * 1.25}, {h * 1.1, 0}, {0, h * 1.25}, {-h * 1.1, 0}});
      break;
    case Shape::invertedTriangle:
      polygon({{0, h * 1.1}, {h * 1.1, -h * 1.1}, {-h * 1.1, -h * 1.1}});
      break;
  }
}

}  // namespace nestanova::summary
