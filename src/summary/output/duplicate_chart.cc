#include "summary/output/duplicate_chart.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "summary/output/chart_parts.h"

namespace nestanova::summary {
namespace {

constexpr double Width = 760, PlotLeft = 70, PlotRight = 20, FirstRowTop = 58, LabelChar = 6.5;
constexpr double SingleRowHeight = 230, ManyRowsHeight = 130;
constexpr size_t MaxSitesPerRow = 50, MaxSitesInGroups = 60;
constexpr double NumberHeight = 11, NumberChar = 6.2;

/// The lowest and highest value the chart must show; nothing when it has none.
std::optional<std::pair<double, double>> valueRange(const DuplicateChartInput& input) {
  std::optional<std::pair<double, double>> range;
  const auto take = [&](double v) {
    range = range ? std::pair{std::min(range->first, v), std::max(range->second, v)} : std::pair{v, v};
  };
  for (const SiteData& site : input.sites)
    for (const auto& cell : site.cells)
      if (cell) take(*cell);
  if (input.robustMean) take(*input.robustMean);
  for (const DownWeightedValue& mark : input.clipped) take(mark.value);
  return range;
}

/// One row of the chart: its plot area and its sites.
struct Row {
  PlotArea area;
  size_t first, count;
  double labelTop;  ///< where its site labels hang
};

/// Where everything goes: the rows, their site bands and labels, the value
/// axis and the size of the points.
struct ChartLayout {
  std::vector<Row> rows;
  int32_t samples, analyses;
  size_t sitesPerRow;
  double band;        ///< width of a site's band
  size_t labelEvery;  ///< a site label every this many sites
  bool slanted;       ///< site labels at 45 degrees
  double height;      ///< of the whole chart
  AxisTicks ticks;
  double size;  ///< of a point

  const Row& rowOf(size_t site) const { return rows[std::min(site / sitesPerRow, rows.size() - 1)]; }
  /// x of sample `sample` (0-based) of site `site` (0-based).
  double sampleX(size_t site, int32_t sample) const {
    const Row& row = rowOf(site);
    return row.area.left + (static_cast<double>(site - row.first) + (sample + 1.0) / (samples + 1.0)) * band;
  }
  double siteX(size_t site) const {
    const Row& row = rowOf(site);
    return row.area.left + (static_cast<double>(site - row.first) + 0.5) * band;
  }
  double y(size_t site, double value) const { return yOf(rowOf(site).area, ticks, value); }
};

ChartLayout chartLayout(const DuplicateChartInput& input) {
  const size_t sites = std::max<size_t>(input.sites.size(), 1);
  ChartLayout at{};
  at.samples = std::max(input.samples, 1);
  at.analyses = std::max(input.analyses, 1);
  const size_t rows = (sites + MaxSitesPerRow - 1) / MaxSitesPerRow;
  at.sitesPerRow = (sites + rows - 1) / rows;
  const double plotWidth = Width - PlotLeft - PlotRight;
  at.band = plotWidth / static_cast<double>(at.sitesPerRow);
  size_t longest = 1;
  for (const SiteData& site : input.sites) longest = std::max(longest, site.label.size());
  at.labelEvery = static_cast<size_t>(std::ceil(14.0 / at.band));
  at.slanted = LabelChar * static_cast<double>(longest) > at.band * static_cast<double>(at.labelEvery) - 4;
  const double labelDepth =
      at.slanted ? 0.72 * LabelChar * static_cast<double>(std::min<size_t>(longest, 18)) + 8 : 14;
  const double plotHeight = rows == 1 ? SingleRowHeight : ManyRowsHeight;
  double top = FirstRowTop;
  for (size_t r = 0; r < rows; ++r) {
    const size_t first = r * at.sitesPerRow;
    const size_t count = std::min(at.sitesPerRow, input.sites.size() > first ? input.sites.size() - first : 0);
    at.rows.push_back({PlotArea{PlotLeft, top, plotWidth, plotHeight}, first, count, top + plotHeight + 16});
    top += plotHeight + 16 + labelDepth + 8;
  }
  at.height = top + 16;
  const auto range = valueRange(input);
  if (input.logScale && range)
    at.ticks = logTicks(range->first, range->second, rows == 1 ? 6 : 4);
  else
    at.ticks = range ? niceTicks(range->first, range->second, rows == 1 ? 6 : 4) : niceTicks(0, 0, 5);
  at.size = std::clamp(at.band / (at.samples + 1) * 0.7, 2.5, 9.0);
  return at;
}

/// The extent of a marker of `size` centred on x, y (the widest shape's).
ChartBox markerBox(double x, double y, double size) {
  const double h = size / 2 * 1.25;
  return {x - h, y - h, x + h, y + h};
}

/// Boxes found by the cells of a grid they touch, so that a search near a
/// place looks at the boxes near it only.
class BoxGrid {
 public:
  void add(const ChartBox& box) {
    for (int64_t cx = cell(box.left); cx <= cell(box.right); ++cx)
      for (int64_t cy = cell(box.top); cy <= cell(box.bottom); ++cy) cells_[key(cx, cy)].push_back(box);
  }
  bool free(const ChartBox& box) const {
    for (int64_t cx = cell(box.left); cx <= cell(box.right); ++cx)
      for (int64_t cy = cell(box.top); cy <= cell(box.bottom); ++cy) {
        const auto found = cells_.find(key(cx, cy));
        if (found == cells_.end()) continue;
        for (const ChartBox& other : found->second)
          if (box.overlaps(other)) return false;
      }
    return true;
  }

