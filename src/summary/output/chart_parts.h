// What the charts of nestanova-summary share: the SVG frame, the value
// axis, the marker shapes and the legend. Colours are those of a palette
// that people with the common colour blindnesses tell apart, and each
// series has its own shape and fill as well, so a chart printed in grey
// still reads:
//   sample 1: filled circle, blue      sample 2: open square, vermilion
//   sample 3: filled triangle, green   sample 4: open diamond, purple
//   sample 5: filled inverted triangle, orange
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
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

/// A path of many small marks, written compactly: each mark starts with a
/// move relative to where the last one started, in whole tenths of a unit,
/// so that a chart of many sites stays small.
class CompactPath {
 public:
  /// A path in whole tenths of a unit, or with `wholeUnits` in whole units
  /// (for marks a few units across, where a tenth is never seen).
  explicit CompactPath(bool wholeUnits = false) : scale_(wholeUnits ? 1 : 10) {}
  /// Moves to x, y (rounded to the path's unit) for the next mark.
  void moveTo(double x, double y) {
    const int64_t tx = std::llround(x * unit()), ty = std::llround(y * unit());
    d_ += d_.empty() ? "M" + pair(tx, ty) : "m" + pair(tx - x_, ty - y_);
    x_ = tx, y_ = ty;
  }
  /// A mark drawn by the line cap alone (a round or square dot).
  void dot() { d_ += "h0"; }
  /// A circle of radius `r` whose leftmost point is where the path moved to.
  void arcs(double r) {
    const std::string radius = number(std::llround(r * unit())), across = number(std::llround(2 * r * unit()));
    d_ += "a" + radius + "," + radius + " 0 1 0 " + across + ",0a" + radius + "," + radius + " 0 1 0 -" + across + ",0";
  }
  /// A vertical line from the current point by `dy`, which it ends at.
  void down(double dy) {
    const int64_t t = std::llround(dy * unit());
    d_ += "v" + number(t);
    y_ += t;
  }
  /// A closed outline from the place moved to, by relative steps.
  void outline(std::initializer_list<std::pair<double, double>> steps) {
    for (const auto& [dx, dy] : steps) d_ += "l" + pair(std::llround(dx * unit()), std::llround(dy * unit()));
    d_ += "z";  // back to the start, where the next move begins
  }
  /// A closed rectangle `w` wide and `h` high from the place moved to (its top left).
  void box(double w, double h) {
    const int64_t tw = std::llround(w * unit()), th = std::llround(h * unit());
    d_ += "h" + number(tw) + "v" + number(th) + "h" + number(-tw) + "z";
  }
  const std::string& text() const { return d_; }
  bool empty() const { return d_.empty(); }

 private:
  /// The path's unit, for the product with a coordinate.
  double unit() const { return static_cast<double>(scale_); }
  /// A number of the path's units as SVG reads it: "13.4", "-2", "0.5".
  std::string number(int64_t t) const {
    const int64_t size = t < 0 ? -t : t;
    const std::string whole = std::to_string(size / scale_);
    const int64_t part = size % scale_;
    return (t < 0 ? "-" : "") + whole + (part ? "." + std::to_string(part) : "");
  }
  /// Two numbers; the comma is left out before a minus sign, which SVG
  /// reads as the start of the next number.
  std::string pair(int64_t a, int64_t b) const { return number(a) + (b < 0 ? "" : ",") + number(b); }

  int64_t scale_;
  std::string d_;
  int64_t x_ = 0, y_ = 0;
};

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
