// The output file: replaced only by a whole output, every write checked,
// never the input.
#include "summary/output/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace nestanova::summary;
namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("nestanova-output-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  /// The names in the test's folder: a temporary file left would show here.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_)) found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(OutputFileTest, ReplacesWholeKeepingPermissionsAndLinks) {
  EXPECT_EQ(writeOutputFile(path("new.csv"), "a,b\n"), "");
  EXPECT_EQ(readFile(path("new.csv")), "a,b\n");
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(fs::status(path("new.csv")).permissions(), fs::perms(0666 & ~mask));

  std::ofstream(path("old.csv")) << "the last good report, longer than the new one\n";
  fs::permissions(path("old.csv"), fs::perms(0640));
  EXPECT_EQ(writeOutputFile(path("old.csv"), "new\n"), "");
  EXPECT_EQ(readFile(path("old.csv")), "new\n");
  EXPECT_EQ(fs::status(path("old.csv")).permissions(), fs::perms(0640));

  // A link to the output is followed: the file it names is replaced, the link stays.
  fs::create_symlink("old.csv", path("link.csv"));
  EXPECT_EQ(writeOutputFile(path("link.csv"), "through the link\n"), "");
  EXPECT_TRUE(fs::is_symlink(path("link.csv")));
  EXPECT_EQ(readFile(path("old.csv")), "through the link\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"link.csv", "new.csv", "old.csv"}));

  // A name in the current folder has no folder part.
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  EXPECT_EQ(writeOutputFile("here.csv", "x\n"), "");
  fs::current_path(before);
  EXPECT_EQ(readFile(path("here.csv")), "x\n");
}

TEST_F(OutputFileTest, AFailureLeavesTheFileAndNoTemporary) {
  const std::string old = path("old.html");
  std::ofstream(old) << "<p>the last good report</p>\n";
  fs::create_directory(path("folder.csv"));

  // A size limit: the kernel refuses the bytes beyond it (SIGXFSZ ignored, as
  // nestanova-summary does). Set and restored around the one call.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string limited = writeOutputFile(old, std::string(4096, 'x'));
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);

  EXPECT_EQ(limited, "cannot write " + old + ": File too large; " + old + " is left as it was");
  EXPECT_EQ(readFile(old), "<p>the last good report</p>\n");
  EXPECT_EQ(writeOutputFile(path("nowhere/x.csv"), "x"),
            "cannot write " + path("nowhere/x.csv") + ": cannot create a file beside it: No such file or directory");
  EXPECT_EQ(writeOutputFile(path("folder.csv"), "x"), "cannot write " + path("folder.csv") + ": it is a folder");
  EXPECT_EQ(names(), (std::vector<std::string>{"folder.csv", "old.html"}));
}

TEST_F(OutputFileTest, ADeviceIsWrittenStraightAndChecked) {
  EXPECT_EQ(writeOutputFile("/dev/full", "x"), "cannot write /dev/full: No space left on device");
  EXPECT_EQ(writeOutputFile("/dev/null", std::string(100000, 'x')), "");
}

TEST_F(OutputFileTest, SameFileByAnyName) {
  std::ofstream(path("data.csv")) << "site,S1A1\n";
  std::ofstream(path("other.csv")) << "site,S1A1\n";
  fs::create_hard_link(path("data.csv"), path("hard.csv"));
  fs::create_symlink("data.csv", path("soft.csv"));
  EXPECT_TRUE(namesSameFile(path("data.csv"), path("data.csv")));
  EXPECT_TRUE(namesSameFile((dir_ / "." / "data.csv").string(), path("data.csv")));
  EXPECT_TRUE(namesSameFile(path("hard.csv"), path("data.csv")));
  EXPECT_TRUE(namesSameFile(path("soft.csv"), path("data.csv")));
  EXPECT_FALSE(namesSameFile(path("other.csv"), path("data.csv")));
  EXPECT_FALSE(namesSameFile(path("new.csv"), path("data.csv")));
}

// A run ended by a signal while it writes the output file leaves neither a
// half file nor its temporary: in a child, ended by SIGTERM after a write.
TEST_F(OutputFileTest, ASignalThatEndsTheRunRemovesTheTemporary) {
  std::ofstream(path("old.csv")) << "the last good report\n";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ReplacementFile file;
    if (!file.open(path("old.csv")).empty()) _exit(1);
    file.write("half of a new report");
    raise(SIGTERM);
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(readFile(path("old.csv")), "the last good report\n");
  EXPECT_EQ(names(), std::vector<std::string>{"old.csv"});
}

}  // namespace
