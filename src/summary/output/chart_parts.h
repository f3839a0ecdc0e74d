// What the charts of nestanova-summary share: the SVG frame, the value
// axis, the marker shapes and the legend. Colours are those of a palette
// that people with the common colour blindnesses tell apart, and each
// series has its own shape and fill as well, so a chart printed in grey
// still reads:
//   sample 1: filled circle, blue      sample 2: open square, vermilion
//   sample 3: filled triangle, green   sample 4: open diamond, purple
//   sample 5: filled inverted triangle, orange
#pragma once

#include <string>
#include <string_view>

#include "summary/output/axis_ticks.h"
#include "summary/output/markup_writer.h"

namespace nestanova::summary {

/// The rectangle in which a chart plots its values, in SVG units.
struct PlotArea {
  double left = 0, top = 0, width = 0, height = 0;
  double bottom() const { return top + height; }
  double right() const { return left + width; }
};

/// The y coordinate of `value` on an axis from ticks.low (the bottom of the
/// area) to ticks.high (its top).
double yOf(const PlotArea& area, const AxisTicks& ticks, double value);

enum class Shape { circle, square, triangle, diamond, invertedTriangle };

/// How one series is drawn.
struct SeriesStyle {
  Shape shape;
  std::string_view colour;
  bool filled;  ///< false: white inside, the colour as outline
};

/// The style of sample `sample` (0-based; cycles after five).
SeriesStyle sampleStyle(int sample);

inline constexpr std::string_view Ink = "#222222";      ///< axes, text, marks of clipped values
inline constexpr std::string_view GridGrey = "#d9d9d9";

/// Starts a chart: the <svg> element with its size, its own namespace and
/// `title` as <title> and as the visible heading in its top left corner.
void openChart(MarkupWriter& svg, double width, double height, std::string_view title);

/// Grid lines, tick marks and labels of the value axis at the left of
/// `area`, and `title` written upwards beside them.
void valueAxis(MarkupWriter& svg, const PlotArea& area, const AxisTicks& ticks, std::string_view title);

/// A marker of `size` (about its width) whose bounding box is centred on
/// x, y, whatever its shape.
void marker(MarkupWriter& svg, const SeriesStyle& style, double x, double y, double size);

/// One legend entry at x, y (the centre of its symbol): `draw` draws the
/// symbol, the text follows it. Returns the x where the next entry may start.
template <typename DrawSymbol>
double legendEntry(MarkupWriter& svg, double x, double y, std::string_view text, DrawSymbol draw) {
  draw(x, y);
  svg.leaf("text", {{"x", coordinate(x + 10)}, {"y", coordinate(y + 4)}, {"font-size", "12"}, {"fill", std::string(Ink)}},
           text);
  return x + 26 + 6.5 * static_cast<double>(text.size());
}

}  // namespace nestanova::summary
