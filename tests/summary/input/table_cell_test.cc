// One cell of a table read by itself: numbers, missing-value tokens, values
// below the detection limit, and a workbook's stored numbers, which no
// option of the texts changes.
#include "summary/input/table_cell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace nestanova::summary {
namespace {

/// "number 0x1.8p+1", "token -", "belowGiven 0x1.99999ap-4" or the problem.
std::string read(const Field& field, const CellRules& rules, std::optional<double> limit = std::nullopt,
                 std::string_view element = "") {
  const CellReading r = readCell(field, rules, limit, element);
  if (!r.problem.empty()) return r.problem;
  static const char* kinds[] = {"empty", "token", "number", "belowStated", "belowGiven"};
  char value[64] = "-";
  if (r.value) std::snprintf(value, sizeof value, "%a", *r.value);
  return std::string(kinds[static_cast<int>(r.kind)]) + " " + value;
}

TEST(TableCell, WhatACellIs) {
  const MissingTokens tokens;
  const CellRules plain{NumberStyle{}, &tokens, BelowLimit::error};
  const CellRules comma{NumberStyle{Thousands::none, true, false}, &tokens, BelowLimit::half};
  const CellRules single{NumberStyle{Thousands::none, false, true}, &tokens, BelowLimit::limit};
  const CellRules drop{NumberStyle{}, &tokens, BelowLimit::drop};
  const auto text = [](const char* t) { return Field{t, 2, 3, false}; };
  const auto stored = [](const char* t) { return Field{t, 2, 3, true}; };
  const struct {
    Field field;
    CellRules rules;
    std::optional<double> limit;
    std::string expected;
  } cases[] = {
      {text(" 3.5 "), plain, {}, "number 0x1.cp+1"},
      {text(""), plain, {}, "empty -"},
      {text("n/a"), plain, {}, "token -"},
      {text("<0.5"), plain, {}, "'<0.5' is below the detection limit; give --below-limit half, limit or drop"},
      {text("< 0,5"), comma, {}, "belowStated 0x1p-2"},
      {text("ND"), comma, 0.5, "belowGiven 0x1p-2"},
      {text("bdl"), comma, {}, "'bdl' gives no limit to take; give it with --detection-limit Cu=LIMIT, write it as "
                               "'<LIMIT>', or give --below-limit drop"},
      {text("n.d."), drop, {}, "belowGiven -"},
      {text("ND"), single, 0.1, "belowGiven 0x1.99999ap-4"},  // the limit as binary32
      {text("16777217"), single, {}, "number 0x1.000002p+24"},  // ties away from zero, as nestanova stores
      {text("8,311"), plain, {},
       "'8,311' is not a number; it reads as 8.311 with --decimal-comma or as 8311 with --thousands ,: give the "
       "option the file is written with"},
      // A workbook's stored number: a point and no groups whatever the options; never a token.
      {stored("1.5E-3"), comma, {}, "number 0x1.89374bc6a7efap-10"},
      {stored("3457.125"), comma, {}, "number 0x1.b024p+11"},
      {stored("NA"), plain, {}, "'NA' is not a number"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.field, c.rules, c.limit, "Cu"), c.expected) << c.field.text;
}

TEST(TableCell, UnitLikeTexts) {
  const MissingTokens tokens;
  for (const char* t : {"mg/kg", "%", "ppm", "µg/L", "mg kg-1"}) EXPECT_TRUE(unitLike(t, tokens)) << t;
  for (const char* t : {"", "NA", "-", "<0.5", "ND", "12", "-3", ".5", ",5"}) EXPECT_FALSE(unitLike(t, tokens)) << t;
}

}  // namespace
}  // namespace nestanova::summary
