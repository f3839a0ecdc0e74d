// nestanova-summary validate, on the built binary: the bundled data sets
// pass and the certificate lists every one of their figures; a wrong
// expected figure of each family fails and is named; the reading settings
// of an expected file change how its data set is read; a data set added as
// two files is run without any change to the program; the four forms of the
// certificate, its kinds and statuses, its checksums and signature lines;
// the command line and the data sets that cannot be run.
#include <nlohmann/json.hpp>

#include "summary/common/number_text.h"

#include "summary_support.h"

namespace {

using namespace summary_testing;

/// A small data set of two sites whose figures are worked out by hand:
/// sample means 1, 3, 5, 7, site means 2 and 6, grand mean 4; sums of
/// squares 4 × 8 = 32, 2 × 4 = 8 and 0; mean squares 32, 4, 0; variances
/// (32 − 4) / 4 = 7, (4 − 0) / 2 = 2 and 0, total 9.
const char* const HandData = "1 1 3 3\r\n5 5 7 7\r\n";
// Expected figures for HandData, fourteen in all, published at differing numbers of digits on
// purpose: 2.6458 has four decimals and 1.41421 five. Tests below count on the number 14 in their
// summary lines and on the line 'design: 2x2x2' as a place to insert others, so a change here has
// to be carried through to them.
const char* const HandExpected =
    "title: Worked by hand\n"
    "kind: reference\n"
    "source: the test's own arithmetic\n"
    "how: by hand, as the comment above says\n"
    "design: 2x2x2\n"
    "classical mean 4.0\n"
    "classical ss_geochem 32\n"
    "classical ss_sampling 8.000\n"
    "classical ss_analysis 0\n"
    "classical sigma_geochem 2.6458\n"     // √7
    "classical sigma_sampling 1.41421\n"   // √2
    "classical sigma_analysis 0.000\n"
    "classical sigma_total 3.0000\n"
    "classical share_geochem 77.78\n"      // 700 / 9
    "classical share_sampling 22.22\n"
    "classical share_analysis 0.00\n"
    "classical rsd_geochem 66.14\n"        // 100 × √7 / 4
    "classical U_percent_sampling 70.71\n"  // 100 × 2 × √2 / 4
    "classical U_percent 70.71\n";         // the analysis adds nothing

// Tests put data sets into the scratch folder dir_ and run the built binary with '.' as its
// folder, then read the certificate back. The helpers turn an expected file and a CSV certificate
// into comparable text, so that both sides can be matched figure by figure.
class ValidateTest : public SummaryTest {
 protected:
  /// The figure lines of an expected-figures text: "ELEMENT METHOD FIGURE PUBLISHED".
  static std::vector<std::string> figureKeys(const std::string& text) {
    // Works on the plain words of each line and not through the program's parser, so the list of
    // figures is independent of the code under test. Words after the published number, such as
    // 'agrees to 5 digits', are dropped, and a figure given twice is listed twice.
    std::vector<std::string> keys;
    std::istringstream in(text);
    std::string line;
    int element = 1;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string method, figure, published;
      words >> method >> figure >> published;
      // An element: line holds its number in the second word, which the extraction above has put
      // into figure. It applies to the figures that follow: after 'element: 2' the keys begin with
      // 2.
      if (method == "element:") element = std::stoi(figure);
      if (method == "classical" || method == "robust")
        keys.push_back(std::to_string(element) + " " + method + " " + figure + " " + published);
    }
    return keys;
  }

  /// The figure rows of a CSV certificate, without its "# " lines.
  static std::vector<std::map<std::string, std::string>> certificateRows(const std::string& csv) {
    std::istringstream in(csv);
    std::string line, table;
    while (std::getline(in, line)) {
      // Notes, warnings and the summary are written as lines that start with '# '. They have to go
      // before the table is parsed, because the first line left over must be the CSV header.
      if (!line.starts_with("# ")) table += line + "\n";
    }
    return csvRows(table);
  }

  /// The figures that failed in a CSV certificate: "DATA_SET METHOD FIGURE".
  static std::vector<std::string> failedFigures(const std::string& csv) {
    // Takes only rows whose result is exactly fail, so 'pass at 5 digits' is not counted. The rows
    // keep the order of the certificate, and a figure published twice can appear twice.
    std::vector<std::string> failed;
    for (const auto& row : certificateRows(csv))
      if (row.at("result") == "fail") failed.push_back(row.at("data_set") + " " + row.at("method") + " " + row.at("figure"));
    return failed;
  }

  /// `text` with its line `from` (whole, without its line end) replaced by `to`.
  static std::string withLine(std::string text, const std::string& from, const std::string& to) {
    // The line ends on both sides make this a match of a whole line, so part of a longer line is
    // not replaced. It also means that the first line of a text, with no line end before it,
    // cannot be found.
    const size_t at = text.find("\n" + from + "\n");
    EXPECT_NE(at, std::string::npos) << from;
    // A missing line is reported by the EXPECT above, which does not stop the function. Without
    // this test npos + 1 would wrap to 0 and the replacement would overwrite the start of the
    // text.
    if (at != std::string::npos) text.replace(at + 1, from.size(), to);
    return text;
  }

