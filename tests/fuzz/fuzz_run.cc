// Fuzz target: a whole run of the real driver, in this process.
//
// Input layout: the answers, then the byte 0xFF, then the raw-data file; with
// no 0xFF the whole input is the answers and the data file is empty. The
// harness writes the data file as "d" in a directory of its own, makes it the
// current directory, puts the answers on the standard input (a file, so the
// run is not interactive and stops at its first failure) and calls
// runNestanova. Run it with -close_fd_mask=3: the program's console and its
// failure reports then go nowhere, while the sanitizers and libFuzzer keep
// their own copy of the standard error stream.
//
// What must hold: the run returns 0, a failure class the program raises (3,
// 4, 9, 10, 11) or 8 (storage short), without any sanitizer report, and
// within libFuzzer's -timeout. results.lis is empty or ends with byte 26.
//
// Two kinds of input are passed over (returned -1, so they never join the
// corpus), because they test the machine rather than the program:
//   - a file-name answer that contains a slash: it could name a terminal or a
//     pipe that never ends; without one, the name can only be "d",
//     "results.lis" or something that does not exist in the fresh directory;
//   - a design whose storage per element (the largest of sites, sites ×
//     samples and sites × samples × analyses, sizes below 1 counting as 0)
//     exceeds kMaxValues: its cost grows with its size, and designs beyond
//     the storage are covered by tests/hostile_test.cc end to end.
// The answers are pre-read for this by the program's own reader.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "anova/workspace.h"
#include "base/failure.h"
#include "driver/run_driver.h"
#include "fuzz_check.h"
#include "textio/free_form_reader.h"

namespace nestanova {
namespace {

constexpr int64_t kMaxValues = 1 << 14;

[[noreturn]] void violated(const char* what, int detail) { fuzzViolation("fuzz_run: %s (%d)", what, detail); }

/// What the program will read from `answers`: the 30 characters of the
/// file-name answer and the design (0 where a read fails: the run then stops
/// before it uses the design).
struct Answers {
  std::string name;
  Design design;
};

Answers preRead(std::string_view answers) {
  Answers a;
  const ScopedFailureHandler goOn([](RuntimeErrorCode) { return true; });
  InputSource source;
  openMemorySource(source, answers);
  char name[DataFileNameLength];
  std::memset(name, ' ', sizeof name);
  ReadRequest request = beginRead(source);
  readText(request, name, DataFileNameLength);
  endRead(request);
  a.name.assign(name, sizeof name);
  request = beginRead(source);
  readInteger(request, a.design.elements);
  endRead(request);
  request = beginRead(source);
  readInteger(request, a.design.sites);
  readInteger(request, a.design.samples);
  readInteger(request, a.design.analyses);
  endRead(request);
  closeSource(source);
  return a;
}

int64_t positive(int32_t n) { return n > 0 ? n : 0; }

std::string gDirectory;

/// Removes the run directory and the files that runs leave in it.
void removeDirectory() {
  for (const char* name : {"/d", "/results.lis"}) unlink((gDirectory + name).c_str());
  rmdir(gDirectory.c_str());
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) violated("cannot write a harness file", errno);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace
}  // namespace nestanova

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/nestanova-fuzz-run-XXXXXX";
  if (mkdtemp(pattern) == nullptr) nestanova::violated("no working directory", errno);
  nestanova::gDirectory = pattern;
  std::atexit(nestanova::removeDirectory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nestanova;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\xff');
  const std::string_view answers = input.substr(0, split);
  const std::string_view dataFile = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  const Answers a = preRead(answers);
  if (a.name.find('/') != std::string::npos) return -1;
  const Design& d = a.design;
  const int64_t groups = positive(d.sites) * positive(d.samples);
  if (positive(d.sites) > kMaxValues || groups > kMaxValues || groups * positive(d.analyses) > kMaxValues)
    return -1;

  // The run's own directory for the run only: libFuzzer's corpus and
  // artifact paths are relative to the directory it was started in.
  const int home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (home < 0 || chdir(gDirectory.c_str()) != 0) violated("cannot enter the run directory", errno);
  unlink("results.lis");
  {
    const int fd = open("d", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) violated("cannot create the data file", errno);
    writeAll(fd, dataFile);
    close(fd);
  }
  // The answers as the standard input: an unnamed file, read from its start.
  const int saved = dup(STDIN_FILENO);
  const int in = memfd_create("answers", MFD_CLOEXEC);
  if (saved < 0 || in < 0) violated("cannot redirect the standard input", errno);
  writeAll(in, answers);
  lseek(in, 0, SEEK_SET);
  dup2(in, STDIN_FILENO);
  close(in);

  const int status = runNestanova();

  dup2(saved, STDIN_FILENO);
  close(saved);
  if (!(status == 0 || status == 3 || status == 4 || status == 8 || status == 9 || status == 10 || status == 11))
    violated("run ended with an unexpected status", status);

  const int fd = open("results.lis", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    const off_t end = lseek(fd, 0, SEEK_END);
    char last = 0;
    if (end > 0 && (lseek(fd, -1, SEEK_END) < 0 || read(fd, &last, 1) != 1)) violated("cannot read results", errno);
    close(fd);
    if (end > 0 && last != '\x1a') violated("results.lis does not end with byte 26", static_cast<int>(end));
  }
  if (fchdir(home) != 0) violated("cannot leave the run directory", errno);
  close(home);
  return 0;
}
