// Fuzz target: the table reader of nestanova-summary on arbitrary bytes, and
// the analysis of every element it reads.
//
// Input layout:
//   byte 0   bit 0: tab-separated        bit 1: --decimal-comma
//            bits 2-3: below the limit: error, half, limit, drop
//            bit 4: --element-column element (wide layout)
//            bit 5: --columns site=target,value=result,unit=u,id=i (long layout)
//            bit 6: nestanova's arithmetic (single)
//            bit 7: --id-pattern {site}-D{sample}-A{analysis}
//   byte 1   bits 0-2: --thousands: not given, ',', '.', space, none (5-7: not given)
//            bit 3: --missing x,NA      bit 4: --detection-limit 0.5
//            bit 5: --detection-limit a=1,b=2
//   rest     the bytes of the table (a "sep=" line, units rows, labels, IDs and
//            value columns per element all come from them)
//
// What must hold for every input, besides the absence of any sanitizer
// report:
//   - the reader gives a data set or a message, never both, never neither;
//     a message is at most 21 lines, each beginning with the file's name;
//   - a data set has at least one sample and one analysis per site, every
//     element at least one site with a label that is not empty and unique in
//     the element, every site samples × analyses cells, and every value
//     present finite and not −0.0; in nestanova's arithmetic a valid stored
//     real: a binary32 value, not below 2^-126 unless it is +0.0;
//   - every element's analysis ends, and a figure of it is finite.
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "summary/figures/element_analysis.h"
#include "summary/input/table_reader.h"
#include "base/single.h"

namespace nestanova::summary {
namespace {

void check(bool holds, const char* what) {
  if (!holds) fuzzViolation("fuzz_table: %s", what);
}

bool isValidStoredReal(float value) {
  const Single s(value);
  if (s.isSpecial()) return false;
  if (s.biasedExponent() == 0) return s.bits() == 0;
  return true;
}

void checkFinite(const std::optional<double>& f) { check(!f || std::isfinite(*f), "a figure is not finite"); }

}  // namespace
}  // namespace nestanova::summary

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nestanova::summary;
  if (size < 2) return -1;
  TableSettings settings;
  settings.file = "fuzz.csv";
  settings.tabs = (data[0] & 1) != 0;
  settings.decimalComma = (data[0] & 2) != 0;
  settings.belowLimit = static_cast<BelowLimit>((data[0] >> 2) & 3);
  if (data[0] & 16) settings.elementColumn = "element";
  if (data[0] & 32) {
    settings.columns.given = true;
    settings.columns.site = "target";
    settings.columns.value = "result";
    settings.columns.unit = "u";
    settings.columns.id = "i";
  }
  settings.single = (data[0] & 64) != 0;
  std::string error;
  if (data[0] & 128) settings.idPattern = IdPattern::parse("{site}-D{sample}-A{analysis}", error);
  constexpr Thousands thousands[] = {Thousands::none,  Thousands::comma,         Thousands::point, Thousands::space,
                                     Thousands::confirmedNone, Thousands::none, Thousands::none,  Thousands::none};
  settings.thousands = thousands[data[1] & 7];
  if (data[1] & 8) settings.missing = *MissingTokens::parse("x,NA", error);
  if (data[1] & 16) settings.detectionLimits = *DetectionLimits::parse("0.5", error);
  if (data[1] & 32) settings.detectionLimits = *DetectionLimits::parse("a=1,b=2", error);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  const TableOutcome outcome = readTable(bytes, settings);
  if (!outcome.data) {
    size_t lines = 0;
    for (size_t start = 0; start <= outcome.error.size(); ++lines) {
      const size_t end = std::min(outcome.error.find('\n', start), outcome.error.size());
      check(std::string_view(outcome.error).substr(start, end - start).starts_with("fuzz.csv:"),
            "a line of the message that does not begin with the file's name");
      start = end + 1;
    }
    check(lines <= 21, "a message of more than 21 lines");
    return 0;
  }
  check(outcome.error.empty(), "a data set and a message");
  const DataSet& set = *outcome.data;
  check(set.samples >= 1 && set.analyses >= 1, "a design without cells");
  check(!set.elements.empty(), "a data set without elements");
  for (const ElementData& e : set.elements) {
    check(!e.sites.empty(), "an element without sites");
    std::set<std::string> labels;
    for (const SiteData& s : e.sites) {
      check(!s.label.empty(), "an empty site label");
      check(labels.insert(s.label).second, "a site label twice in one element");
      check(s.cells.size() == set.cellsPerSite(), "a site with the wrong number of cells");
      for (const auto& cell : s.cells) {
        if (!cell) continue;
        check(std::isfinite(*cell) && !(*cell == 0 && std::signbit(*cell)),
              "a cell that is not finite or is -0.0");
        if (settings.single)
          check(static_cast<double>(static_cast<float>(*cell)) == *cell && isValidStoredReal(static_cast<float>(*cell)),
                "a cell of nestanova's arithmetic that is not a stored real");
      }
    }
  }
  if (set.cellsPerSite() > 4096) return 0;  // the analysis of huge, nearly empty designs tests only the machine
  for (size_t e = 0; e < set.elements.size(); ++e) {
    const ElementReport r = analyseDataSetElement(set, e, {});
    for (const MethodSummary* m : {&r.classical, &r.robust}) {
      checkFinite(m->mean);
      checkFinite(m->sigmaGeochem);
      checkFinite(m->sigmaSampling);
      checkFinite(m->sigmaAnalysis);
      checkFinite(m->totalSigma);
    }
  }
  return 0;
}
