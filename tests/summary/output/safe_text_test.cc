// Text made safe for each output: UTF-8 repaired for JSON, characters that
// XML forbids replaced, controls escaped for a terminal, formulas kept out
// of CSV cells.
#include "summary/output/safe_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace nestanova::summary;

#define FFFD "\xef\xbf\xbd"

TEST(SafeText, Utf8RepairedByteByByteAndCounted) {
  const struct {
    std::string text;
    std::string repaired;
    size_t replaced;
  } cases[] = {
      {"Cu", "Cu", 0},
      {"\xce\xbcg/g \xe2\x80\xb0 \xf0\x9f\x98\x80", "\xce\xbcg/g \xe2\x80\xb0 \xf0\x9f\x98\x80", 0},  // µg/g ‰ U+1F600
      {"\xef\xbf\xbe\xef\xbf\xbf", "\xef\xbf\xbe\xef\xbf\xbf", 0},  // U+FFFE U+FFFF are UTF-8
      {"Zn\xff", "Zn" FFFD, 1},
      {"\xc0\xaf", FFFD FFFD, 2},                        // overlong "/"
      {"\xe0\x80\xaf", FFFD FFFD FFFD, 3},               // overlong, three bytes
      {"\xed\xa0\x80", FFFD FFFD FFFD, 3},               // a surrogate
      {"\xf4\x90\x80\x80", FFFD FFFD FFFD FFFD, 4},      // beyond U+10FFFF
      {"a\xe2\x80", "a" FFFD FFFD, 2},                   // cut short at the end
      {"\xe2\x80" "b", FFFD FFFD "b", 2},                // cut short before ASCII
      {"\x80\xbf\xfe", FFFD FFFD FFFD, 3},               // lone continuations, never a lead
      {std::string("a\0b", 3), std::string("a\0b", 3), 0},  // NUL is UTF-8: JSON escapes it
  };
  for (const auto& c : cases) {
    std::string out = "[";
    EXPECT_EQ(appendRepairedUtf8(out, c.text), c.replaced) << c.text;
    EXPECT_EQ(out, "[" + c.repaired) << c.text;
  }
}

TEST(SafeText, XmlCharactersOnly) {
  const struct {
    std::string text;
    std::string filtered;
  } cases[] = {
      {"a<b & \"c\"", "a<b & \"c\""},  // escaping is the markup writer's
      {"a\tb\r\nc", "a\tb\r\nc"},      // the blanks XML allows
      {"a\x01" "b\x1f\x0b", "a" FFFD "b" FFFD FFFD},
      {std::string("\0", 1), FFFD},
      {"\xef\xbf\xbe|\xef\xbf\xbf|\xef\xbf\xbd", FFFD "|" FFFD "|" FFFD},  // U+FFFE, U+FFFF; U+FFFD itself stays
      {"\xed\x9f\xbf\xee\x80\x80", "\xed\x9f\xbf\xee\x80\x80"},            // U+D7FF, U+E000: allowed
      {"\xf0\x9f\xbf\xbe\x7f\xc2\x85", "\xf0\x9f\xbf\xbe\x7f\xc2\x85"},    // U+1FFFE, DEL, NEL: XML 1.0 allows them
      {"Zn\xff\xe2\x80", "Zn" FFFD FFFD FFFD},
  };
  for (const auto& c : cases) {
    std::string out;
    appendXmlCharacters(out, c.text);
    EXPECT_EQ(out, c.filtered) << c.text;
  }
  EXPECT_TRUE(isXmlCharacter(0x10FFFF));
  EXPECT_FALSE(isXmlCharacter(0x110000));
  EXPECT_FALSE(isXmlCharacter(0xD800));
}

TEST(SafeText, TerminalSeesNoControl) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"Field 1\n", "Field 1\n"},
      {"\xce\xbcg \xe2\x80\xb0", "\xce\xbcg \xe2\x80\xb0"},
      {"a\x1b[2Jb\a", "a\\x1B[2Jb\\x07"},  // ESC (clear the screen), BEL
      {"a\tb\rc\x7f", "a\\x09b\\x0Dc\\x7F"},
      {"\xc2\x9b" "31m", "\\xC2\\x9B31m"},    // U+009B: a C1 control introducer
      {"\xc2\xa0", "\xc2\xa0"},               // U+00A0 is no control
      {"Zn\xff\x9b", "Zn\\xFF\\x9B"},         // not UTF-8: a lone 0x9B would drive an 8-bit terminal
      {std::string("a\0b", 3), "a\\x00b"},
  };
  for (const auto& c : cases) EXPECT_EQ(terminalText(c.text), c.shown) << c.text;
}

TEST(SafeText, SpreadsheetCellNeverAFormula) {
  const struct {
    const char* cell;
    const char* written;
  } cases[] = {
      {"=HYPERLINK(\"http://x\",\"y\")", "'=HYPERLINK(\"http://x\",\"y\")"},
      {"+1+1", "'+1+1"},
      {"-2+3+cmd|' /C calc'!A0", "'-2+3+cmd|' /C calc'!A0"},
      {"@SUM(1+1)", "'@SUM(1+1)"},
      {"\t=1", "'\t=1"},
      {"\r=1", "'\r=1"},
      {"-", "'-"},
      {"-x", "'-x"},
      {"-1.", "'-1."},
      {"-1e", "'-1e"},
      // Numbers as the program writes them stay numbers.
      {"-3.5", "-3.5"},
      {"-1e+30", "-1e+30"},
      {"-1.5e-07", "-1.5e-07"},
      {"-0", "-0"},
      // Text that a spreadsheet takes as text.
      {"Cu", "Cu"},
      {"a=b", "a=b"},
      {" =1", " =1"},
      {"'=1", "'=1"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(spreadsheetCell(c.cell), c.written) << c.cell;
}

}  // namespace