 private:
  static constexpr double Cell = 24;
  static int64_t cell(double v) { return static_cast<int64_t>(std::floor(v / Cell)); }
  static int64_t key(int64_t x, int64_t y) { return x * 1000003 + y; }
  std::unordered_map<int64_t, std::vector<ChartBox>> cells_;
};

/// The value of cell `analysis` of sample `sample` of `site`, if it has one.
std::optional<double> cellValue(const SiteData& site, int32_t sample, int32_t analysis, int32_t analyses) {
  const size_t cell = static_cast<size_t>(sample) * static_cast<size_t>(analyses) + static_cast<size_t>(analysis);
  if (cell >= site.cells.size() || !site.cells[cell]) return std::nullopt;
  return static_cast<double>(*site.cells[cell]);
}

}  // namespace

DuplicateChartGeometry duplicateChartGeometry(const DuplicateChartInput& input) {
  const ChartLayout at = chartLayout(input);
  DuplicateChartGeometry g;
  g.width = Width;
  g.height = at.height;
  g.rows = at.rows.size();
  g.sitesPerRow = at.sitesPerRow;
  g.pointSize = at.size;
  BoxGrid taken;
  for (size_t i = 0; i < input.sites.size(); ++i)
    for (int32_t j = 0; j < at.samples; ++j)
      for (int32_t k = 0; k < at.analyses; ++k)
        if (const auto v = cellValue(input.sites[i], j, k, at.analyses)) {
          const double x = at.sampleX(i, j), y = at.y(i, *v);
          g.points.push_back({i, j, k, x, y, markerBox(x, y, at.size)});
          taken.add(g.points.back().box);
        }
  for (size_t n = 0; n < input.clipped.size(); ++n) {
    const DownWeightedValue& mark = input.clipped[n];
    if (mark.site < 1 || static_cast<size_t>(mark.site) > input.sites.size()) continue;
    const size_t site = static_cast<size_t>(mark.site - 1);
    const double x = mark.level == Level::geochem ? at.siteX(site) : at.sampleX(site, std::max(mark.sample - 1, 0));
    const double r = at.size / 2 * 1.25 + 2.5;
    g.marks.push_back({n, x, at.y(site, mark.value), r, {}, std::nullopt});
    DuplicateChartGeometry::Mark& m = g.marks.back();
    m.box = {m.x - r, m.y - r, m.x + r, m.y + r};
  }
  for (const auto& m : g.marks) taken.add(m.box);
  // The numbers, in their order: the first free place of those around the mark.
  std::vector<size_t> order;
  for (size_t i = 0; i < g.marks.size(); ++i)
    if (g.marks[i].clipped < input.numbers.size() && input.numbers[g.marks[i].clipped] > 0) order.push_back(i);
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return input.numbers[g.marks[a].clipped] < input.numbers[g.marks[b].clipped]; });
  for (const size_t i : order) {
    DuplicateChartGeometry::Mark& m = g.marks[i];
    const size_t number = input.numbers[m.clipped];
    const double w = NumberChar * static_cast<double>(std::to_string(number).size()) + 2, h = NumberHeight, r = m.radius;
    const double places[][2] = {{r + 1, -r - h + 3}, {r + 1, r - 3},      {-r - 1 - w, -r - h + 3}, {-r - 1 - w, r - 3},
                                {-w / 2, -r - h - 1}, {-w / 2, r + 1},     {r + 1, -h / 2},          {-r - 1 - w, -h / 2},
                                {r + 6, -r - h - 4},  {-r - 6 - w, r + 4}, {-w / 2, -r - 2 * h - 1}, {-w / 2, r + h + 1}};
    const Row& row = at.rowOf(static_cast<size_t>(input.clipped[m.clipped].site - 1));
    for (const auto& place : places) {
      const ChartBox box{m.x + place[0], m.y + place[1], m.x + place[0] + w, m.y + place[1] + h};
      if (box.left < row.area.left || box.right > Width || box.top < row.area.top - 12 || box.bottom > row.labelTop - 10)
        continue;
      if (!taken.free(box)) continue;
      m.label = box;
      taken.add(box);
      break;
    }
    if (!m.label) g.unplaced.push_back(number);
  }
  std::sort(g.unplaced.begin(), g.unplaced.end());
  return g;
}

