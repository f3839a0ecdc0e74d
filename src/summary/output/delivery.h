// The last step of every run: the finished output handed to its place and
// the outcome checked, so that a failed write is never reported as success.
//   deliverOutput(csv, "", out, err)          -> the standard output; on /dev/full
//       err "nestanova-summary: cannot write the standard output: No space left on device\n", outputFailed
//   deliverOutput(html, "report.html", out, err) -> report.html replaced whole, or left as it was
//       err "nestanova-summary: cannot write report.html: File too large; report.html is left as it was\n"
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "summary/common/exit_status.h"

namespace nestanova::summary {

/// Where an output written in parts goes, part by part.
using OutputSink = std::function<void(std::string_view)>;

/// Has `write` write the output to its sink in parts, each handed on at
/// once to the file `path` (replaced only by the whole output,
/// output_file.h) or, when `path` is empty, to the standard output `out`.
/// Returns done, or outputFailed with the message on `err`; a file that
/// cannot be opened is reported before anything is written.
ExitStatus deliverOutputInParts(const std::function<void(const OutputSink&)>& write, const std::string& path,
                                std::ostream& out, std::ostream& err);

/// Writes `text` to the file `path` (replaced only by the whole text,
/// output_file.h) or, when `path` is empty, to the standard output `out`,
/// and flushes it. Returns done, or outputFailed with the message on `err`.
ExitStatus deliverOutput(std::string_view text, const std::string& path, std::ostream& out, std::ostream& err);

/// The JSON form of deliverOutput: before it is written, a warning on `err`
/// counts the bytes of `replacedBytes` that were not UTF-8 and stand as
/// U+FFFD in `text`:
///   "nestanova-summary: warning: 1 byte that is not UTF-8 is written as U+FFFD in the JSON output\n"
ExitStatus deliverJson(std::string_view text, size_t replacedBytes, const std::string& path, std::ostream& out,
                       std::ostream& err);

}  // namespace nestanova::summary
