// Fuzz target: the table reader of nestanova-summary on arbitrary bytes, and
// the analysis of every element it reads.
//
// Input layout:
//   byte 0   bit 0: tab-separated        bit 1: --decimal-comma
//            bits 2-3: below the limit: error, half, limit, drop
//            bit 4: --element-column element (wide layout)
//            bit 5: --columns site=target,value=result (long layout)
//   rest     the bytes of the table
//
// What must hold for every input, besides the absence of any sanitizer
// report:
//   - the reader gives a data set or a message, never both, never neither;
//     a message is one line that begins with the file's name;
//   - a data set has at least one sample and one analysis per site, every
//     element at least one site with a label that is not empty and unique in
//     the element, every site samples × analyses cells, and every value
//     present a valid stored real: finite, not −0.0, not below 2^-126
//     unless it is +0.0;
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

void checkFinite(const std::optional<float>& f) { check(!f || std::isfinite(*f), "a figure is not finite"); }

}  // namespace
}  // namespace nestanova::summary

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nestanova::summary;
  if (size < 1) return -1;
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
  }
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  const TableOutcome outcome = readTable(bytes, settings);
  if (!outcome.data) {
    check(outcome.error.starts_with("fuzz.csv:"), "a message that does not begin with the file's name");
    check(outcome.error.find('\n') == std::string::npos, "a message of more than one line");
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
      for (const auto& cell : s.cells) check(!cell || isValidStoredReal(*cell), "a cell that is not a stored real");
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
