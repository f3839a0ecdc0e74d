// The expected figures of a validation data set: what a file says, and the
// one complaint, with its line, for each way of breaking the rules.
#include "summary/validate/expected_figures.h"

#include <gtest/gtest.h>

namespace {

using nestanova::summary::Figure;
using nestanova::summary::IntervalEnd;
using nestanova::summary::FigureMethods;
using nestanova::summary::FigureUnit;
using nestanova::summary::figureById;
using nestanova::summary::figureTable;
using nestanova::summary::parseExpectedFigures;

// The text mixes what a real file may hold: a comment line, one CRLF line ending, a blank line, a
// repeated source: key and stray spaces around a figure. One parse has to cope with all of them,
// and a failed parse stops the test before the optional result is dereferenced.
TEST(ExpectedFigures, ReadsHeaderAndFigures) {
  const auto parsed = parseExpectedFigures(
      "# comment\n"
      "title: Nitrate in lettuce\r\n"
      "kind: reference\n"
      "source: Guide, Example A1\n"
      "source: checked by hand\n"
      "how: exact rationals\n"
      "\n"
      "data: shared.csv\n"
      "design: 8x2x2\n"
      "names: Cu,Zn\n"
      "coverage: 3\n"
      "log: yes\n"
      "arithmetic: single\n"
      "classical ss_geochem 12577113.\n"
      "element: 2\n"
      "  robust   sigma_geochem  565.39868   agrees to 6 digits: halfway case rounded to even  \n");
  ASSERT_TRUE(parsed.figures) << parsed.error;
  const auto& f = *parsed.figures;
  // The title line ends in \r\n, so equality here also shows that the carriage return is not kept
  // as part of the value.
  EXPECT_EQ(f.title, "Nitrate in lettuce");
  // source: may be given several times and its values keep the order of the file, whereas a second
  // title: or coverage: line is an error, as the Complaints test shows.
  EXPECT_EQ(f.sources, (std::vector<std::string>{"Guide, Example A1", "checked by hand"}));
  ASSERT_TRUE(f.design);
  EXPECT_EQ(f.design->sites, 8);
  EXPECT_EQ(f.design->samples, 2);
  EXPECT_EQ(f.design->analyses, 2);
  EXPECT_EQ(f.names, (std::vector<std::string>{"Cu", "Zn"}));
  EXPECT_EQ(f.kind, nestanova::summary::SetKind::reference);
  EXPECT_EQ(f.how, (std::vector<std::string>{"exact rationals"}));
  EXPECT_EQ(f.settings.coverage, 3.0);
  EXPECT_TRUE(f.settings.logScale);
  EXPECT_TRUE(f.settings.singleArithmetic);
  EXPECT_FALSE(f.settings.decimalComma);
  ASSERT_EQ(f.figures.size(), 2u);
  EXPECT_EQ(f.dataFile, "shared.csv");
  EXPECT_EQ(f.figures[0].line, 14);
  // No element: line precedes the first figure, so it belongs to element 1; the element: 2 line
  // further down applies to the figures after it.
  EXPECT_EQ(f.figures[0].element, 1);
  EXPECT_FALSE(f.figures[0].robust);
  EXPECT_EQ(f.figures[0].figure, figureById("ss_geochem"));
  EXPECT_EQ(f.figures[0].text, "12577113.");
  // A trailing point is kept in the text but adds no decimals, so 12577113. is a figure published
  // to the whole number.
  EXPECT_EQ(f.figures[0].published.decimals, 0);
  // Zero significant digits means that no narrower agreement was stated, and the figure is
  // compared at its published digits.
  EXPECT_EQ(f.figures[0].agreement.significant, 0);
  EXPECT_EQ(f.figures[1].element, 2);
  EXPECT_TRUE(f.figures[1].robust);
  EXPECT_EQ(f.figures[1].figure, figureById("sigma_geochem"));
  EXPECT_EQ(f.figures[1].published.decimals, 5);
  // The number and the reason come from the tail of the same line, 'agrees to 6 digits: ...'; the
  // two spaces after the reason are dropped.
  EXPECT_EQ(f.figures[1].agreement.significant, 6);
  EXPECT_EQ(f.figures[1].agreement.reason, "halfway case rounded to even");
}

// Walks the program's own table of figures instead of a list kept here, so a figure added to the
// table is tested without a change to this test.
TEST(ExpectedFigures, EveryNumberOfTheTableOfFiguresMayBePublished) {
  // A figure is published by its id in the table of figures, for a method
  // it is given for, and an interval by the CSV columns of its ends;
  // yes/no and words are no numbers. The log-scale figures need log: yes.
  int numbers = 0;
  for (const Figure& figure : figureTable()) {
    // Only a figure given for the robust method alone is asked for as robust; every other one is
    // asked for as classical, because a figure named with a method it is not given for is refused.
    const bool robust = figure.methods == FigureMethods::robust;
    const std::string method = robust ? "robust " : "classical ";
    const std::string head = "title: t\nkind: published\nsource: s\nlog: yes\nbootstrap: 10\n";
    std::vector<std::pair<std::string, IntervalEnd>> names = {{std::string(figure.id), IntervalEnd::none}};
    // An interval has no single number, so it is published by two names made from its CSV column:
    // sigma_analysis, for example, gives sigma_analysis_low and sigma_analysis_high, each tied to
    // its end.
    if (figure.unit == FigureUnit::range)
      names = {{std::string(figure.csv) + "_low", IntervalEnd::low}, {std::string(figure.csv) + "_high", IntervalEnd::high}};
    for (const auto& [name, end] : names) {
      const std::string text = head + method + name + " 1\n";
      const auto parsed = parseExpectedFigures(text);
      // A yes/no or word figure must be refused by name even though the value 1 after it is a
      // valid number. It is left out of the count below.
      if (figure.unit == FigureUnit::yesNo || figure.unit == FigureUnit::word) {
        EXPECT_EQ(parsed.error, "6: " + name + " is no number that could be published") << text;
        continue;
      }
      ++numbers;
      ASSERT_TRUE(parsed.figures) << text << parsed.error;
      // This compares addresses: the parsed figure has to point at the entry of the table itself.
      // The loop must therefore take the entries by reference, since a copy would have another
      // address.
      EXPECT_EQ(parsed.figures->figures.at(0).figure, &figure) << text;
      EXPECT_EQ(parsed.figures->figures.at(0).end, end) << text;
      EXPECT_EQ(parsed.figures->figures.at(0).name, name) << text;
    }
  }
  // Guards against a table that is empty or mostly skipped, with which the loop would pass without
  // having tested much.
  EXPECT_GE(numbers, 30);  // the figures of the bundled data sets are among them
}

// The figure line at the end of each text is needed although only settings are checked, because a
// file without figures is refused as a whole.
TEST(ExpectedFigures, ReadingSettings) {
  const auto parsed = parseExpectedFigures(
      "title: t\nkind: published\nsource: s\n"
      "decimal-comma: yes\nbelow-limit: drop\ncoverage: t\nconfidence: 99\nbootstrap: 200\nseed: 7\n"
      "arithmetic: double\nrobust sigma_geochem_low 1.5\n");
  ASSERT_TRUE(parsed.figures) << parsed.error;
  const nestanova::summary::ReadingSettings& s = parsed.figures->settings;
  EXPECT_TRUE(s.decimalComma);
  EXPECT_EQ(s.belowLimit, nestanova::summary::BelowLimit::drop);
  // The value t sets a flag of its own: the coverage factor then comes from the degrees of freedom
  // and not from a number in the file.
  EXPECT_TRUE(s.coverageFromFreedom);
  EXPECT_EQ(s.confidence, 99.0);
  EXPECT_EQ(s.resamples, 200);
  EXPECT_EQ(s.seed, 7u);
  EXPECT_FALSE(s.singleArithmetic);
  // The one-line text names the settings that differ from the defaults, in a fixed order, and ends
  // with the arithmetic. The comparison is exact, so a change of wording or order in settingsText
  // has to be made here too.
  EXPECT_EQ(nestanova::summary::settingsText(s),
            "decimal comma, below limit: drop, k = t, confidence 99 %, bootstrap 200 (seed 7), arithmetic double");

  const auto lims = parseExpectedFigures(
      "title: t\nkind: published\nsource: s\nthousands: ,\nmissing: lost, gone\nbelow-limit: half\n"
      "detection-limit: Cu=0.5\nclassical mean 1\n");
  ASSERT_TRUE(lims.figures) << lims.error;
  const nestanova::summary::ReadingSettings& l = lims.figures->settings;
  EXPECT_EQ(l.thousands, nestanova::summary::Thousands::comma);
  // The list of missing-value words is there only when the file gives one, so it is checked before
  // it is dereferenced.
  ASSERT_TRUE(l.missing);
  EXPECT_TRUE(l.missing->isMissing("gone"));
  EXPECT_FALSE(l.missing->isMissing("NA"));  // the list replaces the reader's own
  EXPECT_EQ(l.detectionLimits.of("Cu"), 0.5);
  // No coverage: line was given, yet the text says k = 2: the default coverage factor is stated as
  // well, so that a certificate does not leave it open.
  EXPECT_EQ(nestanova::summary::settingsText(l),
            "thousands ',', missing 'lost, gone', below limit: half, detection limit Cu=0.5, k = 2, arithmetic double");
}

// Each text breaks a rule and must give exactly one message. A complaint about a line starts with
// that line's number; a complaint about something the whole file lacks, such as its title, has no
// number.
TEST(ExpectedFigures, Complaints) {
  const std::string head = "title: t\nkind: published\nsource: s\n";
  const struct {
    std::string text, error;
  } cases[] = {
      {head + "robust ss_geochem 12\n", "4: ss_geochem is published for the classical method only"},
      {head + "classical fit_for_purpose 1\n", "4: fit_for_purpose is no number that could be published"},
      {head + "classical urel_measurement 1\n", "4: unknown figure 'urel_measurement'"},
      {head + "classical sigma 1\n", "4: unknown figure 'sigma'"},
      {head + "classical mean 1e3\n", "4: mean: '1e3' is not a decimal number"},
      {head + "classical mean\n", "4: mean: '' is not a decimal number"},
      {head + "classical mean 4.5 agrees to 2 digits: x\n", "4: agrees to 2 digits: 4.5 shows only 2"},
      {head + "classical mean 4.55 agrees to 2 digits:\n", "4: agrees to 2 digits: needs its reason"},
      {head + "classical mean 4.55 agrees to 2 digits because\n",
       "4: after the figure only 'agrees to N digits: REASON' may follow"},
      {head + "classical mean 4.55 4.56\n", "4: after the figure only 'agrees to N digits: REASON' may follow"},
      {head + "classical mean 4.55 agrees to 0 digits: x\n",
       "4: after the figure only 'agrees to N digits: REASON' may follow"},
      {head + "mean 4.5\n", "4: neither 'KEY: VALUE' nor a figure: 'mean 4.5'"},
      {head + "colour: red\n", "4: unknown key 'colour'"},
      {head + "title: again\n", "4: a second title: line"},
      {head + "coverage: 2\ncoverage: 3\n", "5: a second coverage: line"},
      {head + "coverage: x\n", "4: coverage: needs t or a number above 0 and at most 100, not 'x'"},
      {head + "confidence: 100\n", "4: confidence: needs a percentage above 0 and below 100, not '100'"},
      {head + "log: maybe\n", "4: log: needs yes or no, not 'maybe'"},
      {head + "thousands: ;\n", "4: thousands: needs ',', '.', space or none, not ';'"},
      {head + "below-limit: zero\n", "4: below-limit: needs half, limit or drop, not 'zero'"},
      {head + "arithmetic: quad\n", "4: arithmetic: needs single or double, not 'quad'"},
      {head + "bootstrap: 0\n", "4: bootstrap: needs a whole number from 1 to 1000000, not '0'"},
      {head + "classical F_U_measurement 1.2\n", "4: F_U_measurement exists only with log: yes (above it)"},
      {head + "robust bootstrap_sigma_total_low 1.2\n",
       "4: bootstrap_sigma_total_low exists only with bootstrap: N (above it), in double arithmetic"},
      {head + "bootstrap: 9\narithmetic: single\nrobust bootstrap_sigma_total_low 1.2\n",
       "6: bootstrap_sigma_total_low exists only with bootstrap: N (above it), in double arithmetic"},
      {head + "classical sigma_analysis_interval 1.2\n",
       "4: sigma_analysis_interval is an interval: name its ends, sigma_analysis_low and sigma_analysis_high"},
      {head + "classical sigma_total_low 1.2\n", "4: sigma_total_low is published for the robust method only"},
      {"title: t\nsource: s\nclassical mean 1\n", "no kind: line (published or reference)"},
      {"title: t\nkind: validated\n", "2: kind: needs published, reference or regression, not 'validated'"},
      {"title: t\nkind: reference\nsource: s\nclassical mean 1\n",
       "a reference set needs a how: line that says how its figures were worked out"},
      {head + "data: ../x.csv\n", "4: data: needs the name of a file in the same folder, not '../x.csv'"},
      {head + "design: 8x2\n", "4: design: needs SITESxSAMPLESxANALYSES, each at least 1, not '8x2'"},
      {head + "coverage: 0\n", "4: coverage: needs t or a number above 0 and at most 100, not '0'"},
      {head + "element: 0\n", "4: element: needs a whole number of at least 1, not '0'"},
      {head + "names: Cu,,Pb\n", "4: names: needs names separated by commas, none of them empty"},
      {head + "source:\n", "4: source: needs a value"},
      {"kind: published\nsource: s\nclassical mean 1\n", "no title: line"},
      {"title: t\nkind: published\nclassical mean 1\n", "no source: line"},
      {head, "no figures"},
  };
  for (const auto& c : cases) {
    const auto parsed = parseExpectedFigures(c.text);
    EXPECT_FALSE(parsed.figures) << c.text;
    EXPECT_EQ(parsed.error, c.error) << c.text;
  }
}

}  // namespace
