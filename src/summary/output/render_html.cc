#include "summary/output/render_html.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "summary/output/markup_writer.h"
#include "summary/common/program.h"
#include "summary/output/report_charts.h"
#include "summary/output/significant_digits.h"
#include "summary/figures/warnings.h"

namespace nestanova::summary {
namespace {

constexpr std::string_view Style = R"(
body { font-family: sans-serif; color: #222; max-width: 60em; margin: 1.5em auto; padding: 0 1em; }
h1 { font-size: 1.5em; } h2 { font-size: 1.25em; margin-top: 2em; } h3 { font-size: 1.05em; }
table { border-collapse: collapse; margin: 0.5em 0 1em; }
th, td { border: 1px solid #bbb; padding: 0.2em 0.5em; }
th { background: #eee; text-align: left; font-weight: 600; }
td.num { text-align: right; font-variant-numeric: tabular-nums; }
td.disagree { font-weight: bold; background: #fde3c8; }
tr.robust td { border-top: 2px solid #888; }
.flag { font-weight: bold; }
figure { margin: 1em 0; break-inside: avoid; }
figcaption { font-size: 0.9em; color: #444; }
table.figures { font-size: 0.9em; }
svg { max-width: 100%; height: auto; }
@media print { body { max-width: none; margin: 0; font-size: 10pt; } section { break-before: page; } }
)";

std::string designText(const Design& d) {
  return std::to_string(d.sites) + " sites × " + std::to_string(d.samples) + " samples × " +
         std::to_string(d.analyses) + " analyses";
}

/// The command line as it could be typed again: arguments with blanks or
/// quotes are quoted.
std::string commandText(const std::vector<std::string>& arguments) {
  std::string text(ProgramName);
  for (const std::string& a : arguments) {
    const bool plain = !a.empty() && a.find_first_of(" \t'\"\\$`") == std::string::npos;
    text += " ";
    if (plain) {
      text += a;
    } else {
      text += "'";
      for (const char c : a) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
      text += "'";
    }
  }
  return text;
}

/// A figure cell: five digits shown, the JSON figure in the title.
template <typename T>
void figureCell(MarkupWriter& html, const std::optional<T>& value, std::string figure, bool disagree = false) {
  const std::string cls = disagree ? "num disagree" : "num";
  if (value)
    html.leaf("td", {{"class", cls}, {"data-figure", std::move(figure)}, {"title", shortest(*value)}}, forPeople(*value));
  else
    html.leaf("td", {{"class", cls}, {"data-figure", std::move(figure)}}, "-");
}

void boolCell(MarkupWriter& html, const std::optional<bool>& value, std::string figure) {
  html.leaf("td", {{"data-figure", std::move(figure)}}, value ? (*value ? "yes" : "no") : "-");
}

/// The figures of the report's table of figures and of its table of
/// shares, by their ids in the table of figures.
constexpr std::string_view FiguresColumns[] = {"mean",    "sigma_geochem", "sigma_sampling",  "sigma_analysis",
                                               "sigma_measurement", "coverage", "U", "U_percent",
                                               "fit_for_purpose"};
constexpr std::string_view SharesColumns[] = {"share_geochem", "share_sampling", "share_analysis", "share_measurement",
                                              "sigma_total"};

/// A figure's label as the report heads its column: the Greek letter for sigma.
std::string headOf(const Figure& figure, const SummaryReport& report) {
  std::string label = figureLabel(figure, report, ElementReport{});
  if (label.starts_with("sigma ")) label.replace(0, 5, "σ");
  return label;
}

/// The cell of one figure of one method; `disagree` marks a sigma whose
/// methods differ.
void figureCellOf(MarkupWriter& html, const Figure& figure, const FigureSource& source, bool disagree = false) {
  const std::string path = std::string(source.robust ? "robust." : "classical.") + std::string(figure.json);
  const std::optional<FigureValue> value = figureValue(figure, source);
  if (value && std::holds_alternative<float>(*value))
    figureCell(html, std::optional<float>(std::get<float>(*value)), path, disagree);
  else if (value && std::holds_alternative<double>(*value))
    figureCell(html, std::optional<double>(std::get<double>(*value)), path, disagree);
  else if (figure.unit == FigureUnit::yesNo)
    boolCell(html, value && std::holds_alternative<bool>(*value) ? std::optional<bool>(std::get<bool>(*value))
                                                                : std::nullopt,
             path);
  else
    figureCell(html, std::optional<double>(), path, disagree);
}

void headerTable(MarkupWriter& html, const SummaryReport& report) {
  html.open("table", {{"class", "run"}});
  const auto row = [&](std::string_view label, const std::string& value) {
    html.open("tr");
    html.leaf("th", {}, label);
    html.leaf("td", {}, value);
    html.close();
  };
  row("data file", report.file);
  row("read as", report.inputFormat);
  row("design", designText(report.design));
  row("elements", std::to_string(report.elements.size()));
  row("unit", report.unit.empty() ? "not given" : report.unit);
  row("scale", report.logScale ? "ln x (--log): every figure is of the logarithms" : "the values as read");
  row("coverage factor", report.coverageFromFreedom
                             ? "k from Student's t for the degrees of freedom, at " + shortest(report.confidence) + " %"
                             : "K = " + shortest(report.coverage));
  row("bootstrap", report.resamples > 0 ? std::to_string(report.resamples) + " resamples of the sites, seed " +
                                              std::to_string(report.seed)
                                        : "none");
  row("options", commandText(report.arguments));
  row("date", report.date);
  row("program", std::string(ProgramName) + " " + std::string(ProgramVersion));
  html.close();
  if (!report.warnings.empty()) {
    html.leaf("h3", {}, "Warnings of the reading");
    html.open("ul", {{"class", "warnings"}});
    for (const std::string& warning : report.warnings) html.leaf("li", {}, warning);
    html.close();
  }
}

/// "robust = 0.41 × classical"; two decimals say enough of a ratio.
std::string ratioText(double ratio) {
  if (std::isinf(ratio)) return "classical 0, robust above 0";
  char text[48];
  std::snprintf(text, sizeof text, "robust = %.2f × classical", ratio);
  return text;
}

/// The head of the figures table: a column per figure, k only with
/// --coverage t.
void figuresHead(MarkupWriter& html, const SummaryReport& report) {
  html.open("thead");
  html.open("tr");
  std::vector<std::string> heads = {"element", "method"};
  for (const std::string_view id : FiguresColumns)
    if (std::string head = headOf(*figureById(id), report); !head.empty()) heads.push_back(std::move(head));
  heads.push_back("robust and classical");
  for (const std::string& head : heads) html.leaf("th", {}, head);
  html.close();
  html.close();
}

/// The cell that says whether the robust and classical sigmas agree, or
/// flags the levels where they do not, with their ratios.
void agreementCell(MarkupWriter& html, const std::vector<Disagreement>& flags) {
  html.open("td", {{"rowspan", "2"}});
  if (flags.empty()) {
    html.text("agree");
  } else {
    std::string levels, ratios;
    for (const Disagreement& d : flags) {
      levels += (levels.empty() ? "" : ", ") + d.level;
      ratios += (ratios.empty() ? "" : "; ") + d.level + ": " + ratioText(d.ratio);
    }
    html.open("span", {{"class", "flag"}, {"title", ratios}});
    html.text("outliers? " + levels);
    html.close();
  }
  html.close();
}

/// The row of one method of `element`; the robust row, first, also names
/// the element and holds the agreement of the two.
void methodRow(MarkupWriter& html, const SummaryReport& report, const ElementReport& element, bool robust,
               const std::vector<Disagreement>& flags) {
  const auto disagrees = [&](std::string_view level) {
    for (const Disagreement& d : flags)
      if (d.level == level) return true;
    return false;
  };
  const std::string method = robust ? "robust" : "classical";
  html.open("tr", {{"class", method}, {"data-element", std::to_string(element.element)}});
  if (robust)
    html.leaf("th", {{"rowspan", "2"}}, std::to_string(element.element) + (element.name.empty() ? "" : " " + element.name));
  html.leaf("td", {}, method);
  const FigureSource source{report, element, robust};
  for (const std::string_view id : FiguresColumns) {
    const Figure& figure = *figureById(id);
    if (headOf(figure, report).empty()) continue;
    figureCellOf(html, figure, source, id.starts_with("sigma_") && disagrees(id.substr(6)));
  }
  if (robust) agreementCell(html, flags);
  html.close();
}

void figuresTable(MarkupWriter& html, const SummaryReport& report) {
  html.open("table", {{"class", "figures"}, {"id", "figures"}});
  figuresHead(html, report);
  html.open("tbody");
  for (const ElementReport& element : report.elements) {
    const std::vector<Disagreement> flags = disagreements(element);
    for (const bool robust : {true, false}) methodRow(html, report, element, robust, flags);
  }
  html.close();
  html.close();
  html.leaf("p", {},
            "Robust figures first. A flagged level is one whose robust and classical sigma differ by more than a "
            "factor of " + shortest(SigmaRatioLimit) + ": values there are out of line with the rest. "
            "Fit for purpose: the measurement (sampling and analysis) makes up at most " +
                shortest(report.fitMax) + " % of the total variance.");
}

const char* clippedValueName(Level level) {
  switch (level) {
    case Level::analysis: return "analysis";
    case Level::sampling: return "sample mean";
    case Level::geochem: return "site mean";
  }
  return "";
}

/// The counts of the final Huber passes, and the list of the values they
/// clipped, numbered as the marks on the duplicate chart.
void clippedList(MarkupWriter& html, const ElementReport& element) {
  if (element.robust.clipped) {
    const ClippedCounts& c = *element.robust.clipped;
    html.open("p");
    html.text("Values the final Huber pass clipped: ");
    const struct {
      const char* level;
      int64_t count;
    } counts[] = {{"geochem", c.geochem}, {"sampling", c.sampling}, {"analysis", c.analysis}};
    for (size_t i = 0; i < 3; ++i) {
      html.text(std::string(i ? ", " : "") + counts[i].level + " ");
      html.leaf("span", {{"data-figure", std::string("robust.clipped.") + counts[i].level}},
                std::to_string(counts[i].count));
    }
    html.text(".");
    html.close();
  }
  if (element.downWeighted.empty()) return;
  html.open("table", {{"class", "clipped"}});
  html.open("tr");
  for (const char* head : {"mark", "level", "site", "sample", "analysis", "value", "residual (robust sigmas)"})
    html.leaf("th", {}, head);
  html.close();
  for (size_t n = 0; n < element.downWeighted.size(); ++n) {
    const DownWeightedValue& v = element.downWeighted[n];
    const std::string figure = "down_weighted." + std::to_string(n) + ".";
    html.open("tr", {{"data-element", std::to_string(element.element)}});
    html.leaf("td", {{"class", "num"}}, std::to_string(n + 1));
    html.leaf("td", {}, clippedValueName(v.level));
    html.leaf("td", {}, siteLabel(element, v.site));
    html.leaf("td", {{"class", "num"}}, v.sample > 0 ? std::to_string(v.sample) : "-");
    html.leaf("td", {{"class", "num"}}, v.analysis > 0 ? std::to_string(v.analysis) : "-");
    figureCell(html, std::optional<float>(v.value), figure + "value");
    figureCell(html, std::isfinite(v.residual) ? std::optional<double>(v.residual) : std::nullopt, figure + "residual");
    html.close();
  }
  html.close();
}

void sharesTable(MarkupWriter& html, const SummaryReport& report, const ElementReport& element) {
  html.open("table", {{"class", "shares"}});
  html.open("tr");
  html.leaf("th", {}, "method");
  for (const std::string_view id : SharesColumns) html.leaf("th", {}, headOf(*figureById(id), report));
  html.close();
  for (const bool robust : {true, false}) {
    html.open("tr", {{"data-element", std::to_string(element.element)}});
    html.leaf("td", {}, robust ? "robust" : "classical");
    for (const std::string_view id : SharesColumns) figureCellOf(html, *figureById(id), {report, element, robust});
    html.close();
  }
  html.close();
}

void intervalTable(MarkupWriter& html, const ElementReport& element) {
  const BootstrapIntervals& b = *element.intervals;
  html.open("table", {{"class", "intervals"}});
  html.open("tr");
  for (const char* head : {"robust sigma", "95 % low", "95 % high"}) html.leaf("th", {}, head);
  html.close();
  const auto row = [&](const char* level, const auto& interval) {
    html.open("tr", {{"data-element", std::to_string(element.element)}});
    html.leaf("td", {}, level);
    const std::string figure = std::string("robust.interval.") + level;
    using Value = std::optional<std::decay_t<decltype(interval->first)>>;
    figureCell(html, interval ? Value(interval->first) : Value(), figure + ".0");
    figureCell(html, interval ? Value(interval->second) : Value(), figure + ".1");
    html.close();
  };
  row("geochem", b.sigmaGeochem);
  row("sampling", b.sigmaSampling);
  row("analysis", b.sigmaAnalysis);
  row("measurement", b.measurementSigma);
  row("total", b.totalSigma);
  html.close();
}

void notes(MarkupWriter& html, const ElementReport& element) {
  std::vector<std::string> lines;
  for (const std::string& note : element.robust.notes) lines.push_back("robust: " + note);
  if (element.intervals)
    for (const std::string& note : element.intervals->notes) lines.push_back("robust: " + note);
  for (const std::string& note : element.classical.notes) lines.push_back("classical: " + note);
  for (const std::string& warning : element.warnings) lines.push_back("warning: " + warning);
  if (lines.empty()) return;
  html.leaf("h3", {}, "Notes and warnings");
  html.open("ul", {{"class", "notes"}});
  for (const std::string& line : lines) html.leaf("li", {}, line);
  html.close();
}

void elementSection(MarkupWriter& html, const SummaryReport& report, const ElementReport& element) {
  html.open("section", {{"id", "element-" + std::to_string(element.element)}, {"class", "element"}});
  html.leaf("h2", {}, elementTitle(element));
  html.open("figure", {{"class", "duplicates"}});
  html.markup(duplicateChartSvg(duplicateChartInput(report, element)));
  html.leaf("figcaption", {},
            "Each site's samples side by side, each sample's analyses joined by a line; the dashed line is the "
            "robust mean.");
  html.close();
  clippedList(html, element);
  html.open("figure", {{"class", "shares"}});
  html.markup(varianceShareSvg(varianceShareInput(element)));
  html.close();
  sharesTable(html, report, element);
  if (const auto sigmas = sigmaIntervalInput(report, element)) {
    html.open("figure", {{"class", "intervals"}});
    html.markup(sigmaIntervalSvg(*sigmas));
    html.close();
    intervalTable(html, element);
  }
  notes(html, element);
  html.close();
}

}  // namespace

std::vector<Disagreement> disagreements(const ElementReport& element) {
  std::vector<Disagreement> found;
  const MethodSummary& c = element.classical;
  const MethodSummary& r = element.robust;
  const struct {
    const char* level;
    std::optional<float> classical, robust, classicalShare, robustShare;
  } levels[] = {{"geochem", c.sigmaGeochem, r.sigmaGeochem, c.shareGeochem, r.shareGeochem},
                {"sampling", c.sigmaSampling, r.sigmaSampling, c.shareSampling, r.shareSampling},
                {"analysis", c.sigmaAnalysis, r.sigmaAnalysis, c.shareAnalysis, r.shareAnalysis}};
  for (const auto& l : levels) {
    if (!sigmasDisagree(l.classical, l.robust, l.classicalShare, l.robustShare)) continue;
    found.push_back({l.level, *l.classical == 0.0f ? std::numeric_limits<double>::infinity()
                                                   : static_cast<double>(*l.robust) / *l.classical});
  }
  return found;
}

std::string renderHtml(const SummaryReport& report) {
  MarkupWriter html;
  html.markup("<!DOCTYPE html>\n");
  html.open("html", {{"xmlns", "http://www.w3.org/1999/xhtml"}, {"lang", "en"}});
  html.open("head");
  html.empty("meta", {{"charset", "utf-8"}});
  html.leaf("title", {}, std::string(ProgramName) + ": " + report.file);
  html.leaf("style", {}, Style);
  html.close();
  html.open("body");
  html.leaf("h1", {}, "Duplicate analysis of " + report.file);
  headerTable(html, report);
  html.leaf("h2", {}, "Figures of every element");
  figuresTable(html, report);
  for (const ElementReport& element : report.elements) elementSection(html, report, element);
  return html.finish();
}

std::string renderSvg(const SummaryReport& report, const ElementReport& element) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + duplicateChartSvg(duplicateChartInput(report, element));
}

}  // namespace nestanova::summary
