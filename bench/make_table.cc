// make_table: writes a lab's table for the benchmarks of nestanova-summary's
// reading, and optionally the raw-data file of the same values, so that
// nestanova and nestanova-summary can be measured on one set of numbers.
//
//   make_table FILE wide|long SITES ELEMENTS SAMPLES ANALYSES [RAWFILE]
//   make_table t.csv wide 100000 3 2 2   -> site,E1.S1A1,...,E3.S2A2; 100,000 rows, 11.6 MB
//   make_table t.csv long 100000 3 2 2   -> element,site,sample,analysis,value; 1,200,000 rows
//
// One element's header is S1A1,... without a prefix. Values have four whole
// digits and three decimals ("1234.567"), around a level of each element
// between 1000 and 9999. The same arguments always give the same bytes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sample_data.h"

namespace {

int usage() {
  std::fputs("usage: make_table FILE wide|long SITES ELEMENTS SAMPLES ANALYSES [RAWFILE]\n", stderr);
  return 2;
}

/// Writes `text` to `file` once it holds a megabyte, and at the end.
struct Output {
  std::FILE* file = nullptr;
  std::string text;
  bool ok = true;
  void flush(bool always) {
    if (!always && text.size() < (1u << 20)) return;
    ok = ok && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    text.clear();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7 && argc != 8) return usage();
  const std::string layout = argv[2];
  const long sites = std::atol(argv[3]), elements = std::atol(argv[4]);
  const long samples = std::atol(argv[5]), analyses = std::atol(argv[6]);
  if ((layout != "wide" && layout != "long") || sites < 1 || elements < 1 || samples < 1 || analyses < 1)
    return usage();
  const long cells = samples * analyses;

  // Each element's values come from its own generator, in site and cell
  // order, so that every layout (and the raw file) holds the same values.
  struct Stream {
    nestanova::bench::Random random;
    double level;
    std::string next() {
      std::string text;
      nestanova::bench::appendFixed(text, level * (1.0 + 0.05 * random.normal()), 3);
      return text;
    }
  };
  const auto streams = [&] {
    std::vector<Stream> out;
    for (long e = 0; e < elements; ++e) {
      nestanova::bench::Random random(static_cast<uint64_t>(e) + 7);
      const double level = 1500.0 + 7000.0 * random.uniform();
      out.push_back({random, level});
    }
    return out;
  };
  const auto name = [&](long e) { return elements == 1 ? std::string() : "E" + std::to_string(e + 1); };
  const auto cellName = [&](long c) {
    return "S" + std::to_string(c / analyses + 1) + "A" + std::to_string(c % analyses + 1);
  };

  Output table{std::fopen(argv[1], "wb"), {}};
  if (table.file == nullptr) return std::perror(argv[1]), 1;
  std::vector<Stream> values = streams();
  if (layout == "wide") {
    table.text = "site";
    for (long e = 0; e < elements; ++e)
      for (long c = 0; c < cells; ++c) table.text += "," + (elements == 1 ? "" : name(e) + ".") + cellName(c);
    table.text += "\n";
    for (long s = 0; s < sites; ++s) {
      table.text += "S" + std::to_string(s + 1);
      for (long e = 0; e < elements; ++e)
        for (long c = 0; c < cells; ++c) (table.text += ',') += values[e].next();
      table.text += '\n';
      table.flush(false);
    }
  } else {
    table.text = "element,site,sample,analysis,value\n";
    for (long e = 0; e < elements; ++e)
      for (long s = 0; s < sites; ++s)
        for (long c = 0; c < cells; ++c) {
          table.text += (elements == 1 ? "E1" : name(e)) + ",S" + std::to_string(s + 1) + "," +
                        std::to_string(c / analyses + 1) + "," + std::to_string(c % analyses + 1) + "," +
                        values[e].next() + "\n";
          table.flush(false);
        }
  }
  table.flush(true);
  if (std::fclose(table.file) != 0 || !table.ok) return std::perror(argv[1]), 1;

  if (argc == 8) {
    // nestanova's raw data: element after element, one line per site.
    Output raw{std::fopen(argv[7], "wb"), {}};
    if (raw.file == nullptr) return std::perror(argv[7]), 1;
    values = streams();
    for (long e = 0; e < elements; ++e)
      for (long s = 0; s < sites; ++s) {
        for (long c = 0; c < cells; ++c) (raw.text += c == 0 ? "" : " ") += values[e].next();
        raw.text += "\r\n";
        raw.flush(false);
      }
    raw.flush(true);
    if (std::fclose(raw.file) != 0 || !raw.ok) return std::perror(argv[7]), 1;
  }
  return 0;
}
