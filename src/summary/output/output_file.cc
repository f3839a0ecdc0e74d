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
std::string failureMessage(const std::string& path, const std::string& cause, bool existed) {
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

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) close(fd_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

std::string ReplacementFile::failure(const std::string& cause) const {
  return failureMessage(path_, cause, existed_);
}

std::string ReplacementFile::open(const std::string& path) {
  path_ = path;
  struct stat existing {};
  existed_ = stat(path.c_str(), &existing) == 0;
  if (existed_ && S_ISDIR(existing.st_mode)) return failureMessage(path, "it is a folder", false);
  if (existed_ && !S_ISREG(existing.st_mode)) {
    // A device or a pipe cannot be replaced: it is written straight, checked.
    existed_ = false;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    return fd_ >= 0 ? std::string() : failure(std::strerror(errno));
  }
  // A rename would replace a file that its user may not write: refuse it as
  // a write to it would be refused.
  if (existed_ && access(path.c_str(), W_OK) != 0) return failure(std::strerror(errno));

  target_ = existed_ ? resolvedPath(path) : path;
  fd_ = createTemporary(target_, temporary_);
  if (fd_ < 0) {
    temporary_.clear();
    return failure(std::string("cannot create a file beside it: ") + std::strerror(errno));
  }
  if (existed_) {
    // The replacement keeps what the user set on the file it replaces; an
    // owner may be given only by a privileged user, so that is best effort.
    if (fchown(fd_, existing.st_uid, existing.st_gid) != 0) { /* it stays the user's own */ }
    if (fchmod(fd_, existing.st_mode & 07777) != 0) { /* it keeps a new file's permissions */ }
  }
  return {};
}

void ReplacementFile::write(std::string_view bytes) {
  if (error_ == 0) error_ = writeAll(fd_, bytes);
}

std::string ReplacementFile::commit() {
  int error = error_;
  if (error == 0 && !temporary_.empty() && fsync(fd_) != 0) error = errno;
  if (close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (temporary_.empty()) return error == 0 ? std::string() : failure(writeFailureCause(error));
  if (error == 0 && rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary_.c_str());
    temporary_.clear();
    return failure(writeFailureCause(error));
  }
  temporary_.clear();
  // The rename itself reaches the disk with its folder; the file is whole
  // by now whatever becomes of this, so a failure here is not reported.
  const PathParts parts = splitPath(target_);
  const int folder = ::open(parts.folder.empty() ? "." : parts.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return {};
}

std::string writeOutputFile(const std::string& path, std::string_view bytes) {
  ReplacementFile file;
  if (std::string failure = file.open(path); !failure.empty()) return failure;
  file.write(bytes);
  return file.commit();
}

bool namesSameFile(const std::string& output, const std::string& input) {
  struct stat a {}, b {};
  if (stat(output.c_str(), &a) != 0 || stat(input.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace nestanova::summary
