// The markup writer: escaping of text from any data file, coordinates, and
// elements closed in order.
#include "summary/output/markup_writer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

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
      {"<\xef\xbf\xbe\xef\xbf\xbf>", "&lt;\xef\xbf\xbd\xef\xbf\xbd&gt;"},   // U+FFFE, U+FFFF: not XML characters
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

// The whole-number path of coordinate against the general conversion of the
// rounded tenths, on values of every size up to the path's end (10^15
// tenths) and beyond it, walked by a fixed multiplicative step, both signs,
// and on the halfway cases of the rounding.
TEST(Coordinate, WholeNumberPathAgreesWithTheGeneralConversion) {
  const auto general = [](double value) {
    double tenths = std::round(value * 10.0);
    if (tenths == 0.0) tenths = 0.0;
    char buffer[400];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, tenths / 10.0, std::chars_format::fixed, 1);
    std::string text(buffer, end.ptr);
    if (text.ends_with(".0")) text.resize(text.size() - 2);
    return text;
  };
  for (double magnitude = 1e-3; magnitude < 1e16; magnitude *= 1.0137) {
    for (const double value : {magnitude, -magnitude, std::round(magnitude * 10) / 10 + 0.05,
                               -(std::round(magnitude * 10) / 10 + 0.05), std::nextafter(1e14, 0.0)})
      ASSERT_EQ(coordinate(value), general(value)) << std::hexfloat << value;
  }
  EXPECT_EQ(coordinate(99999999999999.9), "99999999999999.9");
  EXPECT_EQ(coordinate(1e15), "1000000000000000");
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

// A writer with a sink hands on exactly the markup a writer without one
// keeps, in parts, so that a long report is never held whole.
TEST(MarkupWriter, ASinkGetsTheSameMarkupInParts) {
  const auto write = [](MarkupWriter& out) {
    out.open("svg", {{"width", "760"}});
    for (int i = 0; i < 40000; ++i) {
      out.open("g", {{"data-site", std::to_string(i)}});
      out.empty("circle", {{"cx", coordinate(i * 0.01)}, {"r", "3"}});
      out.leaf("text", {}, "a<b");
      out.close();
    }
    out.text("the end");  // left open: finish closes it
  };
  MarkupWriter whole;
  write(whole);
  const std::string expected = whole.finish();

  std::vector<std::string> parts;
  MarkupWriter inParts([&](std::string_view part) { parts.emplace_back(part); });
  write(inParts);
  const size_t beforeFinish = parts.size();
  EXPECT_EQ(inParts.finish(), "");
  EXPECT_GT(beforeFinish, 1u);
  EXPECT_EQ(parts.size(), beforeFinish + 1);
  std::string joined;
  for (const std::string& part : parts) joined += part;
  EXPECT_EQ(joined, expected);
  EXPECT_TRUE(expected.ends_with("the end</svg>\n"));
}

}  // namespace
