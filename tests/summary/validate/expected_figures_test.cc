// The expected figures of a validation data set: what a file says, and the
// one complaint, with its line, for each way of breaking the rules.
#include "summary/validate/expected_figures.h"

#include <gtest/gtest.h>

namespace {

using nestanova::summary::Figure;
using nestanova::summary::FigureMethods;
using nestanova::summary::FigureUnit;
using nestanova::summary::figureById;
using nestanova::summary::figureTable;
using nestanova::summary::parseExpectedFigures;

TEST(ExpectedFigures, ReadsHeaderAndFigures) {
  const auto parsed = parseExpectedFigures(
      "# comment\n"
      "title: Nitrate in lettuce\r\n"
      "source: Guide, Example A1\n"
      "source: checked by hand\n"
      "\n"
      "design: 8x2x2\n"
      "names: Cu,Zn\n"
      "coverage: 3\n"
      "classical ss_geochem 12577113.\n"
      "element: 2\n"
      "  robust   sigma_geochem  565.39868   agrees to 6 digits: halfway case rounded to even  \n");
  ASSERT_TRUE(parsed.figures) << parsed.error;
  const auto& f = *parsed.figures;
  EXPECT_EQ(f.title, "Nitrate in lettuce");
  EXPECT_EQ(f.sources, (std::vector<std::string>{"Guide, Example A1", "checked by hand"}));
  ASSERT_TRUE(f.design);
  EXPECT_EQ(f.design->sites, 8);
  EXPECT_EQ(f.design->samples, 2);
  EXPECT_EQ(f.design->analyses, 2);
  EXPECT_EQ(f.names, (std::vector<std::string>{"Cu", "Zn"}));
  EXPECT_EQ(f.coverage, 3.0);
  ASSERT_EQ(f.figures.size(), 2u);
  EXPECT_EQ(f.figures[0].line, 9);
  EXPECT_EQ(f.figures[0].element, 1);
  EXPECT_FALSE(f.figures[0].robust);
  EXPECT_EQ(f.figures[0].figure, figureById("ss_geochem"));
  EXPECT_EQ(f.figures[0].text, "12577113.");
  EXPECT_EQ(f.figures[0].published.decimals, 0);
  EXPECT_EQ(f.figures[0].agreement.significant, 0);
  EXPECT_EQ(f.figures[1].element, 2);
  EXPECT_TRUE(f.figures[1].robust);
  EXPECT_EQ(f.figures[1].figure, figureById("sigma_geochem"));
  EXPECT_EQ(f.figures[1].published.decimals, 5);
  EXPECT_EQ(f.figures[1].agreement.significant, 6);
  EXPECT_EQ(f.figures[1].agreement.reason, "halfway case rounded to even");
}

TEST(ExpectedFigures, EveryNumberOfTheTableOfFiguresMayBePublished) {
  // A figure is published by its id in the table of figures, for a method
  // it is given for; yes/no, counts, words and intervals are no numbers.
  int numbers = 0;
  for (const Figure& figure : figureTable()) {
    const bool robust = figure.methods == FigureMethods::robust;
    const std::string text = "title: t\nsource: s\n" + std::string(robust ? "robust " : "classical ") +
                             std::string(figure.id) + " 1\n";
    const auto parsed = parseExpectedFigures(text);
    const bool number = figure.unit == FigureUnit::ofValues || figure.unit == FigureUnit::percent ||
                        figure.unit == FigureUnit::pure;
    if (number) {
      ++numbers;
      ASSERT_TRUE(parsed.figures) << text << parsed.error;
      EXPECT_EQ(parsed.figures->figures.at(0).figure, &figure) << text;
    } else {
      EXPECT_EQ(parsed.error, "3: " + std::string(figure.id) + " is no number that could be published") << text;
    }
  }
  EXPECT_GE(numbers, 20);  // the figures of the bundled data sets are among them
}

TEST(ExpectedFigures, Complaints) {
  const std::string head = "title: t\nsource: s\n";
  const struct {
    std::string text, error;
  } cases[] = {
      {head + "robust ss_geochem 12\n", "3: ss_geochem is published for the classical method only"},
      {head + "classical fit_for_purpose 1\n", "3: fit_for_purpose is no number that could be published"},
      {head + "classical urel_measurement 1\n", "3: unknown figure 'urel_measurement'"},
      {head + "classical sigma 1\n", "3: unknown figure 'sigma'"},
      {head + "classical mean 1e3\n", "3: mean: '1e3' is not a decimal number"},
      {head + "classical mean\n", "3: mean: '' is not a decimal number"},
      {head + "classical mean 4.5 agrees to 2 digits: x\n", "3: agrees to 2 digits: 4.5 shows only 2"},
      {head + "classical mean 4.55 agrees to 2 digits:\n", "3: agrees to 2 digits: needs its reason"},
      {head + "classical mean 4.55 agrees to 2 digits because\n",
       "3: after the figure only 'agrees to N digits: REASON' may follow"},
      {head + "classical mean 4.55 4.56\n", "3: after the figure only 'agrees to N digits: REASON' may follow"},
      {head + "classical mean 4.55 agrees to 0 digits: x\n",
       "3: after the figure only 'agrees to N digits: REASON' may follow"},
      {head + "mean 4.5\n", "3: neither 'KEY: VALUE' nor a figure: 'mean 4.5'"},
      {head + "colour: red\n", "3: unknown key 'colour'"},
      {head + "title: again\n", "3: a second title"},
      {head + "design: 8x2\n", "3: design: needs SITESxSAMPLESxANALYSES, each at least 1, not '8x2'"},
      {head + "coverage: 0\n", "3: coverage: needs a number above 0 and at most 100, not '0'"},
      {head + "element: 0\n", "3: element: needs a whole number of at least 1, not '0'"},
      {head + "names: Cu,,Pb\n", "3: names: needs names separated by commas, none of them empty"},
      {head + "source:\n", "3: source: needs a value"},
      {"source: s\nclassical mean 1\n", "no title: line"},
      {"title: t\nclassical mean 1\n", "no source: line"},
      {head, "no figures"},
  };
  for (const auto& c : cases) {
    const auto parsed = parseExpectedFigures(c.text);
    EXPECT_FALSE(parsed.figures) << c.text;
    EXPECT_EQ(parsed.error, c.error) << c.text;
  }
}

}  // namespace