  /// The SHA-256 of a file by the system's own sha256sum, a program apart
  /// from nestanova-summary's.
  std::string sha256sum(const fs::path& file) {
    // The tool prints the digest, then the file name. A SHA-256 is 32 bytes, so its hex text is
    // the first 64 characters, and the rest of the line is cut off.
    const std::string command = "sha256sum '" + file.string() + "' >'" + (dir_ / "digest").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return readFile(dir_ / "digest").substr(0, 64);
  }

  // copy_file throws when the target exists, so the folder must not already hold these files.
  // Tests that copy once per case empty dir_ first.
  void copyBundled() {
    for (const auto& entry : fs::directory_iterator(NESTANOVA_VALIDATION_DIR))
      fs::copy_file(entry.path(), dir_ / entry.path().filename());
  }
};

// Compares both ways: each figure line of the bundled expected files has to be found in the
// certificate, and the number of rows has to equal the number of figure lines, so that no row is
// there without a line behind it. No folder is named, which makes the program use its bundled
// sets.
TEST_F(ValidateTest, BundledDataSetsPassAndTheCertificateListsEveryFigure) {
  const RunResult run = summary("validate --format csv");
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  EXPECT_EQ(run.err, "");
  const auto rows = certificateRows(run.out);
  size_t figures = 0, sets = 0, narrowed = 0;
  std::map<std::string, int> kinds;
  for (const auto& entry : fs::directory_iterator(NESTANOVA_VALIDATION_DIR)) {
    if (entry.path().extension() != ".expected") continue;
    ++sets;
    const std::string name = entry.path().stem().string();
    const std::string text = readFile(entry.path());
    for (const std::string& key : figureKeys(text)) {
      ++figures;
      const auto found = std::find_if(rows.begin(), rows.end(), [&](const auto& row) {
        // The element cell may hold a name after the number, while the keys have the number alone,
        // so it is cut at the first space. A cell without a space is kept whole, because substr
        // takes npos as the rest of the text.
        const std::string element = row.at("element").substr(0, row.at("element").find(' '));
        return row.at("data_set") == name &&
               element + " " + row.at("method") + " " + row.at("figure") + " " + row.at("published") == key;
      });
      // This has to stop the test, since found is dereferenced below and would be the end
      // iterator.
      ASSERT_NE(found, rows.end()) << name << ": " << key;
      // A figure compared at fewer digits than published passes as such and
      // gives its reason; every other one passes at its published digits.
      if (found->at("compared_at").ends_with("digits")) {
        EXPECT_EQ(found->at("result"), "pass at " + found->at("compared_at")) << name << ": " << key;
        EXPECT_NE(found->at("reason"), "") << name << ": " << key;
        ++narrowed;
      } else {
        EXPECT_EQ(found->at("result"), "pass") << name << ": " << key;
      }
    }
    // Every bundled set is published or reference: nestanova's own output
    // is no source.
    const std::string kind = rows.empty() ? "" : std::find_if(rows.begin(), rows.end(), [&](const auto& row) {
                                                   return row.at("data_set") == name;
                                                 })->at("kind");
    // The kind is read from the first row of this set. The loop above has already found a row for
    // each of its figures, so the search that is dereferenced here does not run off the end.
    EXPECT_TRUE(kind == "published" || kind == "reference") << name << " " << kind;
    ++kinds[kind];
  }
  // Lower bounds only, so that a bundled set can be added without a change here; the exact counts
  // are checked in the summary line below.
  EXPECT_GE(kinds["published"], 2);
  EXPECT_GE(kinds["reference"], 4);
  EXPECT_EQ(rows.size(), figures);
  // The summary is rebuilt from the counts taken from the files. A figure that passes at stated
  // digits is not among the plainly passed ones, hence figures - narrowed. The words 'passed at a
  // stated number of digits' are left out of a summary when there is none, so this line also needs
  // at least one such figure in the bundled sets.
  EXPECT_NE(run.out.find("# summary: " + std::to_string(sets) + " data sets (" + std::to_string(kinds["published"]) +
                         " published, " + std::to_string(kinds["reference"]) + " reference), " +
                         std::to_string(figures) + " figures: " + std::to_string(figures - narrowed) + " passed, " +
                         std::to_string(narrowed) + " passed at a stated number of digits, 0 failed: PASS"),
            std::string::npos)
      << run.out;
}

