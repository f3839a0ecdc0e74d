#include "summary/output/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace nestanova::summary {
namespace {

/// Where the output file lies: its folder (with a trailing slash, or empty
/// for the current one) and its own name.
struct PathParts {
  std::string folder, name;
};

PathParts splitPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

/// `path` itself, or the regular file it links to, so that a link to a file
/// is followed to the file (the link stays) rather than replaced.
std::string resolvedPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

/// The message of a failed write of `path`, which `existed` or not before.
std::string failure(const std::string& path, const std::string& cause, bool existed) {
  return "cannot write " + path + ": " + cause + (existed ? "; " + path + " is left as it was" : "");
}

/// A temporary file beside `target`, open for writing: its descriptor, or
/// -1 with errno set. `name` gets its name.
int createTemporary(const std::string& target, std::string& name) {
  static std::atomic<unsigned> counter{0};
  const PathParts parts = splitPath(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = parts.folder + "." + parts.name + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    // 0666 before the umask: the permissions of any new file of the user.
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

/// Writes `bytes` to the file that is not a regular one, `path` (a device,
/// a pipe): straight, since it cannot be replaced, and checked.
std::string writeStraight(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return failure(path, std::strerror(errno), false);
  int error = writeAll(fd, bytes);
  if (close(fd) != 0 && error == 0) error = errno;
  return error == 0 ? std::string() : failure(path, writeFailureCause(error), false);
}

}  // namespace

int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;  // no progress and no reason: never loop on it
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

std::string writeFailureCause(int error) {
  if (error == EBADF) return "it is closed";
  return std::strerror(error);
}

std::string writeOutputFile(const std::string& path, std::string_view bytes) {
  struct stat existing {};
  const bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return failure(path, "it is a folder", false);
  if (exists && !S_ISREG(existing.st_mode)) return writeStraight(path, bytes);
  // A rename would replace a file that its user may not write: refuse it as
  // a write to it would be refused.
  if (exists && access(path.c_str(), W_OK) != 0) return failure(path, std::strerror(errno), true);

  const std::string target = exists ? resolvedPath(path) : path;
  std::string temporary;
  const int fd = createTemporary(target, temporary);
  if (fd < 0) return failure(path, std::string("cannot create a file beside it: ") + std::strerror(errno), exists);
  if (exists) {
    // The replacement keeps what the user set on the file it replaces; an
    // owner may be given only by a privileged user, so that is best effort.
    if (fchown(fd, existing.st_uid, existing.st_gid) != 0) { /* it stays the user's own */ }
    if (fchmod(fd, existing.st_mode & 07777) != 0) { /* it keeps a new file's permissions */ }
  }
  int error = writeAll(fd, bytes);
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    return failure(path, writeFailureCause(error), exists);
  }
  // The rename itself reaches the disk with its folder; the file is whole
  // by now whatever becomes of this, so a failure here is not reported.
  const PathParts parts = splitPath(target);
  const int folder = open(parts.folder.empty() ? "." : parts.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return {};
}

bool namesSameFile(const std::string& output, const std::string& input) {
  struct stat a {}, b {};
  if (stat(output.c_str(), &a) != 0 || stat(input.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace nestanova::summary
