/*
 * Writes the whole report as one JSON document in a single pass. The helpers share one JsonWriter
 * and append to it, so the order of the calls is the order of the output, and a key must be
 * followed at once by its one value. The settings of the run come first, then one object per
 * element, with the classical figures ahead of the robust ones. The figures are not named here:
 * they come from the table of figures, whose dotted paths decide how the objects nest.
 */
#include <cmath>
#include <type_traits>

#include "summary/output/json_writer.h"
#include "summary/output/render.h"
#include "summary/output/statement.h"

namespace nestanova::summary {
namespace {

// Picks the writer's call by the type the variant holds. An empty variant still writes null under
// its key, unlike a figure for which figureValue returns nothing, which jsonMethod leaves out with
// its key.
void jsonValue(JsonWriter& json, const FigureValue& value) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) json.null();
        else if constexpr (std::is_same_v<T, bool>) json.boolean(v);
        else if constexpr (std::is_same_v<T, int64_t>) json.number(std::to_string(v));
        else if constexpr (std::is_same_v<T, std::string>) json.string(v);
        else if constexpr (std::is_floating_point_v<T>) json.number(shortest(v));
        else {
          // What is left is a pair, written as an array of two numbers, first then second.
          json.beginArray(JsonWriter::inline_);
          json.number(shortest(v.first));
          json.number(shortest(v.second));
          json.endArray();
        }
      },
      value);
}

/// The parts of a JSON path: "log.F_U.sampling" -> {"log", "F_U", "sampling"}.
std::vector<std::string_view> pathParts(std::string_view path) {
  // The parts are views into the caller's text, so that text must outlive them. A path without a
  // dot gives one part, the path itself.
  std::vector<std::string_view> parts;
  for (size_t dot; (dot = path.find('.')) != std::string_view::npos; path.remove_prefix(dot + 1))
    parts.push_back(path.substr(0, dot));
  parts.push_back(path);
  return parts;
}

/// The object of one method: every figure of the table that applies to it,
/// at its path (the groups of a path inline on the method's line), and its
/// notes last.
void jsonMethod(JsonWriter& json, const SummaryReport& report, const ElementReport& element, bool robust) {
  json.key(robust ? "robust" : "classical");
  json.beginObject(JsonWriter::lines);
  const FigureSource source{report, element, robust};
  std::vector<std::string_view> groups;  // the groups open now, outermost first
  for (const Figure& figure : figureTable()) {
    // A figure without a path has no place in the JSON output.
    if (figure.json.empty()) continue;
    const auto value = figureValue(figure, source);
    if (!value) continue;
    const std::vector<std::string_view> parts = pathParts(figure.json);
    // Counts the open groups that the new path shares. The last part is the key of the value,
    // never a group, hence same + 1. With log and F_U open, the path "log.mean" gives same = 1:
    // F_U is closed, log stays open and mean is written in it.
    size_t same = 0;
    while (same < groups.size() && same + 1 < parts.size() && groups[same] == parts[same]) ++same;
    // Closing comes before opening, innermost first. A group closed here is opened again under the
    // same key if a later path returns to it, so the table must keep the figures of a group next
    // to each other.
    for (; groups.size() > same; groups.pop_back()) json.endObject();
    for (; groups.size() + 1 < parts.size(); groups.push_back(parts[groups.size()])) {
      json.key(parts[groups.size()]);
      json.beginObject(JsonWriter::inline_);
    }
    json.key(parts.back());
    jsonValue(json, *value);
  }
  // The last figure may have left groups open; they are closed so that the notes land in the
  // method's own object.
  for (; !groups.empty(); groups.pop_back()) json.endObject();
  json.key("notes");
  json.strings(methodNotes(element, robust));
  json.endObject();
}

