// The data set's compact storage: a cell holds every number a reader may
// give and reads as missing only when it was made so; no text of a table
// gives a NaN, so none can turn into "missing" (a NaN text is a missing-
// value token or refused, as it was); the sites of elements sharing their
// labels keep each their own.
#include "summary/input/data_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "summary/input/table_reader.h"

namespace nestanova::summary {
namespace {

TEST(DataSet, ACellHoldsEveryNumberAReaderGives) {
  using Limits = std::numeric_limits<double>;
  for (const double x : {0.0, -0.0, 1.0, -1.5, Limits::denorm_min(), -Limits::denorm_min(), Limits::min(),
                         Limits::max(), -Limits::max(), Limits::infinity(), -Limits::infinity(), 1e-308, 4228.823}) {
    const Cell c = x;
    EXPECT_TRUE(c.has_value()) << x;
    EXPECT_TRUE(static_cast<bool>(c)) << x;
    EXPECT_EQ(std::signbit(*c), std::signbit(x)) << x;
    EXPECT_EQ(*c, x);
    EXPECT_EQ(c.value_or(7), x);
  }
  for (const Cell c : {Cell(), Cell(std::nullopt), Cell(std::optional<double>())}) {
    EXPECT_FALSE(c.has_value());
    EXPECT_EQ(c.value_or(7), 7);
    EXPECT_THROW(static_cast<void>(c.value()), std::bad_optional_access);
  }
  EXPECT_EQ(Cell(std::optional<double>(2.5)), Cell(2.5));
  EXPECT_NE(Cell(), Cell(0.0));
  static_assert(sizeof(Cell) == 8);
}

// Every text that names a NaN or an infinity, as a table's cell: missing
// where it is a missing-value token, else refused; never a value.
TEST(DataSet, NoTableTextGivesANaN) {
  const struct {
    const char* text;
    bool missing;  ///< a token of a missing value; else the table is refused
  } cases[] = {{"NaN", true},  {"nan", true},       {"-nan", true},     {"-NaN", true},  {"NAN", false},
               {"inf", false}, {"-inf", false},     {"Infinity", false}, {"nan(1)", false}, {"+nan", false},
               {"1e400", false}, {"0x1p3", false},  {"1.#QNAN", true}};
  for (const auto& c : cases) {
    for (const bool single : {false, true}) {
      TableSettings settings;
      settings.file = "lab.csv";
      settings.single = single;
      const std::string table = std::string("site,S1A1,S1A2\nA,1,2\nB,") + c.text + ",4\nC,5,6\n";
      for (const TableOutcome& o : {readTable(table, settings), readTableBySheet(table, settings)}) {
        SCOPED_TRACE(std::string(c.text) + (single ? " single" : ""));
        ASSERT_EQ(o.data.has_value(), c.missing) << o.error;
        if (!o.data) continue;
        const Sites& sites = o.data->elements.front().sites;
        EXPECT_FALSE(sites[1].cells[0].has_value());
        size_t values = 0;
        for (const Cell& cell : sites.allCells()) values += cell.has_value() && !std::isnan(*cell);
        EXPECT_EQ(values, 5u);
      }
    }
  }
}

// Elements that share the store of their labels keep their own sites.
TEST(DataSet, SitesSharingTheirLabels) {
  auto labels = std::make_shared<SiteLabels>();
  Sites cu(2, labels), zn(2, labels);
  cu.cells(cu.add("A"))[0] = 1.0;
  zn.cells(zn.add("B"))[1] = 2.0;
  cu.add("C");
  zn.cells(zn.addNumbered(0))[0] = 3.0;  // Zn's second site is Cu's first label
  EXPECT_EQ(labels->size(), 3u);
  ASSERT_EQ(cu.size(), 2u);
  ASSERT_EQ(zn.size(), 2u);
  EXPECT_EQ(cu[0].label, "A");
  EXPECT_EQ(cu[1].label, "C");
  EXPECT_EQ(zn[0].label, "B");
  EXPECT_EQ(zn[1].label, "A");
  EXPECT_EQ(*cu[0].cells[0], 1.0);
  EXPECT_FALSE(cu[0].cells[1].has_value());
  EXPECT_EQ(*zn[0].cells[1], 2.0);
  EXPECT_EQ(*zn[1].cells[0], 3.0);
  size_t seen = 0;
  for (const SiteData site : zn) seen += site.cells.size();
  EXPECT_EQ(seen, 4u);
}

}  // namespace
}  // namespace nestanova::summary
