// The set-up of a new drive: whatever stops it, the next game finds a drive that keeps its result.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <string>

#include "fixtures.h"
#include "platform/host/control.h"
#include "platform/host/drive.h"
#include "scores/end_of_game.h"
#include "scores/first_table.h"
#include "scores/score_format.h"
#include "support/bot.h"
#include "support/child_process.h"
#include "support/scripted.h"

namespace ragy::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A game that ends with 1 switching (better than every row) on the drive at `root`, as a run
// starts it: the drive set up first. What it left in the table's first row, or how it failed.
std::string NextGamesFirstRow(const fs::path& root) {
  Drive drive(root, {"basic"});
  drive.CreateIfMissing(ScoreDriveSeed());
  BotFrontEnd bot;
  bot.playBoards = false;
  bot.offBoard = {"N", "y", "e", "r", "t", "e", "s", "\r", "n"};
  Platform io{bot, drive};
  Program p{io, State{}};
  p.s.MoveCount = 1;
  io.Watch().Register(WatchedKey::kF12, [] { throw EndRequest{0}; });
  io.EnterGraphicsMode();
  const std::string end = RunStep(p, [](Program& q) { EndOfGame(q); });
  if (end != "end 0") return end;
  const auto rows = ParseScoreFile(ReadBytes(root / "basic" / "ragy"));
  return rows ? (*rows)[1].name + " " + std::to_string(static_cast<int>((*rows)[1].count)) : "unreadable";
}

constexpr const char* kKept = "Nyertes 1";

// What a set-up that failed or was killed may leave in a drive folder; a name ending in '/' is
// a folder.
TEST(DriveSetUp, AFolderHoldingOnlyWhatAFailedSetUpLeftIsSetUpAgain) {
  const std::vector<std::vector<std::string>> leftovers = {
      {"basic/"},
      {"basic/.ragy.lock"},
      {"basic/.ragy.lock", "basic/.ragy.tmp-Ab12cd"},
      {".basic.new-Xy12ab/"},
      {".basic.new-Xy12ab/.ragy.lock", ".basic.new-Xy12ab/ragy"},
      {"basic/.ragy.lock", ".basic.new-Xy12ab/.ragy.tmp-Qw34er", ".basic.new-Zz99zz/"},
  };
  for (const auto& plants : leftovers) {
    TempDir dir;
    const fs::path root = dir.Path() / "drive";
    for (const std::string& plant : plants) {
      if (plant.back() == '/') {
        fs::create_directories(root / plant);
      } else {
        WriteBytes(root / plant, "x");
      }
    }
    Drive(root, {"basic"}).CreateIfMissing(ScoreDriveSeed());
    EXPECT_EQ(Names(root), std::vector<std::string>{"basic"}) << plants.front();
    EXPECT_EQ(ReadBytes(root / "basic" / "ragy"), FormatScoreFile(FirstTable())) << plants.front();
    EXPECT_EQ(NextGamesFirstRow(root), kKept) << plants.front();
  }
}

TEST(DriveSetUp, AFolderHoldingAnythingElseIsUsedAsItStands) {
  const std::vector<std::vector<std::string>> others = {
      {"basic/notes"},
      {"basic/ragy"},
      {"basic/.ragy.lock/"},
      {"basic/.ragy.lock", "notes"},
      {".basic.new-Xy12ab/notes"},
      {".basic.new-Xy12ab/deeper/"},
      {"Basic/"},
  };
  for (const auto& plants : others) {
    TempDir dir;
    const fs::path root = dir.Path() / "drive";
    for (const std::string& plant : plants) {
      if (plant.back() == '/') {
        fs::create_directories(root / plant);
      } else {
        WriteBytes(root / plant, "x");
      }
    }
    const auto before = Names(root);
    Drive(root, {"basic"}).CreateIfMissing(ScoreDriveSeed());
    EXPECT_EQ(Names(root), before) << plants.front();
    if (fs::is_regular_file(root / "basic" / "ragy")) {
      EXPECT_EQ(ReadBytes(root / "basic" / "ragy"), "x") << plants.front();
    }
  }
  // A link in the folder's place is not a set-up's either.
  TempDir dir;
  fs::create_directories(dir.Path() / "elsewhere");
  fs::create_directories(dir.Path() / "drive");
  fs::create_directory_symlink(dir.Path() / "elsewhere", dir.Path() / "drive" / "basic");
  Drive(dir.Path() / "drive", {"basic"}).CreateIfMissing(ScoreDriveSeed());
  EXPECT_TRUE(fs::is_empty(dir.Path() / "elsewhere"));
}

