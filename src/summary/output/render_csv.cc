/*
 * Builds the CSV output from one list of figures, chosen once for the run and used for the header
 * and for each line, which keeps names and values in step. A figure whose unit is a range takes
 * two columns, any other takes one. Each element gives a classical line and then a robust one, and
 * csvLine does the quoting and the line ends.
 */
#include <type_traits>

#include "summary/output/render.h"

namespace nestanova::summary {
namespace {

/// The one field of a figure that is not an interval.
std::string csvText(const std::optional<FigureValue>& value) {
  if (!value) return {};
  // Both a missing value and a monostate give an empty field. An interval would give one too, but
  // csvFields sends figures with the range unit to csvRange instead.
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) return {};
        else if constexpr (std::is_same_v<T, bool>) return v ? "true" : "false";
        else if constexpr (std::is_same_v<T, int64_t>) return std::to_string(v);
        else if constexpr (std::is_same_v<T, std::string>) return v;
        else if constexpr (std::is_floating_point_v<T>) return shortest(v);
        else return {};
      },
      *value);
}

/// The low and high field of an interval.
void csvRange(std::vector<std::string>& fields, const std::optional<FigureValue>& value) {
  // Two fields are pushed whatever `value` holds, empty ones if there is no interval; otherwise
  // the fields after them would slide under the wrong headings.
  std::string low, high;
  if (value) {
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::pair<float, float>> || std::is_same_v<T, std::pair<double, double>>) {
            low = shortest(v.first);
            high = shortest(v.second);
          }
        },
        *value);
  }
  fields.push_back(std::move(low));
  fields.push_back(std::move(high));
}

/// The figures with a CSV column under the settings of `report`.
std::vector<const Figure*> csvFigures(const SummaryReport& report) {
  // The pointers refer to entries of the figure table itself, not to copies, so they hold only as
  // long as the table does.
  std::vector<const Figure*> figures;
  for (const Figure& figure : figureTable())
    if (!figure.csv.empty() && figureExists(figure, report)) figures.push_back(&figure);
  return figures;
}

std::vector<std::string> csvHeader(const std::vector<const Figure*>& figures) {
  std::vector<std::string> header = {"element", "name", "unit", "method"};
  for (const Figure* figure : figures) {
    // This test has to stay the same as the one in csvFields: a range named "x" heads the columns
    // x_low and x_high, and csvRange fills both.
    if (figure->unit == FigureUnit::range) {
      header.push_back(std::string(figure->csv) + "_low");
      header.push_back(std::string(figure->csv) + "_high");
    } else {
      header.emplace_back(figure->csv);
    }
  }
  for (const char* column : {"warnings", "sites", "input", "arithmetic", "notes"}) header.emplace_back(column);
  return header;
}

/// The line of one method of `element`, in the columns of csvHeader.
std::vector<std::string> csvFields(const std::vector<const Figure*>& figures, const SummaryReport& report,
                                   const ElementReport& element, bool robust) {
  std::vector<std::string> fields = {std::to_string(element.element), element.name, element.unit,
                                     robust ? "robust" : "classical"};
  const FigureSource source{report, element, robust};
  for (const Figure* figure : figures) {
    const auto value = figureValue(*figure, source);
    if (figure->unit == FigureUnit::range) csvRange(fields, value);
    else fields.push_back(csvText(value));
  }
  // These five fields follow the order of the closing column names in csvHeader; a change to one
  // list needs the same change in the other.
  fields.push_back(joined(element.warnings));
  fields.push_back(joined(element.sites));
  fields.push_back(report.inputFormat);
  fields.push_back(arithmeticName(report));
  fields.push_back(joined(methodNotes(element, robust)));
  return fields;
}

}  // namespace

std::string renderCsv(const SummaryReport& report) {
  const std::vector<const Figure*> figures = csvFigures(report);
  std::string out;
  csvLine(out, csvHeader(figures));
  for (const ElementReport& element : report.elements)
    for (const bool robust : {false, true}) csvLine(out, csvFields(figures, report, element, robust));
  return out;
}

}  // namespace nestanova::summary
