// Well-formed markup for the HTML report and its SVG charts: every element
// opened is closed, in order, and every text and attribute value is escaped.
// The output parses as XML (the HTML report is polyglot markup).
//   open("svg", {{"width", "760"}})     -> <svg width="760">
//   leaf("text", {{"x", "4"}}, "a<b")   -> <text x="4">a&lt;b</text>
//   empty("circle", {{"r", "3"}})       -> <circle r="3"/>
//   close()                             -> </svg>
// Text that is not UTF-8, and every character that XML forbids (control
// characters but tab, line feed and carriage return; U+FFFE and U+FFFF),
// become U+FFFD, so that a label from any data file still parses:
//   "Zn\xff" -> "Zn\xef\xbf\xbd"      "a\x01b" -> "a\xef\xbf\xbdb"      "a\tb" -> "a\tb"
//   "a\xef\xbf\xbe" (U+FFFE) -> "a\xef\xbf\xbd"
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace nestanova::summary {

/// One attribute; the value is escaped when written.
struct Attribute {
  std::string_view name;
  std::string value;
};

/// `text` escaped for XML text and attribute values (& < > " become
/// entities), invalid UTF-8 and characters XML forbids replaced.
std::string escaped(std::string_view text);

/// A coordinate in the charts: one decimal, no trailing ".0".
///   12.0 -> "12"    3.14159 -> "3.1"    -0.04 -> "0"    -2.55 -> "-2.6"
std::string coordinate(double value);

/// Where the finished part of a long markup goes while it is written.
using MarkupSink = std::function<void(std::string_view)>;

class MarkupWriter {
 public:
  /// A writer that keeps its markup for finish, or, with a sink, hands it
  /// on in parts of about a megabyte as they are written (a report of a
  /// million sites is never held whole).
  explicit MarkupWriter(MarkupSink sink = {}) : sink_(std::move(sink)) {}

  /// Starts element `tag`; every element after it until the matching
  /// `close` is inside it.
  void open(std::string_view tag, std::initializer_list<Attribute> attributes = {});
  /// An element without content.
  void empty(std::string_view tag, std::initializer_list<Attribute> attributes = {});
  /// An element holding only `text`, with no line end after it, so that
  /// it may stand within running text.
  void leaf(std::string_view tag, std::initializer_list<Attribute> attributes, std::string_view text);
  /// Text inside the element open now.
  void text(std::string_view text);
  /// Markup that is itself well-formed, such as a finished chart.
  void markup(std::string_view wellFormed);
  /// Ends the innermost open element.
  void close();
  /// Ends every open element and hands over the markup: all of it, or,
  /// with a sink, the rest to the sink and "" here.
  std::string finish();

 private:
  void startTag(std::string_view tag, std::initializer_list<Attribute> attributes);
  /// Hands what is written to the sink once it is a part's size.
  void spill();

  MarkupSink sink_;
  std::string out_;
  std::vector<std::string> openTags_;
};

}  // namespace nestanova::summary
