/*
 * Writes the HTML report, and two charts as SVG documents of their own, through a MarkupWriter
 * that feeds the caller's sink. The report runs from the style and the run's settings over a
 * summary of the elements to one section per element, with its statement, charts, tables and
 * notes. Figure cells show a rounded number, keep the full one in the title and name its JSON path
 * in data-figure. The list of down-weighted values is made once per section and shared by chart
 * and table, so that their numbers match. Elements are opened and closed in pairs, so an early
 * return between the two would upset the nesting.
 */
#include "summary/output/render_html.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <type_traits>
#include <variant>

#include "summary/output/markup_writer.h"
#include "summary/common/program.h"
#include "summary/output/report_charts.h"
#include "summary/output/significant_digits.h"
#include "summary/output/statement.h"
#include "summary/figures/warnings.h"

namespace nestanova::summary {
namespace {

// The class names here are those the functions below write, such as "num", "disagree", "failed"
// and "clipped", so a rename has to be made in both places. The print rules stand last because, at
// equal specificity, the later rule wins.
constexpr std::string_view Style = R"(
body { font-family: sans-serif; color: #222; max-width: 60em; margin: 1.5em auto; padding: 0 1em; }
h1 { font-size: 1.5em; } h2 { font-size: 1.25em; margin-top: 2em; } h3 { font-size: 1.05em; }
table { border-collapse: collapse; margin: 0.5em 0 1em; }
th, td { border: 1px solid #bbb; padding: 0.15em 0.45em; }
th { background: #eee; text-align: left; font-weight: 600; }
td.num, table.clipped td, table.statement td { text-align: right; font-variant-numeric: tabular-nums; }
td.disagree { font-weight: bold; background: #fde3c8; }
td.failed, span.failed { font-weight: bold; background: #fde3c8; }
td.verdict { white-space: nowrap; }
.flag { font-weight: bold; }
p.statement { border-left: 4px solid #0072B2; padding: 0.3em 0.8em; background: #f4f8fb; }
figure { margin: 0.8em 0; break-inside: avoid; }
figcaption { font-size: 0.9em; color: #444; }
table.figures, table.statement, table.clipped { font-size: 0.9em; }
tr { break-inside: avoid; }
svg { max-width: 100%; height: auto; }
.running { display: none; }
@page { size: A4; margin: 16mm 14mm 14mm 14mm; }
div.details { display: flex; gap: 0 1.5em; align-items: flex-start; }
div.details > table { flex: none; }
div.down-weighted { flex: 1 1 0; min-width: 0; }
div.charts { display: flex; flex-wrap: wrap; gap: 0 1em; align-items: flex-start; }
div.charts figure { flex: 1 1 22em; }
@media print {
  body { max-width: none; margin: 0; padding: 0; font-size: 8.5pt; }
  h1 { font-size: 14pt; } h2 { margin-top: 0; font-size: 12pt; } h3 { font-size: 9pt; }
  section.element { break-before: page; }
  table.figures, table.statement, table.clipped { font-size: 7.5pt; }
  th, td { padding: 0 0.3em; }
  table.clipped td, table.statement td, table.statement th { white-space: nowrap; line-height: 1.2; }
  figure { margin: 0.3em 0; }
  figure.duplicates svg { max-height: 125mm; }
  figure.differences svg { max-height: 62mm; }
  figure.shares svg, figure.intervals svg { max-height: 45mm; }
}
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
    // An empty argument counts as not plain, so it appears as '' instead of vanishing from the
    // line.
    const bool plain = !a.empty() && a.find_first_of(" \t'\"\\$`") == std::string::npos;
    text += " ";
    if (plain) {
      text += a;
    } else {
      text += "'";
      // Inside single quotes the shell has no escape, so a quote ends the string, stands escaped
      // by itself and starts a new string: it's becomes 'it'\''s'.
      for (const char c : a) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
      text += "'";
    }
  }
  return text;
}

/// A cell with those of its class, figure and title that are not empty.
void cellWith(MarkupWriter& html, const std::string& cls, const std::string& figure, const std::string& title,
              const std::string& text) {
  // The branches differ only in the attributes they pass; data-figure is written in each of them,
  // even for an empty figure.
  if (cls.empty() && title.empty()) html.leaf("td", {{"data-figure", figure}}, text);
  else if (cls.empty()) html.leaf("td", {{"data-figure", figure}, {"title", title}}, text);
  else if (title.empty()) html.leaf("td", {{"class", cls}, {"data-figure", figure}}, text);
  else html.leaf("td", {{"class", cls}, {"data-figure", figure}, {"title", title}}, text);
}

/// A figure cell: five digits shown, the JSON figure in the title.
template <typename T>
void figureCell(MarkupWriter& html, const std::optional<T>& value, std::string figure, std::string cls = "num") {
  // `T` sets the precision of the title: the float 7.4161983 has the title 7.4161983 and shows
  // 7.4162. An empty value shows "-" without a title but keeps its path.
  if (value)
    cellWith(html, cls, figure, shortest(*value), forPeople(*value));
  else
    cellWith(html, cls, figure, "", "-");
}

/// A number inside a cell: five digits shown, the JSON figure in the title.
template <typename T>
void figureSpan(MarkupWriter& html, T value, std::string figure) {
  html.leaf("span", {{"data-figure", std::move(figure)}, {"title", shortest(value)}}, forPeople(value));
}

/// The JSON path of a figure of one method: "robust.sigma.sampling".
std::string figurePath(const Figure& figure, bool robust) {
  return std::string(robust ? "robust." : "classical.") + std::string(figure.json);
}

/// The cell of one figure's value: a number, an interval (each end with its
/// figure), yes or no, a count or a word; "-" when empty, nothing inside
/// when the figure does not apply. `cls` is added to the cell's class; a
/// number's cell is of class "num" unless `aligned` (its table aligns its
/// cells itself).
void valueCell(MarkupWriter& html, const Figure& figure, const std::optional<FigureValue>& value, bool robust,
               const std::string& cls = "", bool aligned = false) {
  const std::string path = figurePath(figure, robust);
  // With `aligned`, "disagree" stays "disagree" and an empty class stays empty; without it they
  // become "num disagree" and "num".
  const std::string num = aligned ? cls : cls.empty() ? "num" : "num " + cls;
  // A figure that does not apply gets a cell, so that the row keeps its columns, but no
  // data-figure.
  if (!value) {
    if (num.empty()) html.leaf("td", {}, "");
    else html.leaf("td", {{"class", num}}, "");
    return;
  }
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          cellWith(html, num, path, "", "-");
        } else if constexpr (std::is_same_v<T, bool>) {
          // The class carries the result for the style to colour, and "num" is left out because
          // the cell holds a word. With `cls` "disagree" and a false value it is "disagree
          // failed".
          cellWith(html, (cls.empty() ? "" : cls + " ") + (v ? "passed" : "failed"), path, "", v ? "yes" : "no");
        } else if constexpr (std::is_same_v<T, int64_t>) {
          cellWith(html, num, path, "", std::to_string(v));
        } else if constexpr (std::is_same_v<T, std::string>) {
          cellWith(html, cls, path, "", v);
        } else if constexpr (std::is_floating_point_v<T>) {
          // `num` is passed even when it is empty, since figureCell would otherwise fall back to
          // its default class "num".
          figureCell(html, std::optional<T>(v), path, num);
        } else {
          // The cell of an interval has no data-figure of its own; its two spans do, with .0 for
          // the low end and .1 for the high end added to the path.
          if (num.empty()) html.open("td");
          else html.open("td", {{"class", num}});
          figureSpan(html, v.first, path + ".0");
          html.text(" .. ");
          figureSpan(html, v.second, path + ".1");
          html.close();
        }
      },
      *value);
}

/// A figure's label as the report heads its row or column: the Greek
/// letter for sigma.
std::string headOf(std::string label) {
  // Five characters are replaced and the blanks kept: "sigma geochem" becomes "σ geochem". In the
  // second case the + 1 steps over the blank before the word. At most one sigma is replaced in a
  // label.
  if (label.starts_with("sigma ")) label.replace(0, 5, "σ");
  else if (label.find(" sigma ") != std::string::npos) label.replace(label.find(" sigma ") + 1, 5, "σ");
  return label;
}

/// `text` as a CSS string in single quotes: every character that could end
/// the string or the style element, that the markup would write as an
/// entity (which a style element does not read), or that CSS does not take
/// in a string, as an escape.
std::string cssString(std::string_view text) {
  std::string out = "'";
  char escape[16];
  for (const char c : text) {
    // Without the cast, a UTF-8 byte would be negative where char is signed and pass for a control
    // character; as it is, bytes from 0x80 up are copied unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '\'' || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&') {
      // The blank after the digits ends the escape. Without it a hexadecimal digit that follows
      // would be read as part of the number: "<a" has to become "\3c a", not "\3ca".
      std::snprintf(escape, sizeof escape, "\\%x ", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "'";
}

/// The header of every printed page (the data file, the date, the program)
/// and the page numbers at its foot.
std::string printedPageStyle(const SummaryReport& report) {
  // The file name can hold any character, so the whole heading goes through cssString before it
  // enters the style; the other strings of the rule are fixed text.
  const std::string head = report.file + " · " + report.date + " · " + std::string(ProgramName) + " " +
                           std::string(ProgramVersion);
  return "@page { @top-left { content: " + cssString(head) +
         "; font: 8pt sans-serif; color: #555; } @bottom-right { content: 'page ' counter(page) ' of ' "
         "counter(pages); font: 8pt sans-serif; color: #555; } }\n";
}

void headerTable(MarkupWriter& html, const SummaryReport& report) {
  html.open("table", {{"class", "run"}});
  // Label and value become the two cells of one row, and the row is closed here, so the calls
  // below can be reordered or extended freely.
  const auto row = [&](std::string_view label, const std::string& value) {
    html.open("tr");
    html.leaf("th", {}, label);
    html.leaf("td", {}, value);
    html.close();
  };
  row("data file", report.file);
  row("read as", report.inputFormat);
  row("arithmetic", report.singleArithmetic
                        ? "single: nestanova's reading and its single-precision analyses (--arithmetic single)"
                        : "double: values read correctly rounded, every analysis in double");
  row("design", designText(report.design));
  row("elements", std::to_string(report.elements.size()));
  // The unit of the run: --unit's, else the units the table gives its elements.
  std::vector<std::string> units;
  // A unit set for the whole run hides those of the elements. Otherwise each distinct unit is
  // listed once, in the order of first appearance: ppm, %, ppm gives "ppm, %".
  if (!report.unit.empty()) units.push_back(report.unit);
  for (const ElementReport& element : report.elements)
    if (report.unit.empty() && !element.unit.empty() &&
        std::find(units.begin(), units.end(), element.unit) == units.end())
      units.push_back(element.unit);
  std::string unitText;
  for (const std::string& u : units) unitText += (unitText.empty() ? "" : ", ") + u;
  row("unit", unitText.empty() ? "not given" : unitText);
  row("scale", report.logScale ? "ln x (--log): the sigmas are of the logarithms; the mean is stated as the "
                                 "geometric mean, the uncertainty as the factor F_U and u′"
                               : "the values as read");
  // The confidence is printed only when k comes from the degrees of freedom; a fixed K is printed
  // by itself.
  row("coverage factor", report.coverageFromFreedom
                             ? "k from Student's t for the degrees of freedom, at " + shortest(report.confidence) + " %"
                             : "K = " + shortest(report.coverage));
  row("checks", "fit for purpose: measurement at most " + shortest(report.fitMax) + " % of the total variance" +
                    (report.targetU ? "; target: U % at most " + shortest(*report.targetU) : std::string()));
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
  // disagreements gives infinity for a classical sigma of 0, which the format below would print as
  // "inf". An ordinary ratio such as 0.4137 reads "robust = 0.41 × classical".
  if (std::isinf(ratio)) return "classical 0, robust above 0";
  char text[48];
  std::snprintf(text, sizeof text, "robust = %.2f × classical", ratio);
  return text;
}

/// The figures of the summary table, by their ids in the table of figures;
/// those without a label under the run's settings are left out.
constexpr std::string_view SummaryColumns[] = {"mean",     "geometric_mean",  "U",            "U_percent",
                                               "F_U_measurement", "coverage", "fit_for_purpose", "meets_target",
                                               "improve_first"};

/// The cell that says whether the robust and classical sigmas agree, or
/// flags the levels where they do not, with their ratios.
void agreementCell(MarkupWriter& html, const std::vector<Disagreement>& flags) {
  html.open("td");
  if (flags.empty()) {
    html.text("agree");
  } else {
    // The cell names the levels and leaves the ratios to its title. One flag for sampling at 0.41
    // shows "outliers? sampling", with the title "sampling: robust = 0.41 × classical".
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

/// One row per element, by the method its statement is made of: the
/// headline figures, the verdict and whether the methods agree.
void summaryTable(MarkupWriter& html, const SummaryReport& report) {
  // Columns are chosen once, with a blank ElementReport, so that the heading and the rows have the
  // same ones. This suits labels that depend on the run's settings; a label that depended on the
  // element would be judged by the blank one.
  std::vector<const Figure*> columns;
  for (const std::string_view id : SummaryColumns)
    if (const Figure* figure = figureById(id); figure && !figureLabel(*figure, report, ElementReport{}).empty())
      columns.push_back(figure);
  html.open("table", {{"class", "figures"}, {"id", "figures"}});
  html.open("thead");
  html.open("tr");
  html.leaf("th", {}, "element");
  html.leaf("th", {}, "method");
  for (const Figure* figure : columns) html.leaf("th", {}, headOf(figureLabel(*figure, report, ElementReport{})));
  html.leaf("th", {}, "verdict");
  html.leaf("th", {}, "robust and classical");
  html.close();
  html.close();
  html.open("tbody");
  for (const ElementReport& element : report.elements) {
    // The verdict picks the method for the whole row: the source of its figures, their JSON paths,
    // the row's class and the method cell all follow verdict.robust.
    const ElementVerdict verdict = elementVerdict(report, element);
    const FigureSource source{report, element, verdict.robust};
    const std::string method = verdict.robust ? "robust" : "classical";
    html.open("tr", {{"class", method}, {"data-element", std::to_string(element.element)}});
    html.leaf("th", {}, std::to_string(element.element) + (element.name.empty() ? "" : " " + element.name));
    html.leaf("td", {}, method);
    for (const Figure* figure : columns) valueCell(html, *figure, figureValue(*figure, source), verdict.robust);
    // The colour hangs on the wording: an outcome that no longer began with "fails" would lose its
    // highlight without any error.
    html.leaf("td", {{"class", verdict.outcome.starts_with("fails") ? "verdict failed" : "verdict"}}, verdict.outcome);
    agreementCell(html, disagreements(element));
    html.close();
  }
  html.close();
  html.close();
  html.leaf("p", {},
            "By the robust figures, or the classical ones where the robust are empty. A flagged element is one "
            "whose robust and classical sigma of a level differ by more than a factor of " +
                shortest(SigmaRatioLimit) + ": values there are out of line with the rest.");
}

/// The element's sentence and its verdict, the two checks named.
void statementBlock(MarkupWriter& html, const SummaryReport& report, const ElementReport& element) {
  html.leaf("p", {{"class", "statement"}}, statementSentence(report, element));
  const ElementVerdict verdict = elementVerdict(report, element);
  html.open("p", {{"class", "verdict"}});
  html.text(std::string("Verdict, by the ") + (verdict.robust ? "robust" : "classical") + " figures: ");
  html.leaf("strong", {}, verdict.outcome);
  html.close();
  html.open("ul", {{"class", "checks"}});
  for (const Check& check : verdict.checks) {
    html.open("li");
    html.text(check.name + ": ");
    // A check has three states: passed, failed, or no value when it could not be judged. The last
    // is written as "not judged" but takes the class "passed" in the next statement, so that only
    // a real failure is highlighted.
    const char* word = check.passed ? (*check.passed ? "passed" : "failed") : "not judged";
    html.leaf("span", {{"class", check.passed && !*check.passed ? "failed" : "passed"}}, word);
    if (!check.detail.empty()) html.text(" (" + check.detail + ")");
    html.close();
  }
  if (!verdict.improveFirst.empty()) html.leaf("li", {}, verdict.improveFirst);
  html.close();
}

/// Every figure of the element's statement, both methods side by side; a
/// sigma whose methods disagree is marked.
void statementTable(MarkupWriter& html, const SummaryReport& report, const ElementReport& element) {
  const std::vector<Disagreement> flags = disagreements(element);
  // A row is matched by the id built from the level: "sampling" marks the figure "sigma_sampling".
  // The level names in disagreements therefore have to agree with the ids of the figure table.
  const auto disagrees = [&](const Figure& figure) {
    for (const Disagreement& d : flags)
      if (figure.id == "sigma_" + d.level) return true;
    return false;
  };
  html.open("table", {{"class", "statement"}});
  html.open("tr");
  for (const char* head : {"figure", "robust", "classical"}) html.leaf("th", {}, head);
  html.close();
  for (const FigureRow& row : figureRows(report, element)) {
    html.open("tr");
    html.leaf("th", {}, headOf(row.label));
    const std::string cls = disagrees(*row.figure) ? "disagree" : "";
    // The robust value comes first, as in the heading row. The last argument leaves out "num",
    // because the style already aligns the cells of this table to the right.
    valueCell(html, *row.figure, row.robust, true, cls, true);
    valueCell(html, *row.figure, row.classical, false, cls, true);
    html.close();
  }
  html.close();
}

/// The counts of the final Huber passes.
void clippedCounts(MarkupWriter& html, const ElementReport& element) {
  // Without counts nothing is written, while a count of 0 is written like any other.
  if (element.robust.clipped) {
    const ClippedCounts& c = *element.robust.clipped;
    html.open("p");
    html.text("Values the final Huber pass clipped: ");
    // `level` serves twice, as the word the reader sees and as the last part of the JSON path, so
    // rewording it would also change data-figure.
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
}

void downWeightedTable(MarkupWriter& html, const SummaryReport& report, const ElementReport& element,
                       const ListedValues& shown) {
  if (!shown.listed.empty()) {
    html.open("table", {{"class", "clipped"}});
    html.open("tr");
    std::vector<std::string> heads = {"mark", "level", "site", "sample", "analysis", "value"};
    // This heading and the "ln value" cell in the rows hang on the same setting; changing only one
    // would shift the residuals to another column.
    if (report.logScale) heads.push_back("ln value");
    heads.push_back("residual (robust sigmas)");
    for (const std::string& head : heads) html.leaf("th", {}, head);
    html.close();
    for (size_t n = 0; n < shown.listed.size(); ++n) {
      // `n` counts the rows and gives the mark, while `i` is the place in element.downWeighted and
      // gives the path. If `listed` is 0 and 3, the second row has the mark 2 and the path
      // "down_weighted.3.value".
      const size_t i = shown.listed[n];
      const DownWeightedValue& v = element.downWeighted[i];
      const std::string figure = "down_weighted." + std::to_string(i) + ".";
      html.open("tr");
      html.leaf("td", {}, std::to_string(n + 1));
      html.leaf("td", {}, downWeightedKind(v.level));
      html.leaf("td", {}, siteLabel(element, v.site));
      // Sample and analysis numbers count from 1 here; one that is not above 0 means that the
      // value has no number at that level, and a dash is shown.
      html.leaf("td", {}, v.sample > 0 ? std::to_string(v.sample) : "-");
      html.leaf("td", {}, v.analysis > 0 ? std::to_string(v.analysis) : "-");
      if (report.logScale) {
        // On the log scale v.value is a logarithm, so it is turned back for the "value" column and
        // shown as it stands under "ln value". Only the latter names a JSON figure.
        const double x = inDataUnits(report, v.value);
        html.leaf("td", {{"title", shortest(x)}}, forPeople(x));
      }
      // Precision matters for the title: 0.1 held as a float and widened to double would read
      // 0.10000000149011612, while the float gives 0.1.
      if (report.singleArithmetic)  // the value as JSON writes it: a float under single
        figureCell(html, std::optional<float>(static_cast<float>(v.value)), figure + "value", "");
      else
        figureCell(html, std::optional<double>(v.value), figure + "value", "");
      // An infinite or undefined residual is passed on as no value, so the cell shows "-".
      figureCell(html, std::isfinite(v.residual) ? std::optional<double>(v.residual) : std::nullopt, figure + "residual", "");
      html.close();
    }
    html.close();
  }
  // The paragraph is left out when values exist and all of them are listed. With three listed and
  // two left it begins "2 more down-weighted values"; with none listed and one left, "1
  // down-weighted value".
  if (shown.rest > 0 || element.downWeighted.empty())
    html.leaf("p", {{"class", "rest"}},
              element.downWeighted.empty()
                  ? std::string("The robust analysis down-weighted no value.")
                  : std::to_string(shown.rest) + (shown.listed.empty() ? "" : " more") + " down-weighted value" +
                        (shown.rest == 1 ? "" : "s") + " within " + shortest(report.outliersBeyond) +
                        " robust sigmas of their group (the JSON output lists every one).");
}

void notes(MarkupWriter& html, const ElementReport& element) {
  std::vector<std::string> lines;
  for (const std::string& note : element.robust.notes) lines.push_back("robust: " + note);
  // The notes of the intervals are labelled robust like those of the robust analysis, and follow
  // directly after them.
  if (element.intervals)
    for (const std::string& note : element.intervals->notes) lines.push_back("robust: " + note);
  for (const std::string& note : element.classical.notes) lines.push_back("classical: " + note);
  for (const std::string& warning : element.warnings) lines.push_back("warning: " + warning);
  // Leaving before the heading is written keeps an element without notes from getting an empty
  // list.
  if (lines.empty()) return;
  html.leaf("h3", {}, "Notes and warnings");
  html.open("ul", {{"class", "notes"}});
  for (const std::string& line : lines) html.leaf("li", {}, line);
  html.close();
}

void elementSection(MarkupWriter& html, const SummaryReport& report, const ElementReport& element) {
  html.open("section", {{"id", "element-" + std::to_string(element.element)}, {"class", "element"}});
  html.leaf("h2", {}, elementTitle(element));
  statementBlock(html, report, element);
  // Made once and given to both the chart and the table: the numbers drawn beside the marks are
  // the row numbers of the table, so both need the same list in the same order.
  const ListedValues shown = listedDownWeighted(report, element);
  html.open("figure", {{"class", "duplicates"}});
  writeDuplicateChart(html, duplicateChartInput(report, element, shown));
  html.leaf("figcaption", {},
            "Each site's samples side by side, each sample's analyses joined by a line; the dashed line is the "
            "robust mean. A ring, diamond or square around a value marks what the robust analysis clipped; the "
            "numbers are those of the table below.");
  html.close();
  clippedCounts(html, element);
  html.open("div", {{"class", "details"}});
  statementTable(html, report, element);
  html.open("div", {{"class", "down-weighted"}});
  downWeightedTable(html, report, element, shown);
  html.close();
  html.close();
  html.open("div", {{"class", "charts"}});
  // This chart and that of the sigma intervals may have no input, and then the figure element is
  // left out with them; the variance shares are drawn for each element.
  if (const auto differences = differenceChartInput(report, element)) {
    html.open("figure", {{"class", "differences"}});
    // The chart arrives as finished SVG text, so it goes in as markup; written as text, its tags
    // would be escaped and shown to the reader.
    html.markup(differenceChartSvg(*differences));
    html.close();
  }
  html.open("figure", {{"class", "shares"}});
  html.markup(varianceShareSvg(varianceShareInput(report, element)));
  html.close();
  if (const auto sigmas = sigmaIntervalInput(report, element)) {
    html.open("figure", {{"class", "intervals"}});
    html.markup(sigmaIntervalSvg(*sigmas));
    html.close();
  }
  html.close();
  notes(html, element);
  html.close();
}

}  // namespace

std::vector<Disagreement> disagreements(const ElementReport& element) {
  std::vector<Disagreement> found;
  const MethodSummary& c = element.classical;
  const MethodSummary& r = element.robust;
  // One row per level keeps the sigma and the share of both methods together, so the loop applies
  // the same test to each. The names are also used to build figure ids in statementTable.
  const struct {
    const char* level;
    std::optional<double> classical, robust, classicalShare, robustShare;
  } levels[] = {{"geochem", c.sigmaGeochem, r.sigmaGeochem, c.shareGeochem, r.shareGeochem},
                {"sampling", c.sigmaSampling, r.sigmaSampling, c.shareSampling, r.shareSampling},
                {"analysis", c.sigmaAnalysis, r.sigmaAnalysis, c.shareAnalysis, r.shareAnalysis}};
  for (const auto& l : levels) {
    if (!sigmasDisagree(l.classical, l.robust, l.classicalShare, l.robustShare)) continue;
    // Reading both sigmas here relies on sigmasDisagree being true only when both are present. A
    // classical 2 and a robust 0.82 give 0.41; a classical 0 gives infinity, which ratioText puts
    // into words.
    found.push_back({l.level, *l.classical == 0.0 ? std::numeric_limits<double>::infinity() : *l.robust / *l.classical});
  }
  return found;
}

void writeHtml(const SummaryReport& report, const MarkupSink& sink) {
  MarkupWriter html(sink);
  html.markup("<!DOCTYPE html>\n");
  html.open("html", {{"xmlns", "http://www.w3.org/1999/xhtml"}, {"lang", "en"}});
  html.open("head");
  html.empty("meta", {{"charset", "utf-8"}});
  html.leaf("title", {}, std::string(ProgramName) + ": " + report.file);
  // The fixed rules come first and the page rule with the run's own heading after them, in a
  // single style element.
  html.leaf("style", {}, std::string(Style) + printedPageStyle(report));
  html.close();
  html.open("body");
  html.leaf("h1", {}, "Duplicate analysis of " + report.file);
  headerTable(html, report);
  html.leaf("h2", {}, "Every element at a glance");
  summaryTable(html, report);
  for (const ElementReport& element : report.elements) elementSection(html, report, element);
  // Only the head was closed above; body and html are still open at this point, and ending them is
  // left to finish.
  html.finish();
}

void writeSvg(const SummaryReport& report, const ElementReport& element, const MarkupSink& sink) {
  MarkupWriter svg(sink);
  // The chart is a document of its own here, so it starts with an XML declaration, which the same
  // chart inside the report must not have.
  svg.markup("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  // The list is chosen by the same call as in elementSection, so the numbers on the marks match
  // those of the report's table.
  writeDuplicateChart(svg, duplicateChartInput(report, element, listedDownWeighted(report, element)));
  svg.finish();
}

void writeDifferenceSvg(const SummaryReport& report, const ElementReport& element, const MarkupSink& sink) {
  MarkupWriter svg(sink);
  svg.markup("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  const auto input = differenceChartInput(report, element);
  // Without differences to draw, the chart is made from a default input, so the sink still
  // receives a document and not just the declaration.
  svg.markup(differenceChartSvg(input ? *input : DifferenceChartInput{}));
  svg.finish();
}

}  // namespace nestanova::summary
