// Where nestanova-summary's output goes, written so that a failure is never
// taken for success: every write is checked, and a file named by -o is
// replaced only by a complete output.
//
//   writeOutputFile("report.html", text)
//     1. creates a temporary file beside report.html (".report.html.tmp-PID-N"),
//     2. writes the whole text to it, flushes it to the disk (fsync) and closes it,
//     3. renames it over report.html, which until then is left as it was.
//   A failure at any step removes the temporary file and says why (so does
//   an interrupt, a termination or a hang-up, before it ends the run):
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

/// A file named by -o, written piece by piece and replaced as the head of
/// this file describes. The new file keeps the permissions (and, where it
/// may, the owner) of the file it replaces; a new one gets those of any
/// file the user creates. Each message is without the program's name; after
/// one, `path` is as it was and no temporary file is left.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  /// A temporary file that was not committed is removed.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  /// Opens the temporary file beside `path` (or a device named `path`
  /// itself). Returns "" or the message.
  std::string open(const std::string& path);
  /// Appends `bytes`; after a write fails, nothing more is written and
  /// commit reports the failure.
  void write(std::string_view bytes);
  /// Flushes what was written to the disk and renames it over `path`.
  /// Returns "" when `path` holds every byte written, or the message.
  std::string commit();

 private:
  std::string failure(const std::string& cause) const;

  std::string path_, target_, temporary_;  ///< temporary_ empty: a device written straight
  bool existed_ = false;
  int fd_ = -1;
  int error_ = 0;
};

/// Replaces the file `path` by `bytes` through a ReplacementFile. Returns
/// "" or the message.
std::string writeOutputFile(const std::string& path, std::string_view bytes);

/// Whether `output` names the file `input` (the same file by another name,
/// a link to it, included): an output may not overwrite its own input.
/// False when either does not exist.
bool namesSameFile(const std::string& output, const std::string& input);

}  // namespace nestanova::summary
