#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include "fixtures.h"
#include "platform/host/control.h"
#include "platform/host/drive.h"
#include "scores/score_format.h"
#include "support/child_process.h"
#include "support/scripted.h"

namespace ragy::test {
namespace {

namespace fs = std::filesystem;

std::size_t LeftoverCount(const fs::path& folder) {
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(folder))
    n += e.path().filename().string().rfind(".ragy.tmp-", 0) == 0;
  return n;
}

// Two tables of different sizes, so that a file cut short or mixed from both is told apart.
std::string TableA() { return FormatScoreFile(UsualTable()); }
std::string TableB() {
  ScoreRows rows = UsualTable();
  for (int r = 1; r <= 9; ++r) rows[r].name = std::string(400, static_cast<char>('a' + r));
  return FormatScoreFile(rows);
}

// A child rewrites the file over and over, alternating two tables, and is killed by SIGKILL
// after a random short time; each time the file must hold one of the two tables whole.
TEST(RewriteSafety, AKillAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
  TempDir dir;
  const fs::path basic = dir.Path() / "drive" / "basic";
  WriteBytes(basic / "ragy", TableA());
  const std::string a = TableA(), b = TableB();
  // Delays spread over a few rewrites, however fast the disk flushes.
  const auto start = std::chrono::steady_clock::now();
  for (int n = 0; n < 5; ++n) Drive(dir.Path() / "drive", {"basic"}).ReplaceFile("ragy", n % 2 ? b : a);
  const auto rewrite =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 5;
  std::mt19937 random(2024);
  std::uniform_int_distribution<long> delayMicros(0, std::max<long>(4000, 4 * rewrite.count()));
  int sawA = 0, sawB = 0;
  constexpr int kKills = 250;
  for (int i = 0; i < kKills; ++i) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Drive drive(dir.Path() / "drive", {"basic"});
      try {
        for (int n = 0;; ++n) drive.ReplaceFile("ragy", n % 2 ? a : b);
      } catch (...) {
      }
      ::_exit(1);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the rewriting child failed on its own, kill " << i;
    const std::string bytes = ReadBytes(basic / "ragy");
    ASSERT_TRUE(bytes == a || bytes == b) << "kill " << i << ": " << bytes.size() << " bytes";
    const auto rows = ParseScoreFile(bytes);
    ASSERT_TRUE(rows) << "kill " << i;
    (bytes == a ? sawA : sawB)++;
    // Each rewrite removes what the one before it left, so at most one file is left over.
    ASSERT_LE(LeftoverCount(basic), 1u) << "kill " << i;
  }
  EXPECT_GT(sawA, 0);
  EXPECT_GT(sawB, 0);
  Drive drive(dir.Path() / "drive", {"basic"});
  drive.ReplaceFile("ragy", a);
  EXPECT_EQ(LeftoverCount(basic), 0u);
}

// A file-size limit (ulimit -f) stands for a full disk: the write fails with EFBIG, and the
// signal that would end the process by default is not what ends the rewrite.
TEST(RewriteSafety, AWriteBeyondTheFileSizeLimitIsDiskFullAndKeepsTheOldFile) {
  TempDir dir;
  const fs::path basic = dir.Path() / "drive" / "basic";
  WriteBytes(basic / "ragy", TableA());
  const std::string result = InChild([&] {
    const rlimit limit{64, 64};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
    Drive(dir.Path() / "drive", {"basic"}).ReplaceFile("ragy", TableB());
    return std::string("written");
  });
  if (result == "no limit") GTEST_SKIP() << "RLIMIT_FSIZE cannot be set here";
  EXPECT_EQ(result, "error Disk full");
  EXPECT_EQ(ReadBytes(basic / "ragy"), TableA());
  EXPECT_EQ(LeftoverCount(basic), 0u);
}

// A real full file system: a small tmpfs mounted in a mount namespace of the child's own.
TEST(RewriteSafety, AFullFileSystemIsDiskFullAndKeepsTheOldFile) {
  TempDir dir;
  const fs::path mountPoint = dir.Path() / "small";
  fs::create_directory(mountPoint);
  const std::string result = InChild([&]() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0) return "unavailable: unshare";
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "unavailable: private";
    if (::mount("ragy-test", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) return "unavailable: tmpfs";
    const fs::path basic = mountPoint / "drive" / "basic";
    fs::create_directories(basic);
    WriteBytes(basic / "ragy", TableA());
    // Fill what is left.
    {
      std::FILE* filler = std::fopen((mountPoint / "filler").c_str(), "wb");
      if (!filler) return "no filler";
      const std::string block(1024, 'f');
      while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
      }
      std::fclose(filler);
    }
    std::string outcome;
    try {
      Drive(mountPoint / "drive", {"basic"}).ReplaceFile("ragy", TableB());
      outcome = "written";
    } catch (const PlatformError& e) {
      outcome = "error " + e.text;
    }
    const bool intact = ReadBytes(basic / "ragy") == TableA();
    return outcome + (intact ? ", old file intact" : ", old file changed") + ", leftovers " +
           std::to_string(LeftoverCount(basic));
  });
  if (result.rfind("unavailable", 0) == 0) GTEST_SKIP() << "no small file system here (" << result << ")";
  EXPECT_EQ(result, "error Disk full, old file intact, leftovers 0");
}

}  // namespace
}  // namespace ragy::test
