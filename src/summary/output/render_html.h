// The report for people: one self-contained HTML page (inline CSS and SVG,
// no script, nothing fetched) that a lab opens, prints to PDF and files.
//   header      data file, how it was read, design, elements, unit, coverage,
//               bootstrap, options, date, program version; the warnings of
//               the reading
//   summary     one row per element, by the method its statement is made
//               of: mean (geometric mean and F_U on the log scale), U, U %,
//               k, the checks, the verdict, and a flag where the methods
//               disagree
//   per element (each on a new printed page) the statement sentence and
//               the verdict with its two checks, the duplicate chart and
//               the down-weighted values beyond --outliers-beyond, every
//               figure of the table of figures by both methods, the
//               duplicate-difference chart, the variance share bars, with
//               --bootstrap the robust sigma values with their intervals,
//               and the notes
// Printed, the page is A4 with the data file, the date and the program at
// the head of every page and the page number at its foot.
// Every figure shows five significant digits (forPeople) and carries the
// figure as JSON writes it in its title, with its place in the JSON output
// in data-figure:
//   <td class="num" data-figure="robust.sigma.sampling" title="2.9986079">2.9986</td>
// The page is polyglot markup: it parses as XML as well as HTML.
#pragma once

#include <string>
#include <vector>

#include "summary/output/markup_writer.h"
#include "summary/output/render.h"

namespace nestanova::summary {

/// A level whose robust and classical sigma disagree (sigmasDisagree).
struct Disagreement {
  std::string level;  ///< "sampling"
  double ratio;       ///< robust ÷ classical; infinite when the classical sigma is 0
};

/// The levels (geochem, sampling, analysis, in that order) whose sigma
/// values disagree, by the rule of the element's warnings (warnings.h).
///   classical 2.0, robust 3.1 -> ratio 1.55     classical 4, robust 2.6 -> ratio 0.65
///   classical 2.0, robust 3.0 -> agree (1.5 is not more than 1.5)
std::vector<Disagreement> disagreements(const ElementReport& element);

/// The whole HTML page, ended by a line feed, handed to `sink` in parts as
/// it is written.
void writeHtml(const SummaryReport& report, const MarkupSink& sink);

/// The duplicate chart of `element` alone, as an SVG document, handed to
/// `sink` in parts as it is written.
void writeSvg(const SummaryReport& report, const ElementReport& element, const MarkupSink& sink);

/// The duplicate-difference chart of `element` alone, likewise.
void writeDifferenceSvg(const SummaryReport& report, const ElementReport& element, const MarkupSink& sink);


}  // namespace nestanova::summary
