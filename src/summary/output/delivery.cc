#include "summary/output/delivery.h"

#include "summary/common/program.h"
#include "summary/output/output_file.h"
#include "summary/output/output_streams.h"

namespace nestanova::summary {

ExitStatus deliverOutput(std::string_view text, const std::string& path, std::ostream& out, std::ostream& err) {
  std::string failure;
  if (path.empty()) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    failure = standardOutputFailure(out);
  } else {
    failure = writeOutputFile(path, text);
  }
  if (failure.empty()) return ExitStatus::done;
  err << ProgramName << ": " << failure << "\n";
  return ExitStatus::outputFailed;
}

ExitStatus deliverJson(std::string_view text, size_t replacedBytes, const std::string& path, std::ostream& out,
                       std::ostream& err) {
  if (replacedBytes > 0)
    err << ProgramName << ": warning: " << replacedBytes << (replacedBytes == 1 ? " byte that is" : " bytes that are")
        << " not UTF-8 " << (replacedBytes == 1 ? "is" : "are") << " written as U+FFFD in the JSON output\n";
  return deliverOutput(text, path, out, err);
}

}  // namespace nestanova::summary
