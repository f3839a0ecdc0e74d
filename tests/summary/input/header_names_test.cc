// The table of the names that labs give a table's columns.
#include "summary/input/header_names.h"

#include <gtest/gtest.h>

#include <set>

namespace nestanova::summary {
namespace {

// The word before "replicate" decides the role: "Field Replicate" is a sample, while "Lab
// Replicate" and a bare "Replicate" are analyses. The plural "Replicates" has no role, so a name
// must match whole and not by its beginning.
TEST(HeaderNames, NamesLabsUse) {
  const struct {
    const char* name;
    std::optional<ColumnRole> role;
  } cases[] = {
      {"element", ColumnRole::element},      {"Analyte", ColumnRole::element},
      {"PARAMETER", ColumnRole::element},    {"Location", ColumnRole::site},
      {"station", ColumnRole::site},         {"Target", ColumnRole::site},
      {"Point", ColumnRole::site},           {"Sampling Point", ColumnRole::site},
      {"Duplicate", ColumnRole::sample},     {"Dup", ColumnRole::sample},
      {"Field Replicate", ColumnRole::sample}, {"field_replicate", ColumnRole::sample},
      {"Replicate", ColumnRole::analysis},   {"Rep", ColumnRole::analysis},
      {"Lab Replicate", ColumnRole::analysis}, {" lab-replicate ", ColumnRole::analysis},
      {"Result", ColumnRole::value},         {"Concentration", ColumnRole::value},
      {"Reading", ColumnRole::value},        {"Units", ColumnRole::unit},
      {"UoM", ColumnRole::unit},             {"Sample ID", ColumnRole::id},
      {"sample_id", ColumnRole::id},         {"SampleID", ColumnRole::id},
      // Not a role: another column, the cells of the wide layout, an element's own column.
      {"Comment", std::nullopt},             {"S1A1", std::nullopt},
      {"Cu", std::nullopt},                  {"", std::nullopt},
      {"Replicates", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(roleOfName(c.name), c.role) << "'" << c.name << "'";
}

TEST(HeaderNames, TableHasEachRoleOnceAndNoNameTwice) {
  std::set<std::string> seen;
  size_t index = 0;
  for (const RoleNames& entry : headerNameTable()) {
    // An entry's position must equal its role's number, counted from 0, so entries swapped or
    // repeated fail here.
    EXPECT_EQ(static_cast<size_t>(entry.role), index++);
    EXPECT_EQ(entry.names.front(), roleName(entry.role));
    for (const std::string_view name : entry.names) {
      // Names are compared in the form that comparableName() gives, so two spellings that it makes
      // equal count as one name given twice, even under different roles.
      EXPECT_TRUE(seen.insert(comparableName(name)).second) << name << " is there twice";
      // The way back: looking up a listed name must lead to the entry that lists it.
      EXPECT_EQ(roleOfName(name), entry.role) << name;
    }
  }
}

// Case does not matter, nor does a blank against an underscore, but a single different letter
// does.
TEST(HeaderNames, SameColumnName) {
  EXPECT_TRUE(sameColumnName("Sample ID", "sample_id"));
  EXPECT_TRUE(sameColumnName("Cu (mg/kg)", "CU (MG/KG)"));
  EXPECT_FALSE(sameColumnName("Cu", "Cd"));
}

}  // namespace
}  // namespace nestanova::summary