TEST_F(ValidateTest, AWrongFigureOfEachFamilyFailsAndIsNamed) {
  // One figure of each family in the bundled sets, its last published digit
  // changed: the run fails, and that figure alone, by its name.
  const struct {
    const char* set;
    const char* figure;  ///< "METHOD FIGURE" as the expected file has it
  } cases[] = {
      {"twosites", "classical sigma_sampling"},
      {"twosites", "classical U"},
      {"student-t-lead", "classical coverage"},
      {"student-t-lead", "classical coverage_freedom"},
      {"student-t-lead", "classical sigma_analysis_low"},
      {"student-t-lead", "classical sigma_analysis_high"},
      {"student-t-lead", "classical sigma_geochem_high"},
      {"student-t-lead", "classical sigma_measurement_low"},
      {"cost-saving-unbalanced", "classical sigma_sampling_low"},
      {"cost-saving-unbalanced", "classical sigma_geochem_low"},
      {"cost-saving-unbalanced", "classical sigma_measurement_high"},
      {"log-scale-copper", "classical F_U_measurement"},
      {"log-scale-copper", "classical u_rel_sampling"},
      {"log-scale-copper", "classical U_percent"},
      {"cost-saving-unbalanced", "classical sigma_sampling"},
      {"cost-saving-unbalanced", "classical share_geochem"},
      {"decimal-comma-below-limit", "classical mean"},
      {"lims-export", "classical sigma_geochem"},
      {"cost-saving-unbalanced", "robust sigma_sampling"},
      {"cost-saving-unbalanced", "robust U_percent"},
      {"cost-saving-unbalanced", "robust sigma_analysis_high"},
      {"cost-saving-unbalanced", "robust sigma_sampling_high"},
      {"cost-saving-unbalanced", "robust sigma_geochem_low"},
      {"cost-saving-unbalanced", "robust sigma_measurement_low"},
      {"twosites-single", "classical U"},
      {"bootstrap-identical-sites", "robust bootstrap_sigma_sampling_high"},
      {"lettuce-nitrate", "robust sigma_analysis"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " " + c.figure);
    // Each case starts from untouched copies. The folder has to be emptied because copying onto
    // existing files throws and the figure changed by the case before would fail again.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    copyBundled();
    const fs::path file = dir_ / (std::string(c.set) + ".expected");
    std::string text = readFile(file);
    // The space after the name keeps 'classical U' from matching 'classical U_percent'. When a set
    // publishes the figure more than once, the first line is the one changed.
    const size_t line = text.find("\n" + std::string(c.figure) + " ");
    ASSERT_NE(line, std::string::npos);
    // The published number begins after the line end, the method and figure, and one space, and
    // runs to the next space or line end. Its last character is the digit to change.
    const size_t end = text.find_first_of(" \n", line + 1 + std::string(c.figure).size() + 1);
    char& digit = text[end - 1];
    ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(digit)));
    // Taken before the change: digit refers into text, so the assignment below alters text itself.
    const std::string published = text.substr(line + 1 + std::string(c.figure).size() + 1,
                                              end - (line + 1 + std::string(c.figure).size() + 1));
    // One step in the last place, and 9 goes down to 8 so that no carry is needed: 70.71 becomes
    // 70.72 and 1.9 becomes 1.8. The length stays the same, which lets the changed number be cut
    // from the same position.
    digit = digit == '9' ? '8' : static_cast<char>(digit + 1);
    const std::string wrong = text.substr(line + 1 + std::string(c.figure).size() + 1, published.size());
    writeFile(file, text);

    const RunResult run = summary("validate --format csv .");
    EXPECT_EQ(run.status, 1);
    // On a failing run the summary is written to the error stream as well, so a caller that keeps
    // only the certificate still sees the outcome.
    EXPECT_NE(run.err.find(", 1 failed: FAIL"), std::string::npos) << run.err;
    std::vector<std::string> failed;
    for (const auto& row : certificateRows(run.out)) {
      if (row.at("result") == "fail")
        failed.push_back(row.at("data_set") + " " + row.at("method") + " " + row.at("figure") + " " +
                         row.at("published") + " " + row.at("ours_rounded"));
    }
    // Exactly one row fails. It shows the changed number as published and the original one as ours
    // rounded, because our value rounds to the digits the file held before. For that reason the
    // cases have to be figures that pass at all their published digits.
    EXPECT_EQ(failed, std::vector<std::string>{std::string(c.set) + " " + c.figure + " " + wrong + " " + published});
  }
}

