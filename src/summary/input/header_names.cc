#include "summary/input/header_names.h"

#include <array>

namespace nestanova::summary {
namespace {

// Each list is written as comparableName gives it.
constexpr std::string_view ElementNames[] = {"element", "analyte", "parameter", "determinand", "component"};
constexpr std::string_view SiteNames[] = {"site",     "location",     "station",      "target",
                                          "point",    "siteid",       "locationid",   "stationid",
                                          "samplingpoint", "samplingsite"};
constexpr std::string_view SampleNames[] = {"sample",         "duplicate", "dup", "fieldreplicate", "fieldduplicate",
                                            "fielddup",       "samplenumber", "sampleno"};
constexpr std::string_view AnalysisNames[] = {"analysis",    "replicate",  "rep",    "labreplicate",
                                              "labduplicate", "labdup",    "analyticalreplicate", "analysisnumber",
                                              "analysisno"};
constexpr std::string_view ValueNames[] = {"value", "result", "concentration", "reading", "conc", "measurement"};
constexpr std::string_view UnitNames[] = {"unit", "units", "uom", "unitofmeasure", "resultunit", "resultunits"};
constexpr std::string_view IdNames[] = {"id", "sampleid", "samplecode", "samplename", "labid", "fieldid", "sampleref"};

constexpr std::array<RoleNames, 7> Table = {{
    {ColumnRole::element, ElementNames},
    {ColumnRole::site, SiteNames},
    {ColumnRole::sample, SampleNames},
    {ColumnRole::analysis, AnalysisNames},
    {ColumnRole::value, ValueNames},
    {ColumnRole::unit, UnitNames},
    {ColumnRole::id, IdNames},
}};

}  // namespace

std::span<const RoleNames> headerNameTable() { return Table; }

std::string_view roleName(ColumnRole role) { return Table[static_cast<size_t>(role)].names.front(); }

std::string comparableName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    if (c == ' ' || c == '\t' || c == '_' || c == '-' || c == '.') continue;
    out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

std::optional<ColumnRole> roleOfName(std::string_view name) {
  const std::string wanted = comparableName(name);
  for (const RoleNames& entry : Table)
    for (const std::string_view n : entry.names)
      if (n == wanted) return entry.role;
  return std::nullopt;
}

bool sameColumnName(std::string_view a, std::string_view b) { return comparableName(a) == comparableName(b); }

}  // namespace nestanova::summary
