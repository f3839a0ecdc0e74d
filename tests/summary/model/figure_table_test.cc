// The table of figures (figure_table.cc): each figure declared once, in an
// order every output can follow, and each output writing what the table
// reads.
#include <nlohmann/json.hpp>

#include <set>

#include "summary/model/figure_table.h"
#include "summary_support.h"

namespace {

using namespace summary_testing;
using nestanova::summary::Figure;
using nestanova::summary::figureTable;
using nestanova::summary::FigureUnit;

/// The CSV columns of a figure: an interval has a low and a high one.
std::vector<std::string> csvColumns(const Figure& figure) {
  if (figure.csv.empty()) return {};
  if (figure.unit == FigureUnit::range) return {std::string(figure.csv) + "_low", std::string(figure.csv) + "_high"};
  return {std::string(figure.csv)};
}

TEST(FigureTable, EachFigureIsDeclaredOnce) {
  // No two figures share an id, a CSV column (nor one of the columns every
  // line has), a JSON path or a label; no JSON path is also the group of
  // another; and the figures of one JSON group stand together, so that the
  // group is written once.
  std::set<std::string> ids, columns = {"element", "name", "method", "warnings", "sites", "input", "notes"}, paths,
                                 labels, groupsLeft;
  std::string group;
  for (const Figure& figure : figureTable()) {
    EXPECT_TRUE(ids.insert(std::string(figure.id)).second) << figure.id;
    for (const std::string& column : csvColumns(figure)) EXPECT_TRUE(columns.insert(column).second) << column;
    if (!figure.label.empty() && figure.unit != FigureUnit::range) {
      EXPECT_TRUE(labels.insert(std::string(figure.label)).second) << figure.label;
    }
    if (figure.json.empty()) continue;
    EXPECT_TRUE(paths.insert(std::string(figure.json)).second) << figure.json;
    const std::string path(figure.json);
    const std::string outer = path.substr(0, path.find('.'));
    if (outer != group) {
      EXPECT_FALSE(groupsLeft.count(outer)) << "group " << outer << " again at " << figure.id;
      if (!group.empty()) groupsLeft.insert(group);
      group = outer;
    }
  }
  for (const std::string& path : paths)
    for (const std::string& other : paths) EXPECT_FALSE(other.starts_with(path + ".")) << path << " and " << other;
}

/// The JSON value at a dotted path of `object`, or null.
nlohmann::json at(const nlohmann::json& object, std::string_view path) {
  const nlohmann::json* value = &object;
  for (size_t dot; !path.empty(); path.remove_prefix(dot == std::string_view::npos ? path.size() : dot + 1)) {
    dot = path.find('.');
    const std::string key(path.substr(0, dot));
    if (!value->is_object() || !value->contains(key)) return nullptr;
    value = &(*value)[key];
  }
  return *value;
}

TEST_F(SummaryTest, CsvAndJsonWriteEveryFigureOfTheTableAlike) {
  // Every figure with a CSV column and a JSON path is the same in both:
  // numbers to the last digit, yes/no, counts, words and interval ends; an
  // empty field is null or, where the figure does not apply, no key.
  fixture("outlier.dat");
  const std::string options = "--design 3x2x2 --log --target-u 30 --bootstrap 40 --coverage t outlier.dat";
  const auto rows = csvRows(summary(options).out);
  const nlohmann::json json = nlohmann::json::parse(summary("--format json " + options).out);
  ASSERT_EQ(rows.size(), 2u);
  int compared = 0;
  for (const auto& row : rows) {
    const nlohmann::json& method = json["elements"][0][row.at("method")];
    for (const Figure& figure : figureTable()) {
      if (figure.csv.empty() || figure.json.empty()) continue;
      const nlohmann::json value = at(method, figure.json);
      const std::vector<std::string> columns = csvColumns(figure);
      for (size_t end = 0; end < columns.size(); ++end) {
        const std::string& field = row.at(columns[end]);
        const nlohmann::json& one = figure.unit == FigureUnit::range && value.is_array() ? value[end] : value;
        SCOPED_TRACE(row.at("method") + " " + columns[end] + " = '" + field + "', json " + one.dump());
        if (field.empty()) {
          EXPECT_TRUE(one.is_null());
        } else if (one.is_boolean()) {
          EXPECT_EQ(field, one.get<bool>() ? "true" : "false");
        } else if (one.is_string()) {
          EXPECT_EQ(field, one.get<std::string>());
        } else {
          ASSERT_TRUE(one.is_number());
          EXPECT_EQ(std::stod(field), one.get<double>());
        }
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 60);
}

}  // namespace
