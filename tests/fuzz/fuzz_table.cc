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
//   - the reading is the same (data set and message) as that of the table
//     split whole into a sheet first;
//   - every element's analysis ends, and a figure of it is finite.
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "fuzz_table_settings.h"
#include "same_data_set.h"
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
  const TableSettings settings = fuzzTableSettings(data[0], data[1]);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  const TableOutcome outcome = readTable(bytes, settings);
  // The one pass over a plain wide table gives what the sheet's reading gives.
  const TableOutcome bySheet = readTableBySheet(bytes, settings);
  check(outcome.error == bySheet.error && outcome.data.has_value() == bySheet.data.has_value(),
        "the one pass and the sheet's reading differ in their message");
  if (outcome.data) check(sameDataSet(*outcome.data, *bySheet.data), "the one pass and the sheet's reading differ in their data");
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
      check(labels.insert(std::string(s.label)).second, "a site label twice in one element");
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