namespace {

/// The symbol of a value clipped at `level`, of radius `r` about (cx, cy):
/// an outline only, so that the point inside shows through.
void clippedSymbol(MarkupWriter& svg, Level level, double cx, double cy, double r) {
  const std::string ink(Ink);
  if (level == Level::analysis) {
    svg.empty("circle", {{"cx", coordinate(cx)}, {"cy", coordinate(cy)}, {"r", coordinate(r)}, {"fill", "none"},
                         {"stroke", ink}, {"stroke-width", "1.5"}});
    return;
  }
  std::string points;
  const auto corner = [&](double dx, double dy) {
    points += (points.empty() ? "" : " ") + coordinate(cx + dx) + "," + coordinate(cy + dy);
  };
  if (level == Level::sampling) {
    corner(0, -r), corner(r, 0), corner(0, r), corner(-r, 0);
  } else {
    corner(-r, -r), corner(r, -r), corner(r, r), corner(-r, r);
  }
  svg.empty("polygon", {{"points", points}, {"fill", "none"}, {"stroke", ink}, {"stroke-width", "1.5"}});
}

/// The legend: the samples, and the robust mean and the clipped kinds that occur.
void chartLegend(MarkupWriter& svg, const DuplicateChartInput& input, const ChartLayout& at) {
  svg.open("g", {{"class", "legend"}});
  double x = PlotLeft;
  const double legendY = 38;
  for (int32_t j = 0; j < at.samples; ++j)
    x = legendEntry(svg, x, legendY, "sample " + std::to_string(j + 1),
                    [&](double cx, double cy) { marker(svg, sampleStyle(j), cx, cy, 8); });
  if (input.robustMean)  // an unbalanced element has none
    x = legendEntry(svg, x + 8, legendY, "robust mean", [&](double cx, double cy) {
      svg.empty("line", {{"x1", coordinate(cx - 10)}, {"x2", coordinate(cx + 6)}, {"y1", coordinate(cy)},
                         {"y2", coordinate(cy)}, {"stroke", std::string(Ink)}, {"stroke-width", "1.5"},
                         {"stroke-dasharray", "5 3"}});
    });
  const struct {
    Level level;
    const char* text;
  } kinds[] = {{Level::analysis, "clipped analysis"},
               {Level::sampling, "clipped sample mean"},
               {Level::geochem, "clipped site mean"}};
  for (const auto& kind : kinds) {
    const bool occurs = std::any_of(input.clipped.begin(), input.clipped.end(),
                                    [&](const DownWeightedValue& m) { return m.level == kind.level; });
    if (occurs)
      x = legendEntry(svg, x + 8, legendY, kind.text,
                      [&](double cx, double cy) { clippedSymbol(svg, kind.level, cx, cy, 6); });
  }
  svg.close();
}

/// The axes of every row: the site bands, shaded in turn, behind
/// everything else; the value axis; the site labels; and the x axis title.
void chartAxes(MarkupWriter& svg, const DuplicateChartInput& input, const ChartLayout& at) {
  svg.open("g", {{"class", "axes"}});
  for (const Row& row : at.rows) {
    const PlotArea& area = row.area;
    // Every other site's band shaded, as one path.
    CompactPath bands;
    for (size_t i = row.first + 1; i < row.first + row.count; i += 2) {
      bands.moveTo(at.siteX(i) - at.band / 2, area.top);
      bands.box(at.band, area.height);
    }
    if (!bands.empty()) svg.empty("path", {{"class", "bands"}, {"d", bands.text()}, {"fill", "#f2f2f2"}});
    valueAxis(svg, area, at.ticks, row.first == 0 ? std::string_view(input.valueLabel) : std::string_view());
    svg.open("g", {{"class", "sites"}, {"font-size", "11"}, {"text-anchor", at.slanted ? "end" : "middle"},
                   {"fill", std::string(Ink)}});
    for (size_t i = row.first; i < row.first + row.count; i += at.labelEvery) {
      const std::string lx = coordinate(at.siteX(i));
      const std::string ly = coordinate(row.labelTop);
      if (at.slanted)
        svg.leaf("text", {{"x", lx}, {"y", ly}, {"transform", "rotate(-45 " + lx + " " + ly + ")"}}, input.sites[i].label);
      else
        svg.leaf("text", {{"x", lx}, {"y", ly}}, input.sites[i].label);
    }
    svg.close();
  }
  svg.leaf("text", {{"x", coordinate(PlotLeft + (Width - PlotLeft - PlotRight) / 2)}, {"y", coordinate(at.height - 8)},
                    {"font-size", "12"}, {"text-anchor", "middle"}, {"fill", std::string(Ink)}},
           "site");
  svg.close();
}

/// The robust mean as a dashed line across each row, under the points.
void robustMeanLine(MarkupWriter& svg, double mean, const ChartLayout& at) {
  for (const Row& row : at.rows) {
    const std::string y = coordinate(yOf(row.area, at.ticks, mean));
    svg.empty("line", {{"class", "robust-mean"}, {"x1", coordinate(row.area.left)}, {"x2", coordinate(row.area.right())},
                       {"y1", y}, {"y2", y}, {"stroke", std::string(Ink)}, {"stroke-width", "1.5"},
                       {"stroke-dasharray", "5 3"}});
  }
}

/// The lowest and highest value of sample `j` of `site`, if it has any.
std::optional<std::pair<double, double>> sampleSpan(const SiteData& site, int32_t j, const ChartLayout& at) {
  std::optional<std::pair<double, double>> span;
  for (int32_t k = 0; k < at.analyses; ++k)
    if (const auto v = cellValue(site, j, k, at.analyses))
      span = span ? std::pair{std::min(span->first, *v), std::max(span->second, *v)} : std::pair{*v, *v};
  return span;
}

/// Sample `j` of site `i`: a line from its lowest to its highest analysis,
/// then the points, in a group that names the site and sample (1-based);
/// nothing when it has no value.
void samplePoints(MarkupWriter& svg, const SiteData& site, size_t i, int32_t j, const ChartLayout& at) {
  const SeriesStyle style = sampleStyle(j);
  const double sx = at.sampleX(i, j);
  const auto span = sampleSpan(site, j, at);
  if (!span) return;
  svg.open("g", {{"class", "sample"}, {"data-site", std::to_string(i + 1)}, {"data-sample", std::to_string(j + 1)}});
  if (span->first < span->second)
    svg.empty("line", {{"x1", coordinate(sx)}, {"x2", coordinate(sx)}, {"y1", coordinate(at.y(i, span->first))},
                       {"y2", coordinate(at.y(i, span->second))}, {"stroke", std::string(style.colour)},
                       {"stroke-width", "1.5"}});
  for (int32_t k = 0; k < at.analyses; ++k)
    if (const auto v = cellValue(site, j, k, at.analyses)) marker(svg, style, sx, at.y(i, *v), at.size);
  svg.close();
}

/// Every sample `j` of the sites of `row` as few paths: the lines joining
/// each sample's analyses (where they show beyond the points), then its points (circles and squares as the
/// round and square caps of dots, an open one with a white dot inside; the
/// other shapes as outlines).
void sampleSeries(MarkupWriter& svg, const DuplicateChartInput& input, const Row& row, int32_t j, const ChartLayout& at) {
  const SeriesStyle style = sampleStyle(j);
  CompactPath lines, points(true);  // the points in whole units: a tenth of a unit is never seen
  const double h = at.size / 2;
  for (size_t i = row.first; i < row.first + row.count; ++i) {
    const auto span = sampleSpan(input.sites[i], j, at);
    if (!span) continue;
    const double sx = at.sampleX(i, j);
    // A line no longer than a point would be hidden under the points.
    if (at.y(i, span->first) - at.y(i, span->second) > at.size) {
      lines.moveTo(sx, at.y(i, span->first));
      lines.down(at.y(i, span->second) - at.y(i, span->first));
    }
    for (int32_t k = 0; k < at.analyses; ++k) {
      const auto v = cellValue(input.sites[i], j, k, at.analyses);
      if (!v) continue;
      const double y = at.y(i, *v);
      switch (style.shape) {
        case Shape::circle:
        case Shape::square: points.moveTo(sx, y), points.dot(); break;
        case Shape::triangle: points.moveTo(sx, y - h * 1.1), points.outline({{h * 1.1, h * 2.2}, {-h * 2.2, 0}}); break;
        case Shape::diamond:
          points.moveTo(sx, y - h * 1.25), points.outline({{h * 1.1, h * 1.25}, {-h * 1.1, h * 1.25}, {-h * 1.1, -h * 1.25}});
          break;
        case Shape::invertedTriangle:
          points.moveTo(sx, y + h * 1.1), points.outline({{h * 1.1, -h * 2.2}, {-h * 2.2, 0}});
          break;
      }
    }
  }
  const std::string colour(style.colour);
  svg.open("g", {{"class", "series"}, {"data-sample", std::to_string(j + 1)}});
  if (!lines.empty())
    svg.empty("path", {{"d", lines.text()}, {"stroke", colour}, {"stroke-width", "1.2"}, {"fill", "none"}});
  if (!points.empty()) {
    const bool dots = style.shape == Shape::circle || style.shape == Shape::square;
    const std::string cap = style.shape == Shape::circle ? "round" : "square";
    if (dots) {
      const double side = style.shape == Shape::circle ? at.size : at.size * 0.9;
      svg.empty("path", {{"class", "points"}, {"d", points.text()}, {"stroke", colour}, {"stroke-width", coordinate(side)},
                         {"stroke-linecap", cap}, {"fill", "none"}});
      if (!style.filled)
        svg.empty("path", {{"d", points.text()}, {"stroke", "white"}, {"stroke-width", coordinate(std::max(side - 2.4, 0.6))},
                           {"stroke-linecap", cap}, {"fill", "none"}});
    } else {
      svg.empty("path", {{"class", "points"}, {"d", points.text()}, {"fill", style.filled ? colour : "white"},
                         {"stroke", colour}, {"stroke-width", "1"}});
    }
  }
  svg.close();
}

/// The outline of a value clipped at `level` as commands of a path.
void outlinePath(CompactPath& d, Level level, double cx, double cy, double r) {
  if (level == Level::analysis) {  // a circle as two half circles
    d.moveTo(cx - r, cy);
    d.arcs(r);
  } else if (level == Level::sampling) {
    d.moveTo(cx, cy - r);
    d.outline({{r, r}, {-r, r}, {-r, -r}});
  } else {
    d.moveTo(cx - r, cy - r);
    d.box(2 * r, 2 * r);
  }
}

/// The clipped values' outlines, under the points, and their numbers: each
/// a group of its own; on a chart of many sites the outlines of each kind
/// as one path and the numbers in one group.
void clippedMarks(MarkupWriter& svg, const DuplicateChartInput& input, const DuplicateChartGeometry& g) {
  const bool many = input.sites.size() > MaxSitesInGroups;
  CompactPath unnumbered, rings;
  std::vector<std::pair<size_t, const DuplicateChartGeometry::Mark*>> numbers;
  for (const DuplicateChartGeometry::Mark& m : g.marks) {
    const size_t number = m.clipped < input.numbers.size() ? input.numbers[m.clipped] : 0;
    const Level level = input.clipped[m.clipped].level;
    if (many) {
      if (level == Level::analysis)
        rings.moveTo(m.x, m.y), rings.dot();
      else
        outlinePath(unnumbered, level, m.x, m.y, m.radius);
      if (number > 0 && m.label) numbers.push_back({number, &m});
      continue;
    }
    if (number > 0)
      svg.open("g", {{"class", "clipped"}, {"data-mark", std::to_string(number)}});
    else
      svg.open("g", {{"class", "clipped"}});
    clippedSymbol(svg, level, m.x, m.y, m.radius);
    if (m.label)
      svg.leaf("text", {{"x", coordinate(m.label->left + 1)}, {"y", coordinate(m.label->bottom - 2)}, {"font-size", "10"},
                        {"font-weight", "bold"}, {"fill", std::string(Ink)}},
               std::to_string(number));
    svg.close();
  }
  if (!unnumbered.empty())
    svg.empty("path", {{"class", "clipped"}, {"d", unnumbered.text()}, {"fill", "none"}, {"stroke", std::string(Ink)},
                       {"stroke-width", "1.2"}});
  // The rings as the round caps of dots: an ink disc with a white one
  // inside, under the points (every ring of a chart has the same radius).
  if (!rings.empty() && !g.marks.empty()) {
    const double r = g.marks.front().radius;
    for (const auto& [colour, width] : {std::pair{std::string(Ink), 2 * r + 1.2}, std::pair{std::string("white"), 2 * r - 1.2}})
      svg.empty("path", {{"class", "clipped"}, {"d", rings.text()}, {"stroke", colour}, {"stroke-width", coordinate(width)},
                         {"stroke-linecap", "round"}, {"fill", "none"}});
  }
  if (numbers.empty()) return;
  svg.open("g", {{"class", "numbers"}, {"font-size", "10"}, {"font-weight", "bold"}, {"fill", std::string(Ink)}});
  for (const auto& [number, m] : numbers)
    svg.leaf("text", {{"data-mark", std::to_string(number)}, {"x", coordinate(m->label->left + 1)},
                      {"y", coordinate(m->label->bottom - 2)}},
             std::to_string(number));
  svg.close();
}

}  // namespace