TEST_F(ValidateTest, AnAddedDataSetIsRunWithoutAChange) {
  // The same data as a raw-data file and as a table; the table's extra
  // column is not read, and the reader's warning reaches the certificate.
  copyBundled();
  data("hand.dat", HandData);
  data("hand.expected", HandExpected);
  data("handtable.csv", "site,S1A1,S1A2,S2A1,S2A2,note\nA,1,1,3,3,x\nB,5,5,7,7,y\n");
  data("handtable.expected", HandExpected);
  // The two added sets run together with the bundled ones, so exit status 0 means that none of
  // them is disturbed by the new files.
  const RunResult run = summary("validate --format csv .");
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  for (const char* name : {"hand", "handtable"}) {
    size_t figures = 0;
    for (const auto& row : certificateRows(run.out)) {
      if (row.at("data_set") != name) continue;
      ++figures;
      EXPECT_EQ(row.at("result"), "pass") << name << " " << row.at("figure") << " " << row.at("ours");
    }
    // The loop above passes when it finds no row at all; the count makes sure that every figure of
    // the set was there.
    EXPECT_EQ(figures, figureKeys(HandExpected).size()) << name;
  }
  // Searched in the raw output, because certificateRows drops the lines that start with '# '.
  EXPECT_NE(run.out.find("# handtable warning: "), std::string::npos) << run.out;
  // A third set names the data file of another by data:.
  data("shared.expected", withLine(HandExpected, "design: 2x2x2", "data: hand.dat\ndesign: 2x2x2"));
  const RunResult shared = summary("validate --format csv .");
  EXPECT_EQ(shared.status, 0) << shared.out;
  EXPECT_NE(shared.out.find("# shared data: hand.dat, design 2x2x2"), std::string::npos) << shared.out;
  // The same set again, now naming a file that does not exist: the name given by data: is the one
  // reported as not found.
  data("shared.expected", withLine(HandExpected, "design: 2x2x2", "data: none.dat\ndesign: 2x2x2"));
  EXPECT_NE(summary("validate .").out.find("cannot be run: shared.expected: no data file none.dat"), std::string::npos);
  EXPECT_NE(run.out.find("'note' is neither a site label nor a cell"), std::string::npos);
}

TEST_F(ValidateTest, EveryFormNamesTheRunEachFigureAndTheSummary) {
  data("hand.dat", HandData);
  data("hand.expected", HandExpected);
  // The wording for a single set is singular, and the part about stated digits is absent because
  // no figure here uses them.
  const std::string summaryText = "1 data set (1 reference), 14 figures: 14 passed, 0 failed: PASS";
  for (const char* format : {"table", "csv", "json", "html"}) {
    SCOPED_TRACE(format);
    // All four forms are given the same facts to show, so a setting, a source or a figure that
    // reaches only some of them is noticed. The last two facts are our values in their shortest
    // text, which a form that prints rounded values only would not contain.
    const RunResult run = summary(std::string("validate --format ") + format + " .");
    ASSERT_EQ(run.status, 0) << run.err;
    // Ours with every digit: √2 and 100 × √7 ÷ 4 in double.
    for (const std::string& fact : {std::string("nestanova-summary 1.0.0"), std::string("-ffp-contract=off"),
                                    std::string("Worked by hand"), std::string("reference"),
                                    std::string("the test's own arithmetic"),
                                    std::string("by hand, as the comment above says"), std::string("hand.dat"),
                                    std::string("hand.expected"), std::string("arithmetic double"),
                                    std::string("U_percent"), std::string("70.71"),
                                    nestanova::summary::shortest(std::sqrt(2.0)),
                                    nestanova::summary::shortest(100.0 * std::sqrt(7.0) / 4.0)})
      EXPECT_NE(run.out.find(fact), std::string::npos) << fact;
    EXPECT_NE(run.out.find(summaryText), std::string::npos);
    // The date of the run, in UTC.
    const std::time_t now = std::time(nullptr);
    // Four digits, a hyphen and the closing null need six of the eight bytes. Only the year is
    // compared, so a run that crosses midnight within one year still matches.
    char year[8];
    std::strftime(year, sizeof year, "%Y-", std::gmtime(&now));
    EXPECT_NE(run.out.find(year), std::string::npos);
  }
  const std::string html = summary("validate --format html .").out;
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
  EXPECT_NE(html.find("<style>"), std::string::npos);
  // The page has to be complete in itself: a script, a link or an address would make a stored
  // certificate depend on something outside it. The plain text http is searched too, so no address
  // may appear even as text.
  for (const char* outside : {"<script", "src=", "href=", "http"}) EXPECT_EQ(html.find(outside), std::string::npos) << outside;
}

TEST_F(ValidateTest, AKnownDifferenceIsListedWithItsReason) {
  // √7 = 2.6457513...: 2.64577 agrees with it at five digits (2.6458), 2.64565
  // does not (2.6457).
  data("hand.dat", HandData);
  // The same figure may be published more than once: with the line already in HandExpected,
  // sigma_geochem now stands three times, and each line is compared and counted by itself.
  data("hand.expected", std::string(HandExpected) +
                            "classical sigma_geochem 2.64577 agrees to 5 digits: a stated reason\n"
                            "classical sigma_geochem 2.64565 agrees to 5 digits: digits that do not agree\n");
  const RunResult run = summary("validate --format csv .");
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> stated;
  for (const auto& row : certificateRows(run.out)) {
    // The comparison column tells the two added lines from the others, which are compared at their
    // decimals.
    if (row.at("compared_at") == "5 digits")
      stated.push_back(row.at("published") + " " + row.at("ours_rounded") + " " + row.at("result") + " " +
                       row.at("reason") + " | " + row.at("problem"));
  }
  // Ours rounds to 2.6458 in both rows. The problem column is filled only for the failing one and
  // gives the published figure after its own rounding: 2.64565 is a tie at five digits and goes
  // away from zero to 2.6457. A stated agreement therefore does not make a figure pass by itself.
  EXPECT_EQ(stated, (std::vector<std::string>{
                        "2.64577 2.6458 pass at 5 digits a stated reason | ",
                        "2.64565 2.6458 fail digits that do not agree | the published figure at 5 digits is 2.6457"}));
  // The three outcomes add up to the sixteen figures: the fourteen worked by hand, one that passes
  // at five digits and one that fails.
  EXPECT_NE(run.out.find("# summary: 1 data set (1 reference), 16 figures: 14 passed, 1 passed at a stated number of digits, 1 failed: FAIL"),
            std::string::npos)
      << run.out;
  EXPECT_NE(summary("validate .").out.find("agrees to 5 digits: a stated reason\n"), std::string::npos);
}

