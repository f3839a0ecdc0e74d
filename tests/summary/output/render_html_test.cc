// The HTML report and the SVG chart, as the built nestanova-summary writes
// them: well-formed and self-contained, one duplicate chart per element,
// every figure in its tables the figure of the JSON output, and, when
// Chromium is installed, loaded and photographed by a real browser.
#include "summary/output/render_html.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>

#include "sample_data.h"
#include "summary/output/significant_digits.h"
#include "summary_markup_support.h"
#include "summary_support.h"

namespace {

using namespace summary_testing;
using nestanova::summary::ElementReport;
using summary_testing::valueAt;
using nestanova::summary::forPeople;

constexpr const char* SurveyOptions = "--design 12x2x2 --names Cu,Zn,Pb --unit ppm --bootstrap 200";

class HtmlReportTest : public SummaryTest {
 protected:
  void SetUp() override {
    SummaryTest::SetUp();
    fs::copy_file(fs::path(NESTANOVA_EXAMPLES) / "survey.dat", dir_ / "survey.dat");
    setenv("SOURCE_DATE_EPOCH", "1798000000", 1);
  }
  void TearDown() override {
    unsetenv("SOURCE_DATE_EPOCH");
    SummaryTest::TearDown();
  }
  std::string surveyReport(const std::string& format) {
    const RunResult run = summary(std::string(SurveyOptions) + " --format " + format + " survey.dat");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return run.out;
  }
};

TEST_F(HtmlReportTest, SurveyIsWellFormedSelfContainedWithOneChartPerElement) {
  const Markup html(surveyReport("html"));
  ASSERT_TRUE(html.wellFormed());
  EXPECT_EQ(html.strings("/h:html/h:head/h:title"), (std::vector<std::string>{"nestanova-summary: survey.dat"}));
  EXPECT_EQ(html.strings("//h:section/h:h2"), (std::vector<std::string>{"Element 1 (Cu)", "Element 2 (Zn)", "Element 3 (Pb)"}));
  for (int e = 1; e <= 3; ++e) {
    const std::string section = "//h:section[@id='element-" + std::to_string(e) + "']";
    EXPECT_EQ(html.count(section + "/h:figure[@class='duplicates']/s:svg"), 1u);
    EXPECT_EQ(html.count(section + "//h:figure[@class='differences']/s:svg"), 1u);
    EXPECT_EQ(html.count(section + "//h:figure[@class='shares']/s:svg"), 1u);
    EXPECT_EQ(html.count(section + "//h:figure[@class='intervals']/s:svg"), 1u);  // with --bootstrap
    EXPECT_EQ(html.count(section + "//s:g[@class='sample']"), 24u);
  }
  // Nothing to run, nothing to fetch.
  EXPECT_EQ(html.count("//h:script | //s:script"), 0u);
  EXPECT_EQ(html.count("//@src | //@href | //h:link | //h:img | //h:iframe | //h:object"), 0u);
  EXPECT_EQ(html.count("//@*[starts-with(name(), 'on')]"), 0u);
  for (const std::string& style : html.strings("//h:style")) {
    EXPECT_EQ(style.find("url("), std::string::npos);
    EXPECT_EQ(style.find("@import"), std::string::npos);
  }
  for (const std::string& fill : html.strings("//@fill[contains(., 'url(')]"))
    EXPECT_EQ(fill.rfind("url(#hatch-element-", 0), 0u) << fill;
}

/// The figure at `path` ("robust.interval.sampling.0") of one element; a
/// null on the way (an empty interval) is the figure.
const nlohmann::json& jsonFigure(const nlohmann::json& element, const std::string& path) {
  const nlohmann::json* at = &element;
  for (size_t start = 0; start <= path.size() && !at->is_null();) {
    const size_t dot = std::min(path.find('.', start), path.size());
    const std::string key = path.substr(start, dot - start);
    at = at->is_array() ? &at->at(std::stoul(key)) : &at->at(key);
    start = dot + 1;
  }
  return *at;
}

/// Every figure in the tables of `html` against the JSON output of the
/// same run: the figure in full in the title, its five digits shown; an
/// empty figure "-", a count and a yes or no as they are.
void expectTablesShowTheJsonFigures(const Markup& html, const nlohmann::json& json) {
  ASSERT_TRUE(html.wellFormed());
  size_t numbers = 0;
  for (const nlohmann::json& element : json.at("elements")) {
    const std::string e = std::to_string(element.at("element").get<int>());
    SCOPED_TRACE("element " + e);
    const std::string cells =
        "(//h:tr[@data-element='" + e + "']/*[@data-figure] | //h:section[@id='element-" + e + "']//*[@data-figure])";
    const size_t n = html.count(cells);
    EXPECT_GE(n, 25u);  // the figures table and the shares table at least
    for (size_t i = 1; i <= n; ++i) {
      const std::string cell = cells + "[" + std::to_string(i) + "]";
      const std::string figure = html.strings(cell + "/@data-figure").at(0);
      const std::string shown = html.strings(cell).at(0);
      const std::vector<std::string> title = html.strings(cell + "/@title");
      const nlohmann::json& expected = jsonFigure(element, figure);
      SCOPED_TRACE(figure + " shows " + shown);
      if (expected.is_null()) {
        EXPECT_EQ(shown, "-");
        EXPECT_TRUE(title.empty());
      } else if (expected.is_boolean()) {
        EXPECT_EQ(shown, expected.get<bool>() ? "yes" : "no");
      } else if (expected.is_string()) {  // a word: the level to improve first
        EXPECT_EQ(shown, expected.get<std::string>());
      } else if (title.empty()) {  // a count
        EXPECT_EQ(shown, std::to_string(expected.get<int64_t>()));
      } else {
        EXPECT_EQ(std::stod(title.at(0)), expected.get<double>());
        EXPECT_EQ(shown, forPeople(expected.get<double>()));
        ++numbers;
      }
    }
  }
  EXPECT_GT(numbers, 0u);
}

TEST_F(HtmlReportTest, EveryFigureInTheTablesIsTheJsonFigure) {
  expectTablesShowTheJsonFigures(Markup(surveyReport("html")), nlohmann::json::parse(surveyReport("json")));
}

// The whole statement the options asked for: both methods' k with its
// origin and ν, the intervals, on the log scale F_U, u′, the geometric mean
// and its ×/÷ F_U range, and the target check; each the JSON figure; the
// sentence the JSON's; the verdict one of its checks.
TEST_F(HtmlReportTest, TheWholeStatementIsTheJsonFigures) {
  const std::string options = " --log --coverage t --target-u 30 --bootstrap 100";
  const Markup html(surveyReport("html" + options));
  const nlohmann::json json = nlohmann::json::parse(surveyReport("json" + options));
  expectTablesShowTheJsonFigures(html, json);
  for (const nlohmann::json& element : json.at("elements")) {
    const std::string e = std::to_string(element.at("element").get<int>());
    SCOPED_TRACE("element " + e);
    const std::string section = "//h:section[@id='element-" + e + "']";
    for (const std::string method : {"robust", "classical"})
      for (const char* figure :
           {"mean", "measurement.k", "measurement.freedom", "measurement.U", "measurement.U_percent",
            "fitness.meets_target", "interval.sampling.0", "interval.measurement.1", "log.F_U.sampling",
            "log.F_U.measurement", "log.u_rel_percent.measurement", "log.geometric_mean", "log.geometric_range.0",
            "log.geometric_range.1"})
        EXPECT_EQ(html.count(section + "//h:table[@class='statement']//*[@data-figure='" + method + "." + figure + "']"),
                  1u)
            << method << "." << figure;
    EXPECT_EQ(html.strings(section + "/h:p[@class='statement']"),
              std::vector<std::string>{element.at("statement").get<std::string>()});
    // The geometric mean is exp of the mean of ln x, its range ÷ and × F_U.
    const double mean = element.at("robust").at("mean").get<double>();
    const double factor = element.at("robust").at("log").at("F_U").at("measurement").get<double>();
    const nlohmann::json& log = element.at("robust").at("log");
    EXPECT_DOUBLE_EQ(log.at("geometric_mean").get<double>(), std::exp(mean));
    EXPECT_DOUBLE_EQ(log.at("geometric_range")[0].get<double>(), std::exp(mean) / factor);
    EXPECT_DOUBLE_EQ(log.at("geometric_range")[1].get<double>(), std::exp(mean) * factor);
    // One verdict: the target check's word is the JSON's, and the outcome
    // fails exactly when a check failed.
    const bool fit = element.at("robust").at("fitness").at("fit").get<bool>();
    const bool meets = element.at("robust").at("fitness").at("meets_target").get<bool>();
    const std::vector<std::string> verdict = html.strings(section + "/h:p[@class='verdict']/h:strong");
    ASSERT_EQ(verdict.size(), 1u);
    EXPECT_EQ(verdict[0].rfind("fails", 0) == 0, !(fit && meets)) << verdict[0];
    EXPECT_EQ(html.strings(section + "/h:ul[@class='checks']/h:li[starts-with(normalize-space(.), 'target:')]/h:span"),
              std::vector<std::string>{meets ? "passed" : "failed"});
  }
  // The header says what the log scale states.
  EXPECT_EQ(html.count("//h:table[@class='run']/h:tr[h:th='scale']/h:td[contains(., 'geometric mean')]"), 1u);
}

// The down-weighted values of the report: those beyond 2 robust sigmas,
// largest first, the rest counted; JSON keeps every one.
TEST_F(HtmlReportTest, DownWeightedValuesBeyondTheBoundLargestFirst) {
  const nlohmann::json json = nlohmann::json::parse(surveyReport("json"));
  for (const char* beyond : {"", " --outliers-beyond 0", " --outliers-beyond 3"}) {
    SCOPED_TRACE(beyond);
    const Markup html(surveyReport(std::string("html") + beyond));
    const double bound = *beyond ? std::stod(std::string(beyond).substr(19)) : 2.0;
    for (const nlohmann::json& element : json.at("elements")) {
      const std::string section = "//h:section[@id='element-" + std::to_string(element.at("element").get<int>()) + "']";
      size_t expected = 0;
      for (const nlohmann::json& v : element.at("down_weighted"))
        if (bound == 0 || std::fabs(v.at("residual").get<double>()) > bound) ++expected;
      const std::vector<std::string> residuals =
          html.strings(section + "//h:table[@class='clipped']/h:tr/h:td[last()]/@title");
      EXPECT_EQ(residuals.size(), expected);
      for (size_t i = 1; i < residuals.size(); ++i)
        EXPECT_GE(std::fabs(std::stod(residuals[i - 1])), std::fabs(std::stod(residuals[i])));
      const size_t rest = element.at("down_weighted").size() - expected;
      const std::vector<std::string> restLine = html.strings(section + "//h:p[@class='rest']");
      if (rest == 0) {
        EXPECT_TRUE(restLine.empty());
      } else {
        ASSERT_EQ(restLine.size(), 1u);
        EXPECT_EQ(restLine[0].rfind(std::to_string(rest) + (expected ? " more" : "") + " down-weighted value", 0), 0u)
            << restLine[0];
      }
    }
  }
}

TEST_F(HtmlReportTest, FailedFiguresAndOddDesignsStillMakeAReport) {
  const struct {
    const char* design;
    const char* data;
  } cases[] = {
      {"1x2x2", "10 12 14 16\r\n"},                      // one site: no geochem figures
      {"2x2x2", "5 5 5 5\r\n5 5 5 5\r\n"},              // no spread: no shares
      {"3x1x1", "1\r\n2\r\n4\r\n"},                    // one sample of one analysis
      {"2x5x5", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25\r\n"
                "2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 99\r\n"},
  };
  for (const auto& c : cases) {
    for (const char* coverage : {"", " --coverage t --confidence 99"}) {
      SCOPED_TRACE(std::string(c.design) + coverage);
      data("f.dat", c.data);
      const std::string options = std::string("--design ") + c.design + coverage + " --bootstrap 20 f.dat";
      const RunResult html = summary(options + " --format html");
      const RunResult json = summary(options + " --format json");
      ASSERT_EQ(html.status, 0) << html.err;
      const Markup page(html.out);
      expectTablesShowTheJsonFigures(page, nlohmann::json::parse(json.out));
      EXPECT_EQ(page.count("//h:figure[@class='duplicates']/s:svg"), 1u);
    }
  }
}

TEST_F(HtmlReportTest, ALabsTableWithAMissingCell) {
  // The sample export: labelled sites, Cu unbalanced (robust figures all
  // the same, and the robust mean on its chart; none with --arithmetic
  // single), Zn balanced.
  fs::copy_file(fs::path(NESTANOVA_EXAMPLES) / "lab-export.csv", dir_ / "lab.csv");
  const std::string options = "--decimal-comma --below-limit half --unit ppm lab.csv";
  const RunResult html = summary(options + " --format html");
  const RunResult json = summary(options + " --format json");
  ASSERT_EQ(html.status, 0) << html.err;
  const Markup page(html.out);
  expectTablesShowTheJsonFigures(page, nlohmann::json::parse(json.out));
  const std::string cu = "//h:section[@id='element-1']/h:figure[@class='duplicates']/s:svg";
  EXPECT_EQ(page.strings(cu + "//s:g[@class='sites']/s:text"),
            (std::vector<std::string>{"Field 1", "Field 2", "Field 3", "Field 4", "Field 5", "Field 6"}));
  EXPECT_EQ(page.count(cu + "/s:line[@class='robust-mean']"), 1u);
  EXPECT_EQ(page.count("//h:section[@id='element-2']//s:line[@class='robust-mean']"), 1u);
  const Markup single(summary(options + " --format html --arithmetic single").out);
  EXPECT_EQ(single.count(cu + "/s:line[@class='robust-mean']"), 0u);
  EXPECT_EQ(single.count("//h:section[@id='element-2']//s:line[@class='robust-mean']"), 1u);
}

TEST_F(HtmlReportTest, HeaderNamesTheRun) {
  const Markup html(surveyReport("html"));
  ASSERT_TRUE(html.wellFormed());
  const struct {
    const char* row;
    const char* value;
  } rows[] = {
      {"data file", "survey.dat"},
      {"read as", "raw"},
      {"design", "12 sites × 2 samples × 2 analyses"},
      {"elements", "3"},
      {"unit", "ppm"},
      {"scale", "the values as read"},
      {"coverage factor", "K = 2"},
      {"bootstrap", "200 resamples of the sites, seed 1"},
      {"options", "nestanova-summary --design 12x2x2 --names Cu,Zn,Pb --unit ppm --bootstrap 200 --format html survey.dat"},
      {"date", "2026-12-23 04:26 UTC"},
      {"program", "nestanova-summary 1.0.0"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(html.strings("//h:table[@class='run']/h:tr[h:th='" + std::string(r.row) + "']/h:td"),
              std::vector<std::string>{r.value});
}

TEST_F(HtmlReportTest, DisagreeingSigmasAreFlagged) {
  // The survey: Zn's slip moves spread between sampling and analysis, and
  // Pb's robust sampling sigma is 0.63 of the classical one; Cu agrees.
  const Markup html(surveyReport("html"));
  const struct {
    const char* element;
    const char* flag;
  } cases[] = {{"1", "agree"}, {"2", "outliers? sampling, analysis"}, {"3", "outliers? sampling"}};
  for (const auto& c : cases) {
    const std::string row =
        "//h:table[@id='figures']//h:tr[@class='robust'][@data-element='" + std::string(c.element) + "']";
    EXPECT_EQ(html.strings("normalize-space(" + row + "/h:td[last()])"), std::vector<std::string>{c.flag});
  }
  EXPECT_EQ(html.strings("//h:section[@id='element-2']//h:table[@class='statement']//h:td[contains(@class, 'disagree')]/@data-figure"),
            (std::vector<std::string>{"robust.sigma.sampling", "classical.sigma.sampling", "robust.sigma.analysis",
                                      "classical.sigma.analysis"}));

  ElementReport element;
  const struct {
    float classical, robust;
    size_t flags;
  } ratios[] = {{2.0f, 3.1f, 1}, {4.0f, 2.6f, 1}, {2.0f, 3.0f, 0}, {3.0f, 2.0f, 0}, {0.0f, 0.0f, 0}, {0.0f, 0.1f, 1}};
  for (const auto& r : ratios) {
    element.classical.sigmaSampling = r.classical;
    element.robust.sigmaSampling = r.robust;
    EXPECT_EQ(nestanova::summary::disagreements(element).size(), r.flags) << r.classical << " " << r.robust;
  }
  element.classical.shareSampling = 0.5f;  // a level of under 1 % by both methods is not compared
  element.robust.shareSampling = 0.9f;
  EXPECT_TRUE(nestanova::summary::disagreements(element).empty());
  element.classical.shareSampling.reset();
  element.robust.sigmaSampling.reset();
  EXPECT_TRUE(nestanova::summary::disagreements(element).empty());
}

TEST_F(HtmlReportTest, TheZincSlipIsMarkedAtItsSite) {
  // The survey's Zn holds a transcription slip: 277.3 at site 8, sample 2,
  // analysis 2, where the other analysis of that sample gave 123.6. With
  // --log the analysis works on ln x: the list gives the value in ppm and
  // its logarithm beside it, and the chart's axis is a log axis in ppm.
  const struct {
    const char* scale;
    const char* axis;
    bool log;
  } scales[] = {{"", "Zn (ppm)", false}, {" --log", "Zn (ppm), log scale", true}};
  for (const auto& c : scales) {
    SCOPED_TRACE(c.axis);
    const Markup html(surveyReport(std::string("html") + c.scale));
    ASSERT_TRUE(html.wellFormed());
    const std::string row = "//h:section[@id='element-2']//h:table[@class='clipped']"
                            "/h:tr[h:td[2]='analysis'][h:td[3]='8'][h:td[4]='2'][h:td[5]='2']";
    ASSERT_EQ(html.count(row), 1u);
    // The value as the reader gave it, to single precision at least.
    EXPECT_NEAR(std::stod(html.strings(row + "/h:td[6]/@title").at(0)), 277.3, 1e-7 * 277.3);
    if (c.log) {
      EXPECT_NEAR(std::stod(html.strings(row + "/h:td[7]/@title").at(0)), std::log(277.3), 1e-7);
    }
    const std::string mark = html.strings(row + "/h:td[1]").at(0);
    // The largest residuals come first: the slip and its fellow analysis,
    // whose residuals are equal but for rounding.
    EXPECT_TRUE(mark == "1" || mark == "2") << mark;
    const std::string fellow = "//h:section[@id='element-2']//h:table[@class='clipped']/h:tr[h:td[1]='" +
                               std::string(mark == "1" ? "2" : "1") + "']";
    EXPECT_EQ(html.strings(fellow + "/h:td[3]"), std::vector<std::string>{"8"});
    EXPECT_EQ(html.strings(fellow + "/h:td[5]"), std::vector<std::string>{"1"});

    // On the chart (the same in the report and alone): the ring of that
    // mark stands at site 8's second sample, at the slip's height on the axis.
    const Markup chart(surveyReport(std::string("svg --element 2") + c.scale));
    ASSERT_TRUE(chart.wellFormed());
    EXPECT_EQ(chart.count(std::string("//s:g[@class='axes']/s:text[.='") + c.axis + "']"), 1u);
    const std::string ring = "//s:g[@data-mark='" + mark + "']/s:circle";
    const std::string points = "//s:g[@class='sample'][@data-site='8'][@data-sample='2']/s:polygon/@points";
    ASSERT_EQ(chart.count(ring), 1u);
    ASSERT_EQ(chart.count(points), 2u);
    const std::string corner = chart.strings(points).at(0).substr(0, chart.strings(points).at(0).find(' '));
    const double pointLeft = std::stod(corner.substr(0, corner.find(',')));
    const double cx = chart.number(ring + "/@cx");
    EXPECT_GT(cx, pointLeft);  // the square's left edge lies a few units left of its centre
    EXPECT_LT(cx, pointLeft + 10);
    const auto value = [&](double y) { return c.log ? logValueAt(chart, y) : valueAt(chart, y); };
    const double tolerance = std::fabs(value(chart.number(ring + "/@cy") + 0.06) - value(chart.number(ring + "/@cy")));
    EXPECT_NEAR(value(chart.number(ring + "/@cy")), 277.3, tolerance);
    EXPECT_EQ(chart.strings("//s:g[@data-mark='" + mark + "']/s:text"), std::vector<std::string>{mark});
  }
}

TEST_F(HtmlReportTest, SvgFormatWritesTheChartOfTheReport) {
  const std::string svg = surveyReport("svg --element 2");
  const Markup chart(svg);
  ASSERT_TRUE(chart.wellFormed());
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_EQ(chart.strings("/s:svg/s:title"), std::vector<std::string>{"Element 2 (Zn): values by site and sample"});
  const std::string html = surveyReport("html");
  EXPECT_NE(html.find(svg.substr(svg.find("<svg"))), std::string::npos);
}

TEST_F(HtmlReportTest, NamesAndUnitsFromAnywhereStayText) {
  fixture("twosites.dat");
  const RunResult run =
      summary("--design 2x2x2 --format html --names \"$(printf '<i>&Cu\\377')\" --unit '</svg>\"' twosites.dat");
  ASSERT_EQ(run.status, 0) << run.err;
  const Markup html(run.out);
  ASSERT_TRUE(html.wellFormed());
  EXPECT_EQ(html.strings("//h:section/h:h2"), std::vector<std::string>{"Element 1 (<i>&Cu\xef\xbf\xbd)"});
  EXPECT_EQ(html.count("//h:i"), 0u);
  // The axes of the duplicate chart and of the chart of the robust intervals.
  EXPECT_EQ(html.strings("//s:text[@transform][contains(., '</svg>')]"),
            (std::vector<std::string>{"<i>&Cu\xef\xbf\xbd (</svg>\")", "|difference| (</svg>\")",
                                      "sigma of <i>&Cu\xef\xbf\xbd (</svg>\")"}));
}

// --- in a real browser -------------------------------------------------------

/// The full name of `program` on the PATH; empty when it is not there.
std::string onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const fs::path candidate = fs::path(dir) / program;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

/// Runs Chromium headless on `page` with `action` (--dump-dom,
/// --screenshot=...): a fresh profile, no network services, no sandbox
/// only when running as root (where Chromium refuses its sandbox).
RunResult chromium(const std::string& browser, const fs::path& dir, const fs::path& page, const std::string& action) {
  static int profiles = 0;
  const fs::path profile = dir / ("profile-" + std::to_string(++profiles));
  const std::string command = "timeout 120 '" + browser +
                              "' --headless --disable-gpu --disable-quic --no-first-run"
                              " --disable-background-networking --disable-component-update --disable-sync"
                              " --enable-logging=stderr --v=0 --hide-scrollbars --user-data-dir='" +
                              profile.string() + "'" + (geteuid() == 0 ? " --no-sandbox " : " ") + action + " 'file://" +
                              page.string() + "' >'" + (dir / "browser.out").string() + "' 2>'" +
                              (dir / "browser.err").string() + "' </dev/null";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(dir / "browser.out"), readFile(dir / "browser.err")};
}

/// The console messages of a page as Chromium logs them; a page without
/// script has none unless something went wrong.
std::vector<std::string> consoleMessages(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line))
    if (line.find(":CONSOLE") != std::string::npos) lines.push_back(line);
  return lines;
}

