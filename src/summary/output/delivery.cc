/*
 * Sends finished output to a file or a stream and turns the outcome into an exit status.
 * deliverJson goes through deliverOutput, and that through deliverOutputInParts, so the
 * destination is chosen and a failure reported in one place.
 */
#include "summary/output/delivery.h"

#include "summary/common/program.h"
#include "summary/output/output_file.h"
#include "summary/output/output_streams.h"

namespace nestanova::summary {

ExitStatus deliverOutputInParts(const std::function<void(const OutputSink&)>& write, const std::string& path,
                                std::ostream& out, std::ostream& err) {
  // Empty means success on both branches.
  std::string failure;
  if (path.empty()) {
    write([&](std::string_view part) { out.write(part.data(), static_cast<std::streamsize>(part.size())); });
    failure = standardOutputFailure(out);
  } else {
    ReplacementFile file;
    failure = file.open(path);
    if (failure.empty()) {
      write([&](std::string_view part) { file.write(part); });
      // The sink returns nothing to `write`, so a failed part becomes known here, after the last
      // one.
      failure = file.commit();
    }
  }
  if (failure.empty()) return ExitStatus::done;
  err << ProgramName << ": " << failure << "\n";
  return ExitStatus::outputFailed;
}

ExitStatus deliverOutput(std::string_view text, const std::string& path, std::ostream& out, std::ostream& err) {
  return deliverOutputInParts([&](const OutputSink& sink) { sink(text); }, path, out, err);
}

ExitStatus deliverJson(std::string_view text, size_t replacedBytes, const std::string& path, std::ostream& out,
                       std::ostream& err) {
  // The warning leaves the exit status alone: replaced bytes do not count as a failure.
  if (replacedBytes > 0)
    err << ProgramName << ": warning: " << replacedBytes << (replacedBytes == 1 ? " byte that is" : " bytes that are")
        << " not UTF-8 " << (replacedBytes == 1 ? "is" : "are") << " written as U+FFFD in the JSON output\n";
  return deliverOutput(text, path, out, err);
}

}  // namespace nestanova::summary