// A case either names a problem, when the set cannot be run at all, or lists the figures that then
// fail. The replacement '# none' turns a setting's line into a comment, which removes the setting
// but leaves the numbers of the lines after it as they were.
TEST_F(ValidateTest, TheReadingSettingsOfAnExpectedFileChangeHowItsDataSetIsRead) {
  // Each bundled set passes with its settings; changing one setting of its
  // expected file changes how its data set is read or analysed.
  const struct {
    const char* set;
    const char* from;
    const char* to;
    const char* problem;  ///< in the certificate: the set cannot be run, or nothing
    // In the order of the certificate, with a figure repeated as often as it is published and
    // fails. It is not looked at when problem is given.
    std::vector<std::string> failed;
  } cases[] = {
      {"decimal-comma-below-limit", "decimal-comma: yes", "decimal-comma: no", "cannot be run", {}},
      {"decimal-comma-below-limit", "below-limit: half", "# none", "below the detection limit", {}},
      // "<0,4" read as 0.4 (the limit) or left out: other figures.
      {"decimal-comma-below-limit", "below-limit: half", "below-limit: limit", "",
       {"classical mean", "classical sigma_geochem", "classical sigma_sampling", "classical sigma_analysis",
        "classical sigma_total", "classical share_geochem", "classical share_sampling", "classical share_analysis",
        "classical sigma_measurement", "classical share_measurement", "classical U", "classical U_percent"}},
      {"log-scale-copper", "log: yes", "log: no", "F_U_sampling exists only with log: yes", {}},
      {"lims-export", "thousands: ,", "# none", "cannot be run", {}},
      {"lims-export", "missing: lost", "# none", "'lost'", {}},
      {"student-t-lead", "coverage: t", "coverage: 2", "",
       {"classical coverage_freedom", "classical coverage", "classical coverage", "classical U", "classical U"}},
      {"student-t-lead", "confidence: 95", "confidence: 99", "",
       // The sampling interval's ends stay 0 at 99 %.
       {"classical coverage", "classical coverage", "classical U", "classical U", "classical sigma_analysis_low",
        "classical sigma_analysis_high", "classical sigma_geochem_low", "classical sigma_geochem_high",
        "classical sigma_measurement_low", "classical sigma_measurement_high"}},
      // The guide's figures carry the digits of binary32 values: in double
      // the classical sampling sigma is 518.16087, not 518.16089.
      {"lettuce-nitrate", "arithmetic: single", "arithmetic: double", "",
       {"classical sigma_sampling", "robust mean", "robust sigma_sampling", "robust sigma_analysis"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.set) + ": " + c.to);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    copyBundled();
    const fs::path file = dir_ / (std::string(c.set) + ".expected");
    writeFile(file, withLine(readFile(file), c.from, c.to));
    if (!std::string(c.problem).empty()) {
      // The set as a whole cannot be run, and the certificate says why (in
      // the table: a message of the reader may take several lines).
      const RunResult run = summary("validate .");
      EXPECT_EQ(run.status, 1);
      // The count of one shows that the other copied sets can still be run, so the change reaches
      // only the set it was made in.
      EXPECT_NE(run.out.find("(1 could not be run)"), std::string::npos) << run.out;
      EXPECT_NE(run.out.find(c.problem), std::string::npos) << run.out;
      continue;
    }
    const RunResult run = summary("validate --format csv .");
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> failed;
    for (const std::string& figure : failedFigures(run.out)) {
      // The space after the set's name ends the comparison there, so a set whose name only begins
      // the same way is not mistaken for it. A failure in a different set is an error in itself.
      if (figure.starts_with(std::string(c.set) + " ")) failed.push_back(figure.substr(std::string(c.set).size() + 1));
      else ADD_FAILURE() << "another set failed: " << figure;
    }
    // Compares the whole list, so a figure that ought to stay unaffected by the setting but fails,
    // or one that no longer fails, breaks the test.
    EXPECT_EQ(failed, c.failed);
  }
}

