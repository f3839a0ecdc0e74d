// Fuzz target: a whole run of nestanova-summary on an arbitrary data file,
// in this process, through the command itself (runSummaryCommand).
//
// Input layout:
//   byte 0   bits 0-1: the format: json, json, table, html
//            bits 2-3: the input: csv (d.csv), tsv (d.tsv), raw with
//                      --design 3x2x2 (d.dat), by the contents (d.txt)
//            bit 4: --decimal-comma    bit 5: --below-limit half (tables only:
//                   not with raw input)
//            bit 6: --log                           bit 7: --outliers
//   rest     the bytes of the data file, written to a folder of its own
//
// What must hold for every input, besides the absence of any sanitizer
// report:
//   - the run ends with status 0 and an output, or status 1, no output and
//     a message; never a bad command line, but where the contents show raw
//     data, which needs a --design that the run by the contents has not;
//   - JSON output parses, strings included (valid UTF-8);
//   - HTML output parses as XML;
//   - the table, and every message, is valid UTF-8 with no control
//     character but the line feed.
// A data set of more than 4096 cells per site or 65536 cells in all is
// passed over (returned -1): its cost grows with its size, and it tests the
// machine rather than the program.
#include <libxml/parser.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../summary/output_text_checks.h"
#include "fuzz_check.h"
#include "summary/command/command.h"
#include "summary/input/data_reader.h"
#include "summary/output/output_streams.h"

namespace {

using summary_testing::isUtf8;
using summary_testing::rawControl;

void check(bool holds, const char* what) {
  if (!holds) nestanova::fuzzViolation("fuzz_summary: %s", what);
}

bool parsesAsXml(const std::string& text) {
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "report.html", "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
  if (doc == nullptr) return false;
  xmlFreeDoc(doc);
  return true;
}

/// The folder of the data file, made once per process and removed with
/// what it holds when the process ends.
char madeFolder[] = "/tmp/fuzz_summary-XXXXXX";

void removeFolder() {
  for (const char* extension : {".csv", ".tsv", ".dat", ".txt"})
    unlink((std::string(madeFolder) + "/d" + extension).c_str());
  rmdir(madeFolder);
}

const std::string& folder() {
  static const std::string made = [] {
    if (mkdtemp(madeFolder) == nullptr) return std::string("/tmp");
    std::atexit(removeFolder);
    return std::string(madeFolder);
  }();
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nestanova::summary;
  if (size < 1) return -1;
  const uint8_t flags = data[0];
  const int format = flags & 3, input = (flags >> 2) & 3;
  const char* extensions[] = {".csv", ".tsv", ".dat", ".txt"};
  const std::string file = folder() + "/d" + extensions[input];
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data) + 1,
                                                               static_cast<std::streamsize>(size - 1));

  std::vector<std::string> args = {"--threads", "1", "--format", format == 2 ? "table" : format == 3 ? "html" : "json"};
  if (input == 2) args.insert(args.end(), {"--input", "raw", "--design", "3x2x2"});
  const bool table = input != 2;
  if ((flags & 16) && table) args.push_back("--decimal-comma");
  if ((flags & 32) && table) args.insert(args.end(), {"--below-limit", "half"});
  if (flags & 64) args.push_back("--log");
  if (flags & 128) args.push_back("--outliers");
  args.push_back(file);

  // The data set first, by the same options, to pass over the huge ones.
  ReadOptions read;
  read.dataFile = file;
  read.input = input == 0 ? InputFormat::csv : input == 1 ? InputFormat::tsv : input == 2 ? InputFormat::raw
                                                                                          : InputFormat::automatic;
  if (input == 2) {
    read.design = {0, 3, 2, 2};
    read.designGiven = true;
  }
  read.decimalComma = (flags & 16) && table;
  read.belowLimit = (flags & 32) && table ? BelowLimit::half : BelowLimit::error;
  if (const DataOutcome outcome = readDataSet(read); outcome.data) {
    size_t cells = 0;
    for (const ElementData& element : outcome.data->elements) cells += element.sites.size() * outcome.data->cellsPerSite();
    if (outcome.data->cellsPerSite() > 4096 || cells > 65536) return -1;
  }

  const std::vector<std::string_view> views(args.begin(), args.end());
  std::ostringstream out, messages;
  int status = 0;
  {
    TerminalStream err(messages.rdbuf());
    status = runSummaryCommand(views, out, err);
  }
  const std::string output = out.str(), message = messages.str();
  const bool rawWithoutDesign = input == 3 && status == 2 && message.find("--design is required") != std::string::npos;
  check(status == 0 || status == 1 || rawWithoutDesign, "a status other than 0 or 1");
  const auto shows = [](const std::string& text) { return isUtf8(text) && rawControl(text) == std::string::npos; };
  check(shows(message), "a message with a raw control character or not UTF-8");
  if (status != 0) {
    check(output.empty(), "an output of a failed run");
    check(!message.empty() && message.back() == '\n', "a failed run without a message");
    return 0;
  }
  check(!output.empty(), "a run without output");
  if (format == 2) check(shows(output), "a table with a raw control character or not UTF-8");
  else if (format == 3) check(parsesAsXml(output), "an HTML report that does not parse as XML");
  else check(nlohmann::json::accept(output), "a JSON output that does not parse");
  return 0;
}