void jsonDownWeighted(JsonWriter& json, const SummaryReport& report, const ElementReport& element) {
  json.key("down_weighted");
  json.beginArray(JsonWriter::lines);
  for (const DownWeightedValue& v : element.downWeighted) {
    // Site, sample and analysis count from 1; zero or less is written as null.
    const auto index = [&](int32_t n) { n > 0 ? json.number(std::to_string(n)) : json.null(); };
    json.beginObject(JsonWriter::inline_);
    json.key("level");
    json.string(levelName(v.level));
    json.key("site");
    json.string(siteLabel(element, v.site));
    json.key("site_number");
    index(v.site);
    json.key("sample");
    index(v.sample);
    json.key("analysis");
    index(v.analysis);
    json.key("value");
    json.number(shortest(v.value, report.singleArithmetic));
    json.key("residual");
    // JSON has no infinity or NaN, so a residual that is not finite becomes null.
    std::isfinite(v.residual) ? json.number(shortest(v.residual)) : json.null();
    json.endObject();
  }
  json.endArray();
}

/// The settings of the run that the figures depend on.
void jsonSettings(JsonWriter& json, const SummaryReport& report) {
  json.key("input");
  json.beginObject(JsonWriter::inline_);
  json.key("file");
  json.string(report.file);
  json.key("format");
  json.string(report.inputFormat);
  json.key("warnings");
  json.strings(report.warnings);
  json.endObject();
  json.key("arithmetic");
  json.string(arithmeticName(report));
  json.key("design");
  json.beginObject(JsonWriter::inline_);
  // The braced list needs one type for its three pairs, so the three sizes must share a type.
  for (const auto& [name, size] : {std::pair{"sites", report.design.sites}, std::pair{"samples", report.design.samples},
                                   std::pair{"analyses", report.design.analyses}}) {
    json.key(name);
    json.number(std::to_string(size));
  }
  json.endObject();
  json.key("coverage");
  // Readers must accept two types here: the string "t" when k follows from the degrees of freedom,
  // otherwise the fixed factor as a number.
  report.coverageFromFreedom ? json.string("t") : json.number(shortest(report.coverage));
  json.key("confidence");
  json.number(shortest(report.confidence));
  json.key("log");
  json.boolean(report.logScale);
  json.key("fit_max");
  json.number(shortest(report.fitMax));
  json.key("target_U_percent");
  report.targetU ? json.number(shortest(*report.targetU)) : json.null();
  json.key("bootstrap");
  if (report.resamples > 0) {
    json.beginObject(JsonWriter::inline_);
    json.key("resamples");
    json.number(std::to_string(report.resamples));
    json.key("seed");
    json.number(std::to_string(report.seed));
    json.key("confidence");
    // In single arithmetic the intervals have their own fixed confidence, whatever
    // report.confidence says.
    json.number(shortest(report.singleArithmetic ? BootstrapConfidence : report.confidence));
    json.endObject();
  } else {
    json.null();
  }
}

}  // namespace

std::string renderJson(const SummaryReport& report) {
  JsonWriter json;
  json.beginObject(JsonWriter::lines);
  jsonSettings(json, report);
  json.key("elements");
  json.beginArray(JsonWriter::lines);
  for (const ElementReport& element : report.elements) {
    json.beginObject(JsonWriter::lines);
    json.key("element");
    json.number(std::to_string(element.element));
    json.key("name");
    // A missing name or unit is null rather than an empty string, and the key stays.
    element.name.empty() ? json.null() : json.string(element.name);
    json.key("unit");
    element.unit.empty() ? json.null() : json.string(element.unit);
    json.key("sites");
    json.labels(element.sites);
    json.key("balanced");
    json.boolean(element.balanced);
    jsonMethod(json, report, element, false);
    jsonMethod(json, report, element, true);
    json.key("warnings");
    json.strings(element.warnings);
    json.key("statement");
    json.string(statementSentence(report, element));
    jsonDownWeighted(json, report, element);
    json.endObject();
  }
  json.endArray();
  json.endObject();
  return json.finish();
}

}  // namespace nestanova::summary
