#include "summary/output/duplicate_chart.h"

#include <algorithm>
#include <cmath>

#include "summary/output/chart_parts.h"
#include "summary/output/markup_writer.h"

namespace nestanova::summary {
namespace {

constexpr double Width = 760, PlotTop = 58, PlotHeight = 230, LabelChar = 6.5;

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

/// Where everything goes: the plot area, the site bands and their labels,
/// the value axis and the size of the points.
struct ChartLayout {
  PlotArea area;
  int32_t samples, analyses;
  double band;          ///< width of a site's band
  size_t labelEvery;    ///< a site label every this many sites
  bool slanted;         ///< site labels at 45 degrees
  double height;        ///< of the whole chart
  AxisTicks ticks;
  double size;          ///< of a point

  /// x of sample `sample` (0-based) of site `site` (0-based).
  double sampleX(size_t site, int32_t sample) const {
    return area.left + (static_cast<double>(site) + (sample + 1.0) / (samples + 1.0)) * band;
  }
};

/// The layout of `input`'s chart. Site labels: one per 14 units at most,
/// slanting when the longest label is wider than the room a label has.
ChartLayout chartLayout(const DuplicateChartInput& input) {
  const size_t sites = std::max<size_t>(input.sites.size(), 1);
  ChartLayout at{PlotArea{70, PlotTop, Width - 70 - 20, PlotHeight}, std::max(input.samples, 1),
                 std::max(input.analyses, 1), 0, 0, false, 0, AxisTicks{}, 0};
  size_t longest = 1;
  for (const SiteData& site : input.sites) longest = std::max(longest, site.label.size());
  at.band = at.area.width / static_cast<double>(sites);
  at.labelEvery = static_cast<size_t>(std::ceil(14.0 / at.band));
  at.slanted = LabelChar * static_cast<double>(longest) > at.band * static_cast<double>(at.labelEvery) - 4;
  const double labelDepth =
      at.slanted ? 0.72 * LabelChar * static_cast<double>(std::min<size_t>(longest, 18)) + 8 : 14;
  at.height = PlotTop + PlotHeight + 16 + labelDepth + 16;
  const auto range = valueRange(input);
  at.ticks = range ? niceTicks(range->first, range->second, 6) : niceTicks(0, 0, 5);
  at.size = std::clamp(at.band / (at.samples + 1) * 0.7, 3.0, 9.0);
  return at;
}

/// The symbol of a value clipped at `level`, of radius `r` about (cx, cy).
void clippedSymbol(MarkupWriter& svg, Level level, double cx, double cy, double r) {
  if (level == Level::analysis)
    svg.empty("circle", {{"cx", coordinate(cx)}, {"cy", coordinate(cy)}, {"r", coordinate(r)}, {"fill", "none"},
                         {"stroke", std::string(Ink)}, {"stroke-width", "2"}});
  else if (level == Level::sampling)
    marker(svg, {Shape::diamond, Ink, false}, cx, cy, 2 * r);
  else
    marker(svg, {Shape::square, Ink, false}, cx, cy, 2 * r);
}

/// The legend: the samples, and the robust mean and the clipped kinds that occur.
void chartLegend(MarkupWriter& svg, const DuplicateChartInput& input, const ChartLayout& at) {
  svg.open("g", {{"class", "legend"}});
  double x = at.area.left;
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

/// The axes: the site bands, shaded in turn, behind everything else; the
/// value axis; the site labels and the x axis title.
void chartAxes(MarkupWriter& svg, const DuplicateChartInput& input, const ChartLayout& at) {
  const PlotArea& area = at.area;
  svg.open("g", {{"class", "axes"}});
  for (size_t i = 1; i < input.sites.size(); i += 2)
    svg.empty("rect", {{"x", coordinate(area.left + static_cast<double>(i) * at.band)}, {"y", coordinate(area.top)},
                       {"width", coordinate(at.band)}, {"height", coordinate(area.height)}, {"fill", "#f2f2f2"}});
  valueAxis(svg, area, at.ticks, input.valueLabel);
  for (size_t i = 0; i < input.sites.size(); i += at.labelEvery) {
    const std::string lx = coordinate(area.left + (static_cast<double>(i) + 0.5) * at.band);
    const std::string ly = coordinate(area.bottom() + 16);
    if (at.slanted)
      svg.leaf("text", {{"x", lx}, {"y", ly}, {"font-size", "11"}, {"text-anchor", "end"}, {"fill", std::string(Ink)},
                        {"transform", "rotate(-45 " + lx + " " + ly + ")"}},
               input.sites[i].label);
    else
      svg.leaf("text", {{"x", lx}, {"y", ly}, {"font-size", "11"}, {"text-anchor", "middle"}, {"fill", std::string(Ink)}},
               input.sites[i].label);
  }
  svg.leaf("text", {{"x", coordinate(area.left + area.width / 2)}, {"y", coordinate(at.height - 8)}, {"font-size", "12"},
                    {"text-anchor", "middle"}, {"fill", std::string(Ink)}},
           "site");
  svg.close();
}

/// The robust mean as a dashed line across the plot, under the points.
void robustMeanLine(MarkupWriter& svg, double mean, const ChartLayout& at) {
  const std::string y = coordinate(yOf(at.area, at.ticks, mean));
  svg.empty("line", {{"class", "robust-mean"}, {"x1", coordinate(at.area.left)}, {"x2", coordinate(at.area.right())},
                     {"y1", y}, {"y2", y}, {"stroke", std::string(Ink)}, {"stroke-width", "1.5"},
                     {"stroke-dasharray", "5 3"}});
}

/// Sample `j` of site `i`: a line from its lowest to its highest analysis,
/// then the points, in a group that names the site and sample (1-based);
/// nothing when it has no value.
void samplePoints(MarkupWriter& svg, const SiteData& site, size_t i, int32_t j, const ChartLayout& at) {
  const SeriesStyle style = sampleStyle(j);
  const double sx = at.sampleX(i, j);
  std::optional<std::pair<double, double>> span;
  for (int32_t k = 0; k < at.analyses; ++k) {
    const size_t cell = static_cast<size_t>(j) * static_cast<size_t>(at.analyses) + static_cast<size_t>(k);
    if (cell >= site.cells.size() || !site.cells[cell]) continue;
    const double v = *site.cells[cell];
    span = span ? std::pair{std::min(span->first, v), std::max(span->second, v)} : std::pair{v, v};
  }
  if (!span) return;
  svg.open("g", {{"class", "sample"}, {"data-site", std::to_string(i + 1)}, {"data-sample", std::to_string(j + 1)}});
  if (span->first < span->second)
    svg.empty("line", {{"x1", coordinate(sx)}, {"x2", coordinate(sx)}, {"y1", coordinate(yOf(at.area, at.ticks, span->first))},
                       {"y2", coordinate(yOf(at.area, at.ticks, span->second))}, {"stroke", std::string(style.colour)},
                       {"stroke-width", "1.5"}});
  for (int32_t k = 0; k < at.analyses; ++k) {
    const size_t cell = static_cast<size_t>(j) * static_cast<size_t>(at.analyses) + static_cast<size_t>(k);
    if (cell < site.cells.size() && site.cells[cell]) marker(svg, style, sx, yOf(at.area, at.ticks, *site.cells[cell]), at.size);
  }
  svg.close();
}

/// The clipped values, numbered as in the list under the chart.
void clippedMarks(MarkupWriter& svg, const DuplicateChartInput& input, const ChartLayout& at) {
  for (size_t n = 0; n < input.clipped.size(); ++n) {
    const DownWeightedValue& mark = input.clipped[n];
    if (mark.site < 1 || static_cast<size_t>(mark.site) > input.sites.size()) continue;
    const size_t site = static_cast<size_t>(mark.site - 1);
    const double cx = mark.level == Level::geochem ? at.area.left + (static_cast<double>(site) + 0.5) * at.band
                                                   : at.sampleX(site, std::max(mark.sample - 1, 0));
    const double cy = yOf(at.area, at.ticks, mark.value);
    const double r = at.size / 2 + 4;
    svg.open("g", {{"class", "clipped"}, {"data-mark", std::to_string(n + 1)}});
    clippedSymbol(svg, mark.level, cx, cy, r);
    svg.leaf("text", {{"x", coordinate(cx + r + 2)}, {"y", coordinate(cy - r)}, {"font-size", "11"},
                      {"font-weight", "bold"}, {"fill", std::string(Ink)}},
             std::to_string(n + 1));
    svg.close();
  }
}

}  // namespace

std::string duplicateChartSvg(const DuplicateChartInput& input) {
  const ChartLayout at = chartLayout(input);
  MarkupWriter svg;
  openChart(svg, Width, at.height, input.title);
  chartLegend(svg, input, at);
  chartAxes(svg, input, at);
  if (input.robustMean) robustMeanLine(svg, *input.robustMean, at);
  for (size_t i = 0; i < input.sites.size(); ++i)
    for (int32_t j = 0; j < at.samples; ++j) samplePoints(svg, input.sites[i], i, j, at);
  clippedMarks(svg, input, at);
  return svg.finish();
}

}  // namespace nestanova::summary
