// Where nestanova-summary's output goes, written so that a failure is never
// taken for success: every write is checked, and a file named by -o is
// replaced only by a complete output.
//
//   writeOutputFile("report.html", text)
//     1. creates a temporary file beside report.html (".report.html.tmp-PID-N"),
//     2. writes the whole text to it, flushes it to the disk (fsync) and closes it,
//     3. renames it over report.html, which until then is left as it was.
//   A failure at any step removes the temporary file and says why:
//     "cannot write report.html: No space left on device; report.html is left as it was"
//   A name that is not a regular file (a device such as /dev/full or
//   /dev/stdout, a pipe) cannot be replaced; it is written straight, checked.
#pragma once

#include <string>
#include <string_view>

namespace nestanova::summary {

/// Writes the whole of `bytes` to the descriptor `fd`, going on after a
/// short write or an interruption. Returns 0, or the errno of the write
/// that failed.
int writeAll(int fd, std::string_view bytes);

/// The cause of a failed write, as a message says it: the system's text for
/// `error`, but "it is closed" for a descriptor that is not open.
///   ENOSPC -> "No space left on device"    EFBIG -> "File too large"    EBADF -> "it is closed"
std::string writeFailureCause(int error);

/// Replaces the file `path` by `bytes`, as the head of this file describes.
/// The new file keeps the permissions (and, where it may, the owner) of the
/// file it replaces; a new one gets those of any file the user creates.
/// Returns the empty string when `path` holds `bytes`, else the message
/// (without the program's name), after which `path` is as it was and no
/// temporary file is left.
std::string writeOutputFile(const std::string& path, std::string_view bytes);

/// Whether `output` names the file `input` (the same file by another name,
/// a link to it, included): an output may not overwrite its own input.
/// False when either does not exist.
bool namesSameFile(const std::string& output, const std::string& input);

}  // namespace nestanova::summary
