// The program at a console: its screen byte for byte, the go-on question
// after a failure, and what answering it does; and the runs in which one of
// the two console streams is redirected, where nothing is asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_harness.h"

namespace {

using namespace nestanova_test;

/// One site: the geochem mean square divides 0 by 0.
const std::string OneSite = crlf({"10 12 14 16"});

/// The block of the one-site element when every division by zero is gone
/// on from: the geochem mean square, and with it every geochem value, is 0.
/// (13.000001 and 15.999999 are the exact digits of 13 and 16 in a
/// list-directed field.)
const std::vector<std::string> SingleSiteBlock = {
    ElementOne,
    " Classical results: Mean =   13.000001",
    " Sums of Squares are -   0.0000000E+00  15.999999   4.000000",
    " Sigma values(geochem, sampling, analysis)     -     0.000    2.646    1.414",
    " Percent variance(geochem, sampling, analysis) -      0.00    77.78    22.22",
    " sigma (total) -    3.000",
    " Robust results:",
    " mean =   13.000001",
    " Sigma values (geochem, sampling,analysis)      -     0.000    2.999    1.603",
    " Percent variances (geochem, sampling,analysis) -      0.00    77.78    22.22",
    " sigma (total) -    3.400",
    " ",
};
/// The divisions by zero of that element: the classical geochem mean square,
/// then the robust geochem level's scale divisor and relative-change test.
constexpr int SingleSiteFailures = 3;

const std::string DivisionByZero = "Class 4 -- FLOATING POINT DOMAIN ERROR subclass 2";

/// Types the three answers of the dialogue, each when its prompt is on the
/// screen.
void answerDialogue(TerminalRun& run, const std::string& name, const std::string& elements,
                    const std::string& design) {
  ASSERT_TRUE(run.awaitScreen(screenRecords({Title, FileNamePrompt})));
  run.type(name + "\r");
  ASSERT_TRUE(run.awaitScreen(screenRecords({ElementsPrompt})));
  run.type(elements + "\r");
  ASSERT_TRUE(run.awaitScreen(screenRecords({DesignPrompt})));
  run.type(design + "\r");
}

/// The screen of the dialogue with these answers, each echoed by the
/// terminal right after its prompt and ended by the echoed Enter.
std::string dialogueScreen(const std::string& name, const std::string& elements, const std::string& design) {
  return screenRecords({Title, FileNamePrompt}) + name + "\n" + screenRecords({ElementsPrompt}) + elements + "\n" +
         screenRecords({DesignPrompt}) + design + "\n";
}

std::vector<std::string> recordsOf(const std::string& reportBytes) {
  std::vector<std::string> records;
  size_t start = 0;
  for (size_t end; (end = reportBytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    records.push_back(reportBytes.substr(start, end - start));
  }
  return records;
}

TEST(Console, ScreenOfAWholeRun) {
  RunDirectory dir;
  writeFile(dir / "two.dat", TwoSites);
  TerminalRun run(dir, Launch());
  answerDialogue(run, "two.dat", "1", "2 2 2");
  EXPECT_EQ(run.finish(), 0);
  // Each record starts a new line and leaves the cursor after its text, so
  // every answer stands on its prompt's line; the end of the run ends the
  // last line.
  EXPECT_EQ(run.screen(), dialogueScreen("two.dat", "1", "2 2 2") + screenRecords({ElementOne}) + "\r\n");
  EXPECT_EQ(run.errors(), "");
  const std::string report = readFile(dir / "results.lis");
  EXPECT_EQ(recordsOf(report).size(), 12u) << report;
  EXPECT_TRUE(report.ends_with(" sigma (total) -    8.405\r\n \r\n\x1a")) << report;
}

TEST(Console, GoOnQuestionTakesOnlyYesOrNo) {
  RunDirectory dir;
  writeFile(dir / "one.dat", OneSite);
  TerminalRun run(dir, Launch());
  answerDialogue(run, "one.dat", "1", "1 2 2");
  ASSERT_TRUE(run.awaitErrors(GoOnQuestion));
  EXPECT_EQ(foldTrace(run.errors()), reportText(DivisionByZero) + std::string(GoOnQuestion));

  // The screen and the error pipe are read apart: the element line may come
  // in after the question.
  ASSERT_TRUE(run.awaitScreen(screenRecords({ElementOne})));

  // Other keys, Enter among them, do nothing and show nothing.
  run.type("xQ\r 1");
  EXPECT_EQ(run.arrivalsInAQuietSpell(), "");
  const std::string screenBefore = run.screen();
  const size_t asked = run.errors().size();

  // The accepted key is echoed as typed, with a line end, by the program
  // (on standard error, next to the question), not by the terminal.
  run.type("Y");
  ASSERT_TRUE(run.awaitErrors("Y\r\n"));
  EXPECT_EQ(run.errors().substr(asked, 3), "Y\r\n");
  ASSERT_TRUE(run.awaitErrors(GoOnQuestion));
  EXPECT_EQ(run.screen(), screenBefore);
  run.type("n");
  EXPECT_EQ(run.finish(), 4);
  EXPECT_TRUE(run.errors().ends_with(std::string(GoOnQuestion) + "n\r\n")) << run.errors();
}

TEST(Console, AnsweredYesTheSingleSiteElementIsCompleted) {
  RunDirectory dir;
  writeFile(dir / "one.dat", OneSite);
  TerminalRun run(dir, Launch());
  answerDialogue(run, "one.dat", "1", "1 2 2");
  // Every division by zero of the element is reported and gone on from with
  // a quotient of 0.0.
  for (int failure = 0; failure < SingleSiteFailures; ++failure) {
    ASSERT_TRUE(run.awaitErrors(GoOnQuestion)) << "failure " << failure + 1;
    run.type(failure % 2 == 0 ? "y" : "Y");
  }
  EXPECT_EQ(run.finish(), 0);
  std::string reports;
  for (int failure = 0; failure < SingleSiteFailures; ++failure) {
    reports += answeredReport(DivisionByZero, {}, failure % 2 == 0 ? 'y' : 'Y');
  }
  EXPECT_EQ(foldTrace(run.errors()), reports);
  EXPECT_EQ(readFile(dir / "results.lis"), reportFile(SingleSiteBlock));
}

TEST(Console, AnsweredNoTheRunStopsWithTheClassAndKeepsTheReport) {
  RunDirectory dir;
  writeFile(dir / "one.dat", OneSite);
  // The report and the question on the screen, as the user sees them.
  TerminalRun run(dir, Launch().withErrorsOnScreen());
  answerDialogue(run, "one.dat", "1", "1 2 2");
  ASSERT_TRUE(run.awaitScreen(GoOnQuestion));
  run.type("n");
  EXPECT_EQ(run.finish(), 4);
  EXPECT_EQ(foldTrace(run.screen()), dialogueScreen("one.dat", "1", "1 2 2") + screenRecords({ElementOne}) +
                                         answeredReport(DivisionByZero, {}, 'n') + "\r\n");
  // Every record written before the failure, then the end-of-file byte.
  EXPECT_EQ(readFile(dir / "results.lis"), reportFile({SingleSiteBlock.begin(), SingleSiteBlock.begin() + 3}));
}

TEST(Console, AnsweredYesAfterAMissingDataFileTheFirstReadFails) {
  RunDirectory dir;
  TerminalRun run(dir, Launch());
  ASSERT_TRUE(run.awaitScreen(screenRecords({Title, FileNamePrompt})));
  run.type("  nothere.dat\r");
  ASSERT_TRUE(run.awaitErrors(GoOnQuestion));
  run.type("y");
  // The dialogue goes on; the first read of element data fails.
  ASSERT_TRUE(run.awaitScreen(screenRecords({ElementsPrompt})));
  run.type("1\r");
  ASSERT_TRUE(run.awaitScreen(screenRecords({DesignPrompt})));
  run.type("2 2 2\r");
  ASSERT_TRUE(run.awaitErrors(GoOnQuestion));
  run.type("N");
  EXPECT_EQ(run.finish(), 11);
  // The write of the element line, the last request made of the system, has
  // reset the OS error code to 0.
  EXPECT_EQ(foldTrace(run.errors()),
            answeredReport("Class 10 -- FILE PROGRAMMING ERROR subclass 78",
                           {"  The most recent file error involved: nothere.dat"}, 'y') +
                answeredReport("Class 11 -- OPERATING SYSTEM FILE ERROR subclass 124",
                               {"  OS error code: 0", "  The most recent file error involved: results.lis"}, 'N'));
  EXPECT_EQ(readFile(dir / "results.lis"), reportFile({ElementOne}));
}

TEST(Console, RedirectedOutputAtAKeyboardAsksNothing) {
  RunDirectory dir;
  writeFile(dir / "one.dat", OneSite);
  TerminalRun run(dir, Launch().writingTo("console"));
  // No prompt reaches the screen, so the answers are typed ahead; the
  // terminal holds them until they are read.
  run.type("one.dat\r1\r1 2 2\r");
  EXPECT_EQ(run.finish(), 4);
  EXPECT_EQ(run.screen(), "one.dat\n1\n1 2 2\n");
  EXPECT_EQ(foldTrace(run.errors()), reportText(DivisionByZero));
  EXPECT_EQ(readFile(dir / "console"), crlf({Title, FileNamePrompt, ElementsPrompt, DesignPrompt, ElementOne}));
}

TEST(Console, RedirectedInputOnAScreenAsksNothing) {
  RunDirectory dir;
  writeFile(dir / "one.dat", OneSite);
  writeFile(dir / "answers", crlf({"one.dat", "1", "1 2 2"}));
  TerminalRun run(dir, Launch().readingFrom("answers"));
  EXPECT_EQ(run.finish(), 4);
  EXPECT_EQ(run.screen(), screenRecords({Title, FileNamePrompt, ElementsPrompt, DesignPrompt, ElementOne}) + "\r\n");
  EXPECT_EQ(foldTrace(run.errors()), reportText(DivisionByZero));
}

}  // namespace
