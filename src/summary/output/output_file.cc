#include "summary/output/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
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

// The temporary file being written, for a signal that ends the run (an
// interrupt, a termination, a hang-up): the handler removes it, then lets
// the signal take its course. A fixed buffer and a flag, since a handler may
// use nothing else; the program writes one output file at a time.
char pendingTemporary[PATH_MAX + 1];
volatile std::sig_atomic_t temporaryPending = 0;
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void removeTemporaryAndEnd(int signal) {
  if (temporaryPending) unlink(pendingTemporary);
  raise(signal);  // installed with SA_RESETHAND: the default action now
}

/// Has the ending signals remove `temporary` until forgetTemporary; a
/// signal the program was told to ignore stays ignored.
void removeOnSignal(const std::string& temporary) {
  if (temporary.size() >= sizeof pendingTemporary) return;
  temporary.copy(pendingTemporary, temporary.size());
  pendingTemporary[temporary.size()] = '\0';
  temporaryPending = 1;
  for (const int signal : EndingSignals) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndEnd;
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

void forgetTemporary() {
  temporaryPending = 0;
  for (const int signal : EndingSignals) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == removeTemporaryAndEnd)
      std::signal(signal, SIG_DFL);
  }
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
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    forgetTemporary();
  }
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
  removeOnSignal(temporary_);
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
  if (error != 0) unlink(temporary_.c_str());
  forgetTemporary();
  temporary_.clear();
  if (error != 0) return failure(writeFailureCause(error));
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