// Two runs that start at once on one empty folder: while the first builds the drive (its folder
// made aside, its table being written there), the second waits, then finds the drive made;
// neither takes the other's work away.
TEST(DriveSetUp, TwoSetUpsOfOneFolderAtOnceTakeTurns) {
  // Where the first is held: at a step of its own, or of the rewrite that writes its table.
  struct Stop {
    std::optional<Drive::SetUpStep> step;
    std::optional<RewriteStep> rewrite;
  };
  const Stop stops[] = {
      {Drive::SetUpStep::kFolderMade, {}}, {{}, RewriteStep::kLocked}, {{}, RewriteStep::kSynced}};
  for (const Stop& at : stops) {
    const std::string where =
        at.step ? "the folder made"
                : "the table's rewrite at step " + std::to_string(static_cast<int>(*at.rewrite));
    TempDir dir;
    const fs::path root = dir.Path() / "drive";
    fs::create_directory(root);
    int held[2], go[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(go), 0);
    const auto setUp = [&](bool stop) {
      const pid_t pid = ::fork();
      if (pid != 0) return pid;
      Drive drive(root, {"basic"});
      const auto hold = [&] {
        char ch = 0;
        if (stop && (::write(held[1], "h", 1) != 1 || ::read(go[0], &ch, 1) != 1)) ::_exit(3);
      };
      drive.SetSetUpHook([&](Drive::SetUpStep step) {
        if (step == at.step) hold();
      });
      drive.SetRewriteHook([&](RewriteStep step) {
        if (step == at.rewrite) hold();
      });
      try {
        drive.CreateIfMissing(ScoreDriveSeed());
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    };
    const pid_t first = setUp(true);
    char ch = 0;
    ASSERT_EQ(::read(held[0], &ch, 1), 1);
    const pid_t second = setUp(false);
    bool exited = false;
    int status = 0;
    while (!exited && !WaitsForALock(second)) {
      exited = ::waitpid(second, &status, WNOHANG) == second;
      if (!exited) ::usleep(1000);
    }
    EXPECT_FALSE(exited) << where << ": the second set-up did not wait for the first";
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int firstStatus = 0;
    ::waitpid(first, &firstStatus, 0);
    if (!exited) ::waitpid(second, &status, 0);
    EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0) << where;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << where;
    for (int fd : {held[0], held[1], go[0], go[1]}) ::close(fd);
    EXPECT_EQ(Names(root), std::vector<std::string>{"basic"}) << where;
    EXPECT_EQ(NextGamesFirstRow(root), kKept) << where;
  }
}

// Two runs that build one missing drive at once: the one that renames its drive into place
// second finds the first one's there, takes it as it stands and leaves nothing of its own.
TEST(DriveSetUp, TwoBuildsOfOneMissingDriveAtOnceKeepTheFirstPlaced) {
  TempDir dir;
  const fs::path root = dir.Path() / "drive";
  int held[2], go[2];
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t late = ::fork();
  ASSERT_GE(late, 0);
  if (late == 0) {
    Drive drive(root, {"basic"});
    drive.SetRewriteHook([&](RewriteStep step) {
      char ch = 0;
      if (step == RewriteStep::kRenamed && (::write(held[1], "h", 1) != 1 || ::read(go[0], &ch, 1) != 1))
        ::_exit(3);
    });
    try {
      drive.CreateIfMissing(ScoreDriveSeed());
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  char ch = 0;
  ASSERT_EQ(::read(held[0], &ch, 1), 1);  // its drive is built aside, not yet placed
  Drive(root, {"basic"}).CreateIfMissing(ScoreDriveSeed());
  EXPECT_EQ(NextGamesFirstRow(root), kKept);
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  int status = 0;
  ::waitpid(late, &status, 0);
  for (int fd : {held[0], held[1], go[0], go[1]}) ::close(fd);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the later build ends as a set-up that was not needed";
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"drive"}) << "nothing is left beside the drive";
  const auto rows = ParseScoreFile(ReadBytes(root / "basic" / "ragy"));
  ASSERT_TRUE(rows);
  EXPECT_EQ((*rows)[1].name, "Nyertes") << "the drive in place is the first one, with the result kept";
}