std::string duplicateChartSvg(const DuplicateChartInput& input) {
  MarkupWriter svg;
  writeDuplicateChart(svg, input);
  return svg.finish();
}

void writeDuplicateChart(MarkupWriter& svg, const DuplicateChartInput& input) {
  const ChartLayout at = chartLayout(input);
  const DuplicateChartGeometry geometry = duplicateChartGeometry(input);
  openChart(svg, Width, at.height, input.title);
  // The robust mean is a figure: the chart says which arithmetic gave it.
  if (!input.arithmetic.empty()) svg.leaf("desc", {}, "arithmetic: " + input.arithmetic);
  chartLegend(svg, input, at);
  chartAxes(svg, input, at);
  if (input.robustMean) robustMeanLine(svg, *input.robustMean, at);
  clippedMarks(svg, input, geometry);
  if (input.sites.size() <= MaxSitesInGroups) {
    for (size_t i = 0; i < input.sites.size(); ++i)
      for (int32_t j = 0; j < at.samples; ++j) samplePoints(svg, input.sites[i], i, j, at);
  } else {
    for (const Row& row : at.rows)
      for (int32_t j = 0; j < at.samples; ++j) sampleSeries(svg, input, row, j, at);
  }
  svg.close();
}

}  // namespace nestanova::summary
