// What the tests of the HTML report and its charts share: markup parsed by
// libxml2 as XML (so "well-formed" means what an XML parser says), queried
// by XPath with the prefixes h (XHTML) and s (SVG).
#pragma once

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace summary_testing {

class Markup {
 public:
  explicit Markup(const std::string& text) {
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    doc_ = xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), "markup.xml", "UTF-8",
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc_ || !context->wellFormed) {
      const xmlError* error = xmlCtxtGetLastError(context);
      error_ = error && error->message ? std::to_string(error->line) + ": " + error->message : "not parsed";
      if (doc_) xmlFreeDoc(doc_);
      doc_ = nullptr;
    }
    xmlFreeParserCtxt(context);
  }
  ~Markup() {
    if (doc_) xmlFreeDoc(doc_);
  }
  Markup(const Markup&) = delete;
  Markup& operator=(const Markup&) = delete;

  /// Whether the text parsed as well-formed XML; the parser's complaint if not.
  ::testing::AssertionResult wellFormed() const {
    if (doc_) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not well-formed: " << error_;
  }

  /// The string values of the nodes that `xpath` selects, in document
  /// order; for an XPath that yields a string, that string.
  std::vector<std::string> strings(const std::string& xpath) const {
    std::vector<std::string> values;
    if (!doc_) return values;
    xmlXPathContextPtr context = xmlXPathNewContext(doc_);
    xmlXPathRegisterNs(context, BAD_CAST "h", BAD_CAST "http://www.w3.org/1999/xhtml");
    xmlXPathRegisterNs(context, BAD_CAST "s", BAD_CAST "http://www.w3.org/2000/svg");
    xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), context);
    EXPECT_NE(result, nullptr) << "bad XPath " << xpath;
    if (result && result->type == XPATH_STRING) {
      values.emplace_back(reinterpret_cast<const char*>(result->stringval));
    } else if (result && result->nodesetval) {
      for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
        xmlChar* text = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
        values.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        xmlFree(text);
      }
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return values;
  }

  size_t count(const std::string& xpath) const { return strings(xpath).size(); }

  /// The one value `xpath` selects, as a number; NaN unless there is exactly one.
  double number(const std::string& xpath) const {
    const std::vector<std::string> values = strings(xpath);
    EXPECT_EQ(values.size(), 1u) << xpath;
    return values.size() == 1 ? std::stod(values[0]) : std::nan("");
  }

 private:
  xmlDocPtr doc_ = nullptr;
  std::string error_;
};

/// The value that a y coordinate stands for on a chart's value axis, read
/// from the axis' own tick labels and grid lines (the first and the last).
inline double valueAt(const Markup& chart, double y) {
  const std::vector<std::string> labels = chart.strings("//s:g[@class='axes']/s:text[@text-anchor='end']");
  const std::vector<std::string> ys = chart.strings("//s:g[@class='axes']/s:line[@stroke='#d9d9d9']/@y1");
  if (labels.size() < 2 || ys.size() != labels.size()) return std::nan("");
  const double v0 = std::stod(labels.front()), y0 = std::stod(ys.front());
  const double v1 = std::stod(labels.back()), y1 = std::stod(ys.back());
  return v0 + (y - y0) * (v1 - v0) / (y1 - y0);
}

/// The value a log axis (ticks named by the values, placed at their
/// logarithms) gives height y.
inline double logValueAt(const Markup& chart, double y) {
  const std::vector<std::string> labels = chart.strings("//s:g[@class='axes']/s:text[@text-anchor='end']");
  const std::vector<std::string> ys = chart.strings("//s:g[@class='axes']/s:line[@stroke='#d9d9d9']/@y1");
  if (labels.size() < 2 || ys.size() != labels.size()) return std::nan("");
  const double v0 = std::log(std::stod(labels.front())), y0 = std::stod(ys.front());
  const double v1 = std::log(std::stod(labels.back())), y1 = std::stod(ys.back());
  return std::exp(v0 + (y - y0) * (v1 - v0) / (y1 - y0));
}

}  // namespace summary_testing