// What a set-up removes is what it judged to be leftovers, nothing that reaches the folder
// after: a file put there meanwhile by a run that takes no lock (an older release, a person)
// keeps the folder and itself, at a first look and under the lock alike.
TEST(DriveSetUp, ASetUpRemovesOnlyWhatItJudged) {
  for (const Drive::SetUpStep step : {Drive::SetUpStep::kLooked, Drive::SetUpStep::kJudged}) {
    for (const std::string planted : {"basic/ragy", "basic/notes"}) {
      TempDir dir;
      const fs::path root = dir.Path() / "drive";
      WriteBytes(root / "basic" / ".ragy.lock", "");
      Drive drive(root, {"basic"});
      drive.SetSetUpHook([&](Drive::SetUpStep at) {
        if (at != step) return;
        WriteBytes(root / planted, "kept");
      });
      drive.CreateIfMissing(ScoreDriveSeed());
      EXPECT_EQ(ReadBytes(root / planted), "kept") << planted << " at step " << static_cast<int>(step);
    }
  }
}

// A table's lock or temporary file that a live writer holds is no leftover: a writer that takes
// only the table's lock (an older release) may be between its lock and its rename, its result
// on its way. The drive is left as it stands while it is held, and set up once it is let go.
TEST(DriveSetUp, AFolderWhoseTableIsBeingWrittenIsLeftAlone) {
  for (const std::string held : {"basic/.ragy.lock", "basic/.ragy.tmp-Ab12cd"}) {
    TempDir dir;
    const fs::path root = dir.Path() / "drive";
    WriteBytes(root / "basic" / ".ragy.lock", "");
    WriteBytes(root / "basic" / ".ragy.tmp-Ab12cd", "a result on its way");
    struct stat before {};
    ASSERT_EQ(::stat((root / "basic").c_str(), &before), 0);
    const int writer = ::open((root / held).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    Drive(root, {"basic"}).CreateIfMissing(ScoreDriveSeed());
    struct stat after {};
    ASSERT_EQ(::stat((root / "basic").c_str(), &after), 0) << held;
    EXPECT_EQ(after.st_ino, before.st_ino) << held << ": the folder was replaced under its writer";
    EXPECT_EQ(Names(root / "basic"), (std::vector<std::string>{".ragy.lock", ".ragy.tmp-Ab12cd"})) << held;
    ::close(writer);
    EXPECT_EQ(NextGamesFirstRow(root), kKept) << held;
  }
}

// The table is on the disk before its folder takes its name, and the name before the set-up is
// over: a crash at any moment leaves no drive, or the drive whole.
TEST(DriveSetUp, ASetUpFlushesTheTableBeforeThePlacingAndTheFolderAfterIt) {
  for (const bool folderExists : {false, true}) {
    TempDir dir;
    const fs::path root = dir.Path() / "drive";
    if (folderExists) fs::create_directory(root);
    std::vector<std::string> flushes;
    Drive drive(root, {"basic"});
    drive.SetSync([&](int fd) {
      struct stat st {};
      ::fstat(fd, &st);
      flushes.push_back(std::string(S_ISREG(st.st_mode) ? "file" : "folder") +
                        (fs::exists(root / "basic" / "ragy") ? ", placed" : ", aside"));
      return ::fsync(fd);
    });
    drive.CreateIfMissing(ScoreDriveSeed());
    EXPECT_EQ(flushes, (std::vector<std::string>{"file, aside", "folder, aside", "folder, placed"}))
        << folderExists;
  }
}

// Every step a set-up stops at, whether it builds a missing drive or fills an empty folder: the
// set-up's own and those of the rewrite that writes the table.
TEST(DriveSetUp, AKillAtEachStepLeavesADriveOnWhichTheNextGameKeepsItsResult) {
  for (const bool folderExists : {false, true}) {
    for (int killAt = 0;; ++killAt) {
      TempDir dir;
      const fs::path root = dir.Path() / "drive";
      if (folderExists) fs::create_directory(root);
      int steps = 0;
      const std::string result = InChild([&] {
        Drive drive(root, {"basic"});
        const auto step = [&] {
          if (steps++ == killAt) ::raise(SIGKILL);
        };
        drive.SetRewriteHook([&](RewriteStep) { step(); });
        drive.SetSetUpHook([&](Drive::SetUpStep) { step(); });
        drive.CreateIfMissing(ScoreDriveSeed());
        return std::string("set up");
      });
      const std::string where =
          (folderExists ? "an empty folder, killed at step " : "a new drive, killed at step ") +
          std::to_string(killAt);
      EXPECT_EQ(NextGamesFirstRow(root), kKept) << where;
      EXPECT_EQ(Names(root), std::vector<std::string>{"basic"}) << where;
      if (result == "set up") {
        EXPECT_GE(killAt, folderExists ? 9 : 6) << "a set-up without every one of its steps";
        break;
      }
      ASSERT_EQ(result, "killed by signal 9") << where;
    }
  }
}

// A full disk at each step of the set-up: a small file system of the child's own whose inodes
// run out after 0, 1, 2, ... more, or whose space runs out. The set-up fails with "Disk full",
// and once the space is back the next game keeps its result.
TEST(DriveSetUp, AFullDiskAtEachStepFailsAndTheNextGameKeepsItsResult) {
  TempDir dir;
  const fs::path mountPoint = dir.Path() / "small";
  fs::create_directory(mountPoint);
  const std::string result = InChild([&]() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0) return "unavailable: unshare";
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "unavailable: private";
    std::string seen;
    for (const bool folderExists : {false, true}) {
      for (int freeInodes = 0; freeInodes <= 8; ++freeInodes) {
        for (const bool spaceToo : {false, true}) {
          if (spaceToo && freeInodes < 8) continue;  // the last round: inodes enough, no space
          if (::mount("ragy-test", mountPoint.c_str(), "tmpfs", 0, "size=64k,nr_inodes=40") != 0)
            return "unavailable: tmpfs";
          const fs::path root = mountPoint / "data" / "drive";
          fs::create_directories(folderExists ? root : root.parent_path());
          std::vector<fs::path> fillers;
          for (int n = 0;; ++n) {
            const fs::path f = mountPoint / ("f" + std::to_string(n));
            std::FILE* file = std::fopen(f.c_str(), "wb");
            if (!file) break;
            std::fclose(file);
            fillers.push_back(f);
          }
          for (int n = 0; n < freeInodes && !fillers.empty(); ++n) {
            fs::remove(fillers.back());
            fillers.pop_back();
          }
          if (spaceToo) {
            std::FILE* file = std::fopen((mountPoint / "space").c_str(), "wb");
            const std::string block(1024, 'f');
            while (file && std::fwrite(block.data(), 1, block.size(), file) == block.size() &&
                   std::fflush(file) == 0) {
            }
            if (file) std::fclose(file);
          }
          std::string outcome;
          try {
            Drive(root, {"basic"}).CreateIfMissing(ScoreDriveSeed());
            outcome = "set up";
          } catch (const PlatformError& e) {
            outcome = e.text;
          }
          for (const fs::path& f : fillers) fs::remove(f);
          fs::remove(mountPoint / "space");
          // A set-up that failed leaves nothing behind: no folder beside the drive, nothing in it.
          std::string left;
          for (const std::string& n : Names(root.parent_path())) left += " " + n;
          if (fs::exists(root)) {
            for (const std::string& n : Names(root)) left += " drive/" + n;
          }
          if (outcome == "set up" ? left != " drive drive/basic" : left != (folderExists ? " drive" : ""))
            outcome += ", left" + left;
          const std::string next = NextGamesFirstRow(root);
          seen += outcome + (next == kKept ? ", kept; " : ", next game: " + next + "; ");
          ::umount(mountPoint.c_str());
        }
      }
    }
    return seen;
  });
  if (result.rfind("unavailable", 0) == 0) GTEST_SKIP() << "no small file system here (" << result << ")";
  // A missing drive needs four inodes (the folder aside, the seed's folder, the lock, the
  // temporary file), an empty folder three.
  std::string want;
  for (int freeInodes = 0; freeInodes <= 8; ++freeInodes)
    want += freeInodes < 4 ? "Disk full, kept; " : "set up, kept; ";
  want += "Disk full, kept; ";
  for (int freeInodes = 0; freeInodes <= 8; ++freeInodes)
    want += freeInodes < 3 ? "Disk full, kept; " : "set up, kept; ";
  want += "Disk full, kept; ";
  EXPECT_EQ(result, want);
}

}  // namespace
}  // namespace ragy::test