size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(HtmlReportTest, LoadsInChromiumWithoutErrorsAndIsPhotographed) {
#ifdef NESTANOVA_SANITIZED
  // The browser is not built with the sanitizers; the report it would load
  // is the survey's, which the other tests here make under them.
  GTEST_SKIP() << "the browser's checks are the normal build's";
#endif
  const std::string browser = onPath("chromium");
  if (browser.empty()) GTEST_SKIP() << "chromium is not installed, so the report is not tried in a browser "
                                       "(.ci/run installs Debian's chromium)";
  const fs::path out = fs::path(NESTANOVA_BUILD_DIR) / "html-report";
  fs::create_directories(out);
  const fs::path page = out / "survey.html";
  writeFile(page, surveyReport("html"));

  // The check sees errors: a page whose script fails is logged.
  writeFile(dir_ / "broken.html", "<!DOCTYPE html><html><head><title>b</title></head><body><script>undefinedCall()</script></body></html>");
  const RunResult broken = chromium(browser, dir_, dir_ / "broken.html", "--dump-dom");
  ASSERT_EQ(broken.status, 0) << broken.err;
  EXPECT_EQ(consoleMessages(broken.err).size(), 1u) << broken.err;

  const RunResult dom = chromium(browser, dir_, page, "--dump-dom");
  ASSERT_EQ(dom.status, 0) << dom.err;
  EXPECT_EQ(consoleMessages(dom.err), std::vector<std::string>{});
  EXPECT_NE(dom.out.find("<title>nestanova-summary: survey.dat</title>"), std::string::npos) << dom.out.substr(0, 400);
  EXPECT_EQ(occurrences(dom.out, "<figure class=\"duplicates\">"), 3u);
  EXPECT_EQ(occurrences(dom.out, "<g class=\"sample\""), 72u);

  const fs::path png = out / "survey.png";
  fs::remove(png);
  const RunResult shot = chromium(browser, dir_, page, "--window-size=1000,3000 --screenshot='" + png.string() + "'");
  ASSERT_EQ(shot.status, 0) << shot.err;
  const std::string bytes = readFile(png);
  ASSERT_GE(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  const auto big = [&](size_t at) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
  };
  EXPECT_EQ(big(16), 1000u);  // width and height of IHDR
  EXPECT_EQ(big(20), 3000u);
  std::printf("screenshot of the survey report: %s\n", png.c_str());
}

