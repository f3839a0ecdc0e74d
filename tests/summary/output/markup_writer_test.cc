// The markup writer: escaping of text from any data file, coordinates, and
// elements closed in order.
#include "summary/output/markup_writer.h"

#include <gtest/gtest.h>

namespace {

using namespace nestanova::summary;

TEST(Escaped, EntitiesAndBytesThatXmlForbids) {
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"Cu", "Cu"},
      {"a<b & c>d \"e\" 'f'", "a&lt;b &amp; c&gt;d &quot;e&quot; 'f'"},
      {"\xce\xbcg/g \xe2\x80\xb0", "\xce\xbcg/g \xe2\x80\xb0"},  // µg/g ‰: kept
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},                  // U+1F600: kept
      {"Zn\xff", "Zn\xef\xbf\xbd"},                              // not UTF-8
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                  // overlong "/"
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
      {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // beyond U+10FFFF
      {"\xe2\x80", "\xef\xbf\xbd\xef\xbf\xbd"},                  // cut short
      {"a\x01" "b\x1f", "a\xef\xbf\xbd" "b\xef\xbf\xbd"},        // control characters
      {"a\tb\r\nc", "a\tb\r\nc"},                                // the blanks XML allows
  };
  for (const auto& c : cases) EXPECT_EQ(escaped(c.text), c.escaped) << c.text;
  EXPECT_EQ(escaped(std::string("a\0b", 3)), "a\xef\xbf\xbd" "b");
}

TEST(Coordinate, OneDecimalWithoutTrailingZero) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{12.0, "12"}, {3.14159, "3.1"}, {-0.04, "0"}, {-2.56, "-2.6"}, {0.05, "0.1"}, {759.96, "760"}, {1e6, "1000000"}};
  for (const auto& c : cases) EXPECT_EQ(coordinate(c.value), c.text) << c.value;
}

TEST(MarkupWriter, ClosesInOrderAndEscapesAttributes) {
  MarkupWriter out;
  out.open("svg", {{"width", "760"}, {"aria-label", "a \"b\" & <c>"}});
  out.leaf("text", {{"x", "4"}}, "a<b");
  out.open("g");
  out.empty("circle", {{"r", "3"}});
  out.text("x & y");
  out.markup("<rect/>");
  EXPECT_EQ(out.finish(),
            "<svg width=\"760\" aria-label=\"a &quot;b&quot; &amp; &lt;c&gt;\">\n"
            "<text x=\"4\">a&lt;b</text><g>\n"
            "<circle r=\"3\"/>\n"
            "x &amp; y<rect/></g>\n"
            "</svg>\n");
  MarkupWriter nothing;
  nothing.close();  // closes nothing, writes nothing
  EXPECT_EQ(nothing.finish(), "");
}

}  // namespace
