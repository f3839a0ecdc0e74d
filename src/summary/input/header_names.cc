/*
 * Finds the role of a table column from its header text. The header and the listed spellings are
 * reduced to a common form by comparableName, and the first equal spelling decides the role, so a
 * list needs no variants that differ only in case or separators.
 */
#include "summary/input/header_names.h"

#include <array>

namespace nestanova::summary {
namespace {

// Each list as the README and the messages show it; compared by comparableName.
constexpr std::string_view ElementNames[] = {"element", "analyte", "parameter", "determinand", "component"};
constexpr std::string_view SiteNames[] = {"site",       "location",    "station",        "target",       "point",
                                          "site id",    "location id", "station id",     "sampling point", "sampling site"};
constexpr std::string_view SampleNames[] = {"sample",    "duplicate",       "dup",       "field replicate",
                                            "field duplicate", "field dup", "sample number", "sample no"};
constexpr std::string_view AnalysisNames[] = {"analysis",      "replicate", "rep",     "lab replicate",      "lab duplicate",
                                              "lab dup",       "analytical replicate", "analysis number", "analysis no"};
constexpr std::string_view ValueNames[] = {"value", "result", "concentration", "reading", "conc", "measurement"};
constexpr std::string_view UnitNames[] = {"unit", "units", "uom", "unit of measure", "result unit", "result units"};
constexpr std::string_view IdNames[] = {"id", "sample id", "sample code", "sample name", "lab id", "field id", "sample ref"};

// The rows must follow the numeric order of ColumnRole, because roleName uses the role as an index
// into them.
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

// The first spelling of a list is the one returned, so reordering a list changes this result.
std::string_view roleName(ColumnRole role) { return Table[static_cast<size_t>(role)].names.front(); }

// "Sample_No." and "sample no" both become "sampleno". Bytes outside A to Z and the separators
// stay unchanged, and a name made only of separators becomes empty, which matches no listed
// spelling.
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
      if (comparableName(n) == wanted) return entry.role;
  return std::nullopt;
}

// Two names made only of separators count as the same, since both reduce to an empty text.
bool sameColumnName(std::string_view a, std::string_view b) { return comparableName(a) == comparableName(b); }

}  // namespace nestanova::summary
