// Splitting one ID column by --id-pattern.
#include "summary/input/id_pattern.h"

#include <gtest/gtest.h>

namespace nestanova::summary {
namespace {

/// "site|sample|analysis|element" of `id`, or "-" when it does not fit.
std::string split(std::string_view pattern, std::string_view id) {
  std::string error;
  const auto p = IdPattern::parse(pattern, error);
  if (!p) return "pattern error: " + error;
  const auto parts = p->split(id);
  if (!parts) return "-";
  return (*parts)[0] + "|" + (*parts)[1] + "|" + (*parts)[2] + "|" + (*parts)[3];
}

TEST(IdPattern, Splits) {
  const struct {
    const char* pattern;
    const char* id;
    const char* expected;
  } cases[] = {
      {"{site}-D{sample}-A{analysis}", "S01-D1-A2", "S01|1|2|"},
      {"{site}-D{sample}-A{analysis}", "North-3-D2-A1", "North-3|2|1|"},  // the site takes all it can
      {"{site}-D{sample}-A{analysis}", "S-D-A-D1-A2", "S-D-A|1|2|"},
      {"{site}-D{sample}-A{analysis}", "S01-D12-A", "-"},  // every field takes a character
      {"{site}-D{sample}-A{analysis}", "S01-D1", "-"},
      {"{site}-D{sample}-A{analysis}", "-D1-A2", "-"},
      {"{element}_{site}/{sample}", "Cu_A7/2", "A7|2||Cu"},
      {"{element}_{site}/{sample}", "Cu_x_A7/2/3", "x_A7/2|3||Cu"},  // the element as short as it can be
      {"ID:{site}.{sample}.{analysis};", "ID:B.Orig.b;", "B|Orig|b|"},
      {"ID:{site}.{sample}.{analysis};", "ID:B.Orig.b", "-"},
      {"{sample}{site}", "x", "pattern error: --id-pattern needs text between {sample} and {site}"},
      {"{site}-{site}", "x", "pattern error: --id-pattern names {site} twice"},
      {"{sample}-{analysis}", "x", "pattern error: --id-pattern must name {site}, for example {site}-D{sample}-A{analysis}"},
      {"{site}-{rep}", "x",
       "pattern error: --id-pattern knows the fields {site}, {sample}, {analysis} and {element}, not '{rep}'"},
      {"{site}-{sample", "x",
       "pattern error: --id-pattern knows the fields {site}, {sample}, {analysis} and {element}, not '{sample'"},
      {"{site}}", "x", "pattern error: --id-pattern has a '}' without its '{'"},
  };
  for (const auto& c : cases) EXPECT_EQ(split(c.pattern, c.id), c.expected) << c.pattern << " on " << c.id;
}

TEST(IdPattern, LongIdsSplitInLinearTime) {
  // A pathological ID: the separators everywhere. A backtracking matcher
  // would take many passes over it; the split takes one from each end.
  std::string id;
  for (int i = 0; i < 200000; ++i) id += "-D-A";
  id += "-D1-A2";
  EXPECT_EQ(split("{site}-D{sample}-A{analysis}", id), id.substr(0, id.size() - 6) + "|1|2|");
}

}  // namespace
}  // namespace nestanova::summary