/// The lines pdfinfo (poppler-utils) gives of `pdf`, by their names.
std::map<std::string, std::string> pdfInfo(const std::string& pdfinfo, const fs::path& pdf, const fs::path& dir) {
  const std::string command = "'" + pdfinfo + "' '" + pdf.string() + "' >'" + (dir / "pdfinfo.out").string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << readFile(dir / "pdfinfo.out");
  std::map<std::string, std::string> info;
  std::istringstream in(readFile(dir / "pdfinfo.out"));
  std::string line;
  while (std::getline(in, line))
    if (const size_t colon = line.find(':'); colon != std::string::npos)
      info[line.substr(0, colon)] = line.substr(line.find_first_not_of(' ', colon + 1));
  return info;
}

// A survey of 30 elements of 200 sites each (the benchmarks' synthetic
// data) printed by Chromium: A4, under 70 pages from under 2 MB of HTML,
// every element on a page of its own, the run named at the head of every page.
TEST_F(HtmlReportTest, ALargeSurveyPrintsToA4InFewPages) {
  const std::string browser = onPath("chromium"), pdfinfo = onPath("pdfinfo"), pdftotext = onPath("pdftotext");
  if (browser.empty() || pdfinfo.empty() || pdftotext.empty())
    GTEST_SKIP() << "chromium or poppler-utils (pdfinfo, pdftotext) is not installed, so the report is not printed "
                    "(tools/setup installs both for the tests)";
  std::string bytes;
  nestanova::bench::SampleData survey({200, 2, 2}, 1);
  for (int e = 0; e < 30; ++e) survey.element([&](const std::string& line) { bytes += line; });
  data("survey30.dat", bytes);
  const RunResult run = summary("--design 200x2x2 --format html survey30.dat");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_LT(run.out.size(), 2000000u);
#ifdef NESTANOVA_SANITIZED
  // The report was made under the sanitizers; the browser that prints it is
  // not built with them.
  GTEST_SKIP() << "printing is the normal build's check";
#endif
  const fs::path out = fs::path(NESTANOVA_BUILD_DIR) / "html-report";
  fs::create_directories(out);
  const fs::path page = out / "survey-30x200.html", pdf = out / "survey-30x200.pdf";
  writeFile(page, run.out);
  fs::remove(pdf);
  const RunResult print = chromium(browser, dir_, page, "--no-pdf-header-footer --print-to-pdf='" + pdf.string() + "'");
  ASSERT_EQ(print.status, 0) << print.err;
  const auto info = pdfInfo(pdfinfo, pdf, dir_);
  ASSERT_TRUE(info.count("Pages") && info.count("Page size"));
  EXPECT_NE(info.at("Page size").find("(A4)"), std::string::npos) << info.at("Page size");
  const int pages = std::stoi(info.at("Pages"));
  EXPECT_LT(pages, 70);
  EXPECT_GT(pages, 30);  // each element begins a page
  const std::string command = "'" + pdftotext + "' '" + pdf.string() + "' '" + (dir_ / "text").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string text = readFile(dir_ / "text");
  EXPECT_EQ(occurrences(text, "survey30.dat · "), static_cast<size_t>(pages));
  EXPECT_EQ(occurrences(text, " of " + std::to_string(pages)), static_cast<size_t>(pages));
  std::printf("30 elements x 200 sites: %zu bytes of HTML, %d A4 pages: %s\n", run.out.size(), pages, pdf.c_str());
}

}  // namespace
