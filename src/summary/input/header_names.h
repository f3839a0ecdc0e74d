// The names that labs give the columns of a table, by the role each column
// plays. A header's name is matched without regard to case, blanks,
// underscores, hyphens and points, so that "Lab Replicate", "lab_replicate"
// and "LABREPLICATE" are one name:
//   "Analyte" -> element     "Location" -> site       "Field Replicate" -> sample
//   "Rep"     -> analysis    "Result"   -> value      "UOM"             -> unit
//   "Sample ID" -> id        "Comment"  -> nothing
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nestanova::summary {

/// What a column of a table holds.
enum class ColumnRole : uint8_t { element, site, sample, analysis, value, unit, id };

/// One role and the names that labs use for it, its own name first.
struct RoleNames {
  ColumnRole role;
  std::span<const std::string_view> names;
};

/// The table of names, one entry per role in the order of ColumnRole.
std::span<const RoleNames> headerNameTable();

/// The role's own name: ColumnRole::analysis -> "analysis".
std::string_view roleName(ColumnRole role);

/// A column name as it is compared: lower case, without blanks, underscores,
/// hyphens and points: " Lab_Replicate " -> "labreplicate".
std::string comparableName(std::string_view name);

/// The role that a header's column name has by the table, if any.
std::optional<ColumnRole> roleOfName(std::string_view name);

/// Whether two column names are the same name: "Sample ID" and "sample_id".
bool sameColumnName(std::string_view a, std::string_view b);

}  // namespace nestanova::summary