TEST_F(ValidateTest, TheBootstrapOfAnExpectedFileIsRunWithItsSeed) {
  // The bootstrap's interval ends exist only with bootstrap:, and they
  // follow its seed: ours for seed 3 passes at all its digits under seed 3,
  // and not under seed 4.
  fs::copy_file(fs::path(NESTANOVA_VALIDATION_DIR) / "lettuce-nitrate.csv", dir_ / "boot.csv");
  // Four lines, the how: line among them because a reference set is refused without one. The
  // figures and the bootstrap settings are added behind them, the settings first, since the parser
  // wants bootstrap: above the figures that need it.
  const std::string head = "title: t\nkind: reference\nsource: s\nhow: h\n";
  const std::string figures =
      "robust bootstrap_sigma_geochem_low 1\nrobust bootstrap_sigma_geochem_high 1\nrobust bootstrap_sigma_total_high 1\n";
  // Without bootstrap: the very names of these figures are refused, whatever number follows them.
  data("boot.expected", head + figures);
  EXPECT_NE(summary("validate .").out.find("bootstrap_sigma_geochem_low exists only with bootstrap: N"),
            std::string::npos);

  data("boot.expected", head + "bootstrap: 100\nseed: 3\n" + figures);
  // The published 1s only serve to have the figures computed, so this run's status is not checked.
  // What is wanted is the ours column, which holds each value with all its digits.
  const RunResult first = summary("validate --format csv .");
  std::string published;
  for (const auto& row : certificateRows(first.out)) {
    // An empty value would be written into the next expected file as a figure without a number,
    // and the run after that would fail with a misleading complaint; the test stops here and shows
    // the problem column.
    ASSERT_NE(row.at("ours"), "") << row.at("figure") << " " << row.at("problem");
    published += "robust " + row.at("figure") + " " + row.at("ours") + "\n";
  }
  data("boot.expected", head + "bootstrap: 100\nseed: 3\n" + published);
  const RunResult same = summary("validate --format csv .");
  // Passing at every digit requires the second run to draw the same resamples as the first, so
  // this shows that the result depends on the seed and the data and not on the run.
  EXPECT_EQ(same.status, 0) << same.out;
  EXPECT_NE(same.out.find("bootstrap 100 (seed 3)"), std::string::npos);
  data("boot.expected", head + "bootstrap: 100\nseed: 4\n" + published);
  // It is enough that one of the three ends differs: another seed may leave a single end of an
  // interval unchanged.
  EXPECT_FALSE(failedFigures(summary("validate --format csv .").out).empty());
}

TEST_F(ValidateTest, TheCertificateNamesWhatRanByItsChecksums) {
  data("hand.dat", HandData);
  data("hand.expected", HandExpected);
  // Runs the program afresh on each call, so the files are hashed as they are at that moment. The
  // pair holds copies of the two JSON parts, which therefore outlive the parsed document.
  const auto files = [&] {
    const auto json = nlohmann::json::parse(summary("validate --format json .").out);
    return std::pair{json.at("program"), json.at("data_sets").at(0).at("files")};
  };
  const auto [program, before] = files();
  // The certificate names the binary by its real path, with symbolic links resolved, so the
  // expected path has to be made canonical as well.
  EXPECT_EQ(program.at("file"), fs::canonical(NESTANOVA_SUMMARY_BINARY).string());
  // The expected checksums come from the system's tool. Comparing with the program's own function
  // would let a mistake in it pass on both sides.
  EXPECT_EQ(program.at("sha256"), sha256sum(NESTANOVA_SUMMARY_BINARY));
  EXPECT_EQ(before.at("data"), "hand.dat");
  EXPECT_EQ(before.at("data_sha256"), sha256sum(dir_ / "hand.dat"));
  EXPECT_EQ(before.at("expected_sha256"), sha256sum(dir_ / "hand.expected"));

  // One value changed by one digit: the data file's checksum changes, the
  // expected file's does not.
  data("hand.dat", "1 1 3 3\r\n5 5 7 8\r\n");
  // The changed value no longer fits the expected figures, so this run fails; the certificate is
  // written all the same and its checksums are those of the new files.
  const auto after = files().second;
  EXPECT_NE(after.at("data_sha256"), before.at("data_sha256"));
  EXPECT_EQ(after.at("data_sha256"), sha256sum(dir_ / "hand.dat"));
  EXPECT_EQ(after.at("expected_sha256"), before.at("expected_sha256"));
  const std::string table = summary("validate .").out;
  EXPECT_NE(table.find("sha256:    " + sha256sum(NESTANOVA_SUMMARY_BINARY) + "\n"), std::string::npos) << table;
  EXPECT_NE(table.find("sha256:   hand.dat " + std::string(after.at("data_sha256")) + "\n"), std::string::npos);
  // Only the label is checked, because the revision itself depends on the build.
  EXPECT_NE(table.find("\nrevision:  "), std::string::npos);
}

