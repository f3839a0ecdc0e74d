// The table reader's settings that the first two bytes of a fuzz_table
// input choose (the layout of the input is described in fuzz_table.cc);
// shared by the fuzz target and the tests that read its corpus.
#pragma once

#include <cstdint>
#include <string>

#include "summary/input/table_reader.h"

namespace nestanova::summary {

inline TableSettings fuzzTableSettings(uint8_t first, uint8_t second) {
  TableSettings settings;
  settings.file = "fuzz.csv";
  settings.tabs = (first & 1) != 0;
  settings.decimalComma = (first & 2) != 0;
  settings.belowLimit = static_cast<BelowLimit>((first >> 2) & 3);
  if (first & 16) settings.elementColumn = "element";
  if (first & 32) {
    settings.columns.given = true;
    settings.columns.site = "target";
    settings.columns.value = "result";
    settings.columns.unit = "u";
    settings.columns.id = "i";
  }
  settings.single = (first & 64) != 0;
  std::string error;
  if (first & 128) settings.idPattern = IdPattern::parse("{site}-D{sample}-A{analysis}", error);
  constexpr Thousands thousands[] = {Thousands::none,  Thousands::comma,         Thousands::point, Thousands::space,
                                     Thousands::confirmedNone, Thousands::none, Thousands::none,  Thousands::none};
  settings.thousands = thousands[second & 7];
  if (second & 8) settings.missing = *MissingTokens::parse("x,NA", error);
  if (second & 16) settings.detectionLimits = *DetectionLimits::parse("0.5", error);
  if (second & 32) settings.detectionLimits = *DetectionLimits::parse("a=1,b=2", error);
  return settings;
}

}  // namespace nestanova::summary