TEST_F(ValidateTest, TheCertificateKeepsTheKindsAndTheStatusesApart) {
  // A published set with a figure that agrees at stated digits only, a
  // reference set with a wrong figure, a regression set that passes.
  const auto set = [&](const std::string& name, const std::string& kind, const std::string& figures) {
    data(name + ".dat", HandData);
    data(name + ".expected", "title: " + name + "\nkind: " + kind + "\nsource: s\nhow: h\ndesign: 2x2x2\n" +
                                 "arithmetic: single\n" + figures);
  };
  set("pub", "published", "classical mean 4.0\nclassical sigma_geochem 2.64577 agrees to 5 digits: a reason\n");
  set("ref", "reference", "classical mean 4.0\nclassical sigma_sampling 1.42\n");  // √2 = 1.414
  set("reg", "regression", "classical mean 4.0\n");
  // The one wrong figure, in the reference set, is enough to fail the run as a whole.
  const RunResult table = summary("validate .");
  EXPECT_EQ(table.status, 1);
  const std::string& t = table.out;
  // Positions in the text, to check that each set stands under the heading of its own kind and
  // that the kinds follow in the order published, reference, regression.
  const size_t published = t.find("\nPublished data sets: "), reference = t.find("\nReference data sets: "),
               regression = t.find("\nRegression data sets: ");
  ASSERT_NE(published, std::string::npos) << t;
  ASSERT_NE(reference, std::string::npos) << t;
  ASSERT_NE(regression, std::string::npos) << t;
  EXPECT_LT(published, t.find("\npub: pub\n"));
  EXPECT_LT(t.find("\npub: pub\n"), reference);
  EXPECT_LT(reference, t.find("\nref: ref\n"));
  EXPECT_LT(t.find("\nref: ref\n"), regression);
  EXPECT_LT(regression, t.find("\nreg: reg\n"));
  // Each kind is counted by itself and then all together: the three means pass, sigma_geochem
  // passes at five digits and sigma_sampling fails, which makes 3 + 1 + 1 = 5. The part about
  // stated digits shows up only in the lines where it applies.
  for (const char* line :
       {"\npublished: 1 data set, 2 figures: 1 passed, 1 passed at a stated number of digits, 0 failed\n",
        "\nreference: 1 data set, 2 figures: 1 passed, 1 failed\n",
        "\nregression: 1 data set, 1 figure: 1 passed, 0 failed\n",
        "\n3 data sets (1 published, 1 reference, 1 regression), 5 figures: 3 passed, 1 passed at a stated number of "
        "digits, 1 failed: FAIL\n"})
    EXPECT_NE(t.find(line), std::string::npos) << line << t;

  // Kind and figure name a row without doubt here, because there is one set of each kind and no
  // figure is repeated within a set.
  std::map<std::string, std::string> statuses;
  for (const auto& row : certificateRows(summary("validate --format csv .").out))
    statuses[row.at("kind") + " " + row.at("figure")] = row.at("result");
  EXPECT_EQ(statuses, (std::map<std::string, std::string>{{"published mean", "pass"},
                                                          {"published sigma_geochem", "pass at 5 digits"},
                                                          {"reference mean", "pass"},
                                                          {"reference sigma_sampling", "fail"},
                                                          {"regression mean", "pass"}}));
  const auto json = nlohmann::json::parse(summary("validate --format json .").out).at("summary");
  // As in the text summary, a pass at stated digits is kept apart: 3 does not include the one
  // counted in the next line.
  EXPECT_EQ(json.at("passed"), 3);
  EXPECT_EQ(json.at("passed_at_stated_digits"), 1);
  EXPECT_EQ(json.at("failed"), 1);
  EXPECT_EQ(json.at("published").at("passed_at_stated_digits"), 1);
  EXPECT_EQ(json.at("reference").at("failed"), 1);
  EXPECT_EQ(json.at("regression").at("data_sets"), 1);
  EXPECT_EQ(json.at("unread").at("data_sets"), 0);
}

TEST_F(ValidateTest, TheJsonCertificateStatesTheSettingsOfEachSet) {
  copyBundled();
  const auto sets = nlohmann::json::parse(summary("validate --format json .").out).at("data_sets");
  // An unknown name gives a null value, and at() on null throws, so a bundled set that is renamed
  // fails the test and cannot slip through.
  const auto settingsOf = [&](const std::string& name) {
    for (const auto& s : sets)
      if (s.at("name") == name) return s.at("settings");
    return nlohmann::json();
  };
  // The settings keep their JSON types: yes/no settings are booleans, the seed is a number, and
  // words such as half, single or t are strings.
  const auto comma = settingsOf("decimal-comma-below-limit");
  EXPECT_EQ(comma.at("decimal_comma"), true);
  EXPECT_EQ(comma.at("below_limit"), "half");
  EXPECT_EQ(settingsOf("lims-export").at("thousands"), ",");
  EXPECT_EQ(settingsOf("lims-export").at("missing"), "lost");
  EXPECT_EQ(settingsOf("student-t-lead").at("coverage"), "t");
  EXPECT_EQ(settingsOf("log-scale-copper").at("log"), true);
  EXPECT_EQ(settingsOf("twosites-single").at("arithmetic"), "single");
  EXPECT_EQ(settingsOf("bootstrap-identical-sites").at("seed"), 5);
}

TEST_F(ValidateTest, OperatorAndReviewerSignTheCertificateOnA4) {
  data("hand.dat", HandData);
  data("hand.expected", HandExpected);
  // Uses both ways of giving a value, after a space and after an equals sign. The quotes keep each
  // name, which contains a space, together as one argument.
  const std::string who = "validate --operator 'A. Analyst' --reviewer='R. Reviewer'";
  const std::string table = summary(who + " .").out;
  for (const char* line : {"\noperator:  A. Analyst\n", "\nreviewer:  R. Reviewer\n",
                           "\nsignature: ________________________________   date: ________________\n"})
    EXPECT_NE(table.find(line), std::string::npos) << line << table;
  // Without names the lines stay, blank, to be filled in by hand.
  EXPECT_NE(summary("validate .").out.find("\noperator:  ________________________\n"), std::string::npos);
  const std::string html = summary(who + " --format html .").out;
  EXPECT_NE(html.find("@page { size: A4;"), std::string::npos);
  // The text is searched in the whole page, so no second paper size can stand beside A4 in the
  // style sheet.
  EXPECT_EQ(html.find("letter"), std::string::npos);
  EXPECT_NE(html.find("Operator: A. Analyst    Signature: ____"), std::string::npos);
  EXPECT_NE(html.find("Reviewer: R. Reviewer    Signature: ____"), std::string::npos);
  const auto json = nlohmann::json::parse(summary(who + " --format json .").out);
  EXPECT_EQ(json.at("operator"), "A. Analyst");
  EXPECT_EQ(json.at("reviewer"), "R. Reviewer");
}

// Each case is the only set in the folder, and something in it keeps it from being run or from
// giving one of its figures. The certificate is still written, names the reason and ends in FAIL,
// so such a set cannot drop out unnoticed.
TEST_F(ValidateTest, DataSetsThatCannotBeRunFail) {
  const struct {
    const char* name;
    std::string expected;
    // Null means that no data file is written at all, unlike an empty one.
    const char* data;
    const char* message;
  } cases[] = {
      {"nodata", HandExpected, nullptr, "cannot be run: no data file nodata.csv or nodata.dat"},
      {"nodesign", "title: t\nkind: published\nsource: s\narithmetic: single\nclassical mean 4\n", HandData,
       "cannot be run: nodesign.expected: a raw-data file needs a design: line"},
      {"badline", "title: t\nkind: published\nsource: s\nclassical mean four\n", HandData,
       "cannot be run: badline.expected:4: mean: 'four' is not a decimal number"},
      {"baddata", HandExpected, "1 1 3 3\r\n5 x 7 7\r\n", "cannot be run: ./baddata.dat:2:3: element 1, site 2: 'x' is not a number"},
      {"short", std::string(HandExpected) + "element: 2\nclassical mean 1\n", HandData,
       "no figure: the data file holds 1 element, not element 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    data(std::string(c.name) + ".expected", c.expected);
    if (c.data) data(std::string(c.name) + ".dat", c.data);
    const RunResult run = summary("validate .");
    EXPECT_EQ(run.status, 1);
    // Messages about a file give its place: in baddata 2:3 is the second line and third character,
    // where the x stands. The set named short differs from the rest: its file is read, and only
    // the figure for element 2, which the data does not have, goes without a value.
    EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("FAIL\n"), std::string::npos);
  }
}

// Exit status 2 is for a command line that cannot be understood and 1 for a run that did not pass.
// A folder without data sets belongs to the second group: nothing was validated, so it must not
// count as a pass.
TEST_F(ValidateTest, CommandLine) {
  const struct {
    std::string arguments;
    int status;
    const char* err;
  } cases[] = {
      {"validate --format pdf", 2, "nestanova-summary: validate: --format needs table, csv, json or html, not 'pdf'\n"},
      {"validate --format", 2, "nestanova-summary: validate: --format needs a value\n"},
      {"validate none/such", 2, "nestanova-summary: validate: 'none/such' is not a folder\n"},
      {"validate . ..", 2, "nestanova-summary: validate: only one folder may be given, not '..' as well\n"},
      {"validate --frobnicate", 2, "nestanova-summary: validate: unknown option '--frobnicate'\n"},
      {"validate --operator", 2, "nestanova-summary: validate: --operator needs a value\n"},
      {"validate --reviewer=", 2, "nestanova-summary: validate: --reviewer needs a name on one line\n"},
      {"validate empty", 1, "nestanova-summary: validate: no data sets: FAIL\n"},
  };
  // Created before the loop so that the last case finds a folder that exists but is empty;
  // none/such is left missing on purpose.
  fs::create_directories(dir_ / "empty");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const RunResult run = summary(c.arguments);
    EXPECT_EQ(run.status, c.status);
    // Only the beginning is compared, so the program may print more, such as a usage hint, after
    // the complaint.
    EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
  }
  // Help that was asked for is no error: it goes to the standard output with status 0, while the
  // complaints above go to the error stream.
  const RunResult help = summary("validate --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(
      help.out.starts_with("Usage: nestanova-summary validate [--format FORMAT] [--operator NAME] [--reviewer NAME] [DIR]\n"));
}

}  // namespace
