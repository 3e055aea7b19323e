#include "platform/host/drive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>

#include "fixtures.h"
#include "platform/host/control.h"
#include "scores/first_table.h"
#include "scores/score_format.h"
#include "support/child_process.h"
#include "support/drive_probe.h"
#include "support/scripted.h"

namespace ragy::test {
namespace {

namespace fs = std::filesystem;

// Puts a backslash before each name: {"other", "deep"} gives \other\deep. An empty list would give
// an empty string, so the root is spelled out as a single backslash.
std::string Joined(const std::vector<std::string>& folders) {
  std::string s;
  for (const auto& f : folders) s += "\\" + f;
  return s.empty() ? "\\" : s;
}

// What the checks at start say: the message of one that fails, std::nullopt when it passes.
std::optional<std::string> RootProblem(const Drive& drive) {
  std::string error;
  if (drive.RootUsable(error)) return std::nullopt;
  return error;
}
std::optional<std::string> StartDirProblem(const Drive& drive) {
  std::string error;
  // The check gets the seed as well as the folder: a start folder that the seed will make on a
  // missing drive is no problem, as the case "new" further down expects.
  if (drive.StartDirUsable(ScoreDriveSeed(), error)) return std::nullopt;
  return error;
}
std::optional<std::string> ResultProblem(const Drive& drive) {
  std::string error;
  if (drive.ResultCanBeKept(ScoreDriveSeed(), error)) return std::nullopt;
  return error;
}

// Lists the temporary files of rewrites in a folder. The order is whatever the directory gives, so
// callers compare with no name or a single one.
std::vector<std::string> Leftovers(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    // rfind from position 0 can match only at the start, which makes this a prefix test;
    // .ragy.lock, which a rewrite may leave in the folder, does not count.
    if (n.rfind(".ragy.tmp-", 0) == 0) names.push_back(n);
  }
  return names;
}

// A drive with \basic\ragy, \other\deep, a file \file, and a folder "outside" beside the drive.
class DriveTest : public ::testing::Test {
 protected:
  // Neither "basic" nor "outside" is made here by name, so WriteBytes has to create parent
  // folders. The distinct contents tell later which file was reached: "secret" must never be read
  // or changed through the drive.
  void SetUp() override {
    fs::create_directories(root / "other" / "deep");
    WriteBytes(root / "basic" / "ragy", "old");
    WriteBytes(root / "file", "x");
    WriteBytes(outside / "ragy", "secret");
  }
  // Gives the current directory after the change, or the error text. Each call builds its own
  // Drive, so one case cannot move the starting point of the next.
  std::string Cd(std::vector<std::string> start, const std::string& path) {
    Drive d(root, std::move(start));
    const std::string result = Outcome([&] { d.ChangeDirectory(path); });
    return result == "ok" ? Joined(DriveProbe::Current(d)) : result;
  }

  // The order of these members matters: root and outside are derived from dir, and drive from
  // root. The Drive is built before SetUp has put anything on the disk, and dir is destroyed last.
  TempDir dir;
  fs::path root = dir.Path() / "drive";
  fs::path outside = dir.Path() / "outside";
  Drive drive{root, {"basic"}};
};

TEST_F(DriveTest, DirectoryChangesStayOnTheDrive) {
  struct Case {
    std::vector<std::string> start;
    const char* path;
    const char* result;
  };
  // ".." at the root is an error and does not stay there, and a climb above the root fails even
  // when the rest leads back in: \basic\..\..\drive\basic names a real folder on the host. Both
  // slashes separate names, letter case counts, and a file is no directory.
  const Case cases[] = {
      {{"basic"}, "..", "\\"},
      {{}, "..", "error Path not found"},
      {{}, "\\basic", "\\basic"},
      {{"other", "deep"}, "..", "\\other"},
      {{"basic"}, "/other\\deep", "\\other\\deep"},
      {{}, "other", "\\other"},
      {{"basic"}, "\\other\\..\\basic", "\\basic"},
      {{"basic"}, "\\missing", "error Path not found"},
      {{"basic"}, "\\BASIC", "error Path not found"},
      {{"basic"}, "\\file", "error Path not found"},
      {{"basic"}, "\\basic\\ragy", "error Path not found"},
      {{"basic"}, "\\..\\basic", "error Path not found"},
      {{"basic"}, "\\basic\\..\\..\\drive\\basic", "error Path not found"},
      {{"basic"}, "..\\..", "error Path not found"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cd(c.start, c.path), c.result) << Joined(c.start) << " cd " << c.path;
}

TEST_F(DriveTest, LinksThatLeaveTheDriveAreRefused) {
  fs::create_directory_symlink(outside, root / "out");
  fs::create_directory_symlink("../outside", root / "up");
  // This link stands one folder down, so it needs two steps up: the first reaches the root, the
  // second leaves the drive. Together with the absolute link and the one in the root, it covers
  // targets that leave from different depths.
  fs::create_directory_symlink("../../outside", root / "other" / "up2");
  EXPECT_EQ(Cd({}, "\\out"), "error Path not found");
  EXPECT_EQ(Cd({}, "\\up"), "error Path not found");
  EXPECT_EQ(Cd({}, "\\other\\up2"), "error Path not found");

  fs::remove(root / "basic" / "ragy");
  // Here the last name itself is the link, so the refusal has to come from opening the file and
  // not from walking the folders.
  fs::create_symlink(outside / "ragy", root / "basic" / "ragy");
  EXPECT_EQ(Outcome([&] { drive.ReadFile("ragy"); }), "error Path/File access error");
  EXPECT_EQ(Outcome([&] { drive.ReplaceFile("ragy", "new"); }), "error Path/File access error");
  // The target must keep its bytes and the link must still be a link: a rename onto the name
  // "ragy" would leave the outside file alone but destroy the link.
  EXPECT_EQ(ReadBytes(outside / "ragy"), "secret");
  EXPECT_TRUE(fs::is_symlink(root / "basic" / "ragy"));
}

TEST_F(DriveTest, LinksInsideTheDriveAreFollowed) {
  fs::create_directory_symlink("basic", root / "alias");
  // canonical resolves links in the temporary folder's own path, so the absolute target names the
  // real place of the drive.
  fs::create_directory_symlink(fs::canonical(root) / "other", root / "absolute");
  // The current directory keeps the name that was typed, \alias, and is not turned into the \basic
  // that the link leads to.
  EXPECT_EQ(Cd({}, "\\alias"), "\\alias");
  EXPECT_EQ(Cd({}, "\\absolute\\deep"), "\\absolute\\deep");
  Drive viaAlias(root, {"alias"});
  EXPECT_EQ(viaAlias.ReadFile("ragy"), "old");

  // A rewrite through a linked "ragy" replaces the file the link points at, and keeps the link.
  WriteBytes(root / "other" / "ragy", "linked");
  fs::remove(root / "basic" / "ragy");
  fs::create_symlink("../other/ragy", root / "basic" / "ragy");
  EXPECT_EQ(drive.ReadFile("ragy"), "linked");
  drive.ReplaceFile("ragy", "new");
  EXPECT_TRUE(fs::is_symlink(root / "basic" / "ragy"));
  EXPECT_EQ(ReadBytes(root / "other" / "ragy"), "new");
}

// An absolute link goes on from the drive's root, wherever on the drive it stands.
TEST_F(DriveTest, AnAbsoluteLinkDeepInTheDriveIsFollowedFromTheRoot) {
  fs::create_directory_symlink(fs::canonical(root) / "basic", root / "other" / "deep" / "scores");
  Drive deep(root, {"other", "deep", "scores"});
  EXPECT_EQ(deep.ReadFile("ragy"), "old");
  // A decoy beside the link "table". If the absolute target were followed from the link's own
  // folder by its last name, the reading would give "deep" instead of "old", and the rewrite would
  // hit this file.
  WriteBytes(root / "other" / "deep" / "ragy", "deep");
  fs::create_symlink(fs::canonical(root) / "basic" / "ragy", root / "other" / "deep" / "table");
  Drive inDeep(root, {"other", "deep"});
  EXPECT_EQ(inDeep.ReadFile("table"), "old");
  inDeep.ReplaceFile("table", "new");
  EXPECT_EQ(ReadBytes(root / "basic" / "ragy"), "new");
  EXPECT_EQ(ReadBytes(root / "other" / "deep" / "ragy"), "deep");
}

// Links whose targets end above the root, or in a folder where a file should be: the names
// that they would reach if the climb were cut short at the root, or the folder taken for the
// file, are there, so only a refusal reads no file.
TEST_F(DriveTest, ALinkThatClimbsAboveTheRootOrEndsInAFolderReachesNoFile) {
  WriteBytes(root / "outside" / "ragy", "inside, by the same name");
  fs::create_symlink("../../outside/ragy", root / "basic" / "up");
  fs::create_symlink(".", root / "basic" / "here");
  fs::create_symlink("..", root / "basic" / "parent");
  fs::create_symlink("loop", root / "basic" / "loop");
  const std::vector<std::string> before = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root / "basic"))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }();
  struct Case {
    const char* name;
    const char* error;
  };
  for (const Case& c :
       {Case{"up", "error Path/File access error"}, Case{"here", "error Path not found"},
        Case{"parent", "error Path not found"}, Case{"loop", "error Path/File access error"}}) {
    EXPECT_EQ(Outcome([&] { drive.ReadFile(c.name); }), c.error) << c.name;
    EXPECT_EQ(Outcome([&] { drive.ReplaceFile(c.name, "new"); }), c.error) << c.name;
  }
  std::vector<std::string> after;
  for (const auto& e : fs::directory_iterator(root / "basic")) after.push_back(e.path().filename().string());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
  EXPECT_EQ(ReadBytes(root / "outside" / "ragy"), "inside, by the same name");
  EXPECT_EQ(ReadBytes(root / "basic" / "ragy"), "old");
}

TEST_F(DriveTest, FilesThatAreMissingOrNoPlainFilesHaveTheirErrorTexts) {
  // The folder exists and the file does not, which gives "File not found". A missing folder gives
  // "Path not found" at the end of this test, so the two must not be merged.
  Drive inOther(root, {"other"});
  EXPECT_EQ(Outcome([&] { inOther.ReadFile("ragy"); }), "error File not found");
  fs::create_directory(root / "other" / "deep" / "ragy");
  Drive inDeep(root, {"other", "deep"});
  EXPECT_EQ(Outcome([&] { inDeep.ReadFile("ragy"); }), "error Path/File access error");
  EXPECT_EQ(Outcome([&] { inDeep.ReplaceFile("ragy", "x"); }), "error Path/File access error");
  // A pipe in the file's place neither blocks the reading nor is written to.
  fs::remove(root / "basic" / "ragy");
  // A plain blocking open for reading waits until a pipe has a writer. None ever comes here, so
  // such an open would hang the test and not just fail it.
  ASSERT_EQ(::mkfifo((root / "basic" / "ragy").c_str(), 0644), 0);
  EXPECT_EQ(Outcome([&] { drive.ReadFile("ragy"); }), "error Path/File access error");
  EXPECT_EQ(Outcome([&] { drive.ReplaceFile("ragy", "x"); }), "error Path/File access error");
  // The current directory gone since it was entered.
  Drive gone(root, {"vanished"});
  // "vanished" was never made. Building a Drive does not check its start folder, so the error
  // comes with the first use of a file.
  EXPECT_EQ(Outcome([&] { gone.ReadFile("ragy"); }), "error Path not found");
  EXPECT_EQ(Outcome([&] { gone.ReplaceFile("ragy", "x"); }), "error Path not found");
}

TEST_F(DriveTest, PermissionsAreHonouredWithTheirErrorTexts) {
  // Runs a step in a child process on a Drive of its own and gives "ok" or the error text, in the
  // same form as Outcome.
  const auto as = [&](const std::function<void(Drive&)>& step) {
    return InChild(
        [&] {
          Drive d(root, {"basic"});
          step(d);
          return std::string("ok");
        },
        true);
  };
  // Read and write without the search bit: the names in such a folder could be listed, but it can
  // be neither entered nor passed through on the way to a file.
  fs::permissions(root / "basic", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(as([](Drive& d) { d.ChangeDirectory("\\basic"); }), "error Path/File access error");
  EXPECT_EQ(as([](Drive& d) { d.ReadFile("ragy"); }), "error Path/File access error");

  // A folder on the way that may not be searched.
  fs::permissions(root / "other", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(as([](Drive& d) { d.ChangeDirectory("\\other\\deep"); }), "error Path/File access error");
  fs::permissions(root / "other", fs::perms::all);

  // The folder is opened to all again, so that from here on the file's own mode is the one thing
  // that can refuse the child.
  fs::permissions(root / "basic", fs::perms::all);
  fs::permissions(root / "basic" / "ragy", fs::perms::none);
  EXPECT_EQ(as([](Drive& d) { d.ChangeDirectory("\\basic"); }), "ok");
  EXPECT_EQ(as([](Drive& d) { d.ReadFile("ragy"); }), "error Path/File access error");

  // A file that may not be written is not replaced behind its back.
  fs::permissions(root / "basic" / "ragy",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // A rename asks for write permission on the folder, which the child has, and not on the file.
  // Without a check of the file itself the rewrite would succeed here, so the refusal, the old
  // bytes and the absence of leftovers are all tested.
  EXPECT_EQ(as([](Drive& d) { d.ReplaceFile("ragy", "new"); }), "error Path/File access error");
  EXPECT_EQ(ReadBytes(root / "basic" / "ragy"), "old");
  EXPECT_TRUE(Leftovers(root / "basic").empty());
}

TEST_F(DriveTest, ARewriteKeepsTheFilesPermissions) {
  // Mode 0640 differs from the 0644 that a newly created file gets below. A rename brings in a new
  // file with a mode of its own, so the old mode survives only if the rewrite carries it over.
  fs::permissions(root / "basic" / "ragy",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  drive.ReplaceFile("ragy", "new");
  EXPECT_EQ(ReadBytes(root / "basic" / "ragy"), "new");
  EXPECT_EQ(fs::status(root / "basic" / "ragy").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // The mask belongs to the whole process. It is fixed at 022 so that the expected 0644 does not
  // depend on who runs the tests, and put back before the checks.
  const mode_t mask = ::umask(022);
  Drive inOther(root, {"other"});
  inOther.ReplaceFile("ragy", "created");
  ::umask(mask);
  EXPECT_EQ(ReadBytes(root / "other" / "ragy"), "created");
  EXPECT_EQ(fs::status(root / "other" / "ragy").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(DriveTest, TemporaryFilesOfKilledRewritesAreRemovedButNotOnesInUse) {
  // Two leftovers with the same form of name. What decides their fate is the lock: one is free,
  // the other is held below.
  WriteBytes(root / "basic" / ".ragy.tmp-Ab12cd", "left by a killed run");
  WriteBytes(root / "basic" / ".ragy.tmp-InUse1", "another run writing now");
  // flock belongs to the open file, not to the process, so this descriptor conflicts with one that
  // the Drive opens itself, and the test can play the other run without a fork. Opening for
  // reading is enough to lock.
  const int busy = ::open((root / "basic" / ".ragy.tmp-InUse1").c_str(), O_RDONLY);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);
  drive.ReplaceFile("ragy", "new");
  ::close(busy);
  EXPECT_EQ(Leftovers(root / "basic"), std::vector<std::string>{".ragy.tmp-InUse1"});
  EXPECT_EQ(ReadBytes(root / "basic" / "ragy"), "new");
  // Closing the descriptor released the lock, so the file that the first rewrite spared is now a
  // leftover like the other and goes.
  drive.ReplaceFile("ragy", "newer");
  EXPECT_TRUE(Leftovers(root / "basic").empty());
}

// The new table is on the disk before it takes the old one's name, and the name is on the disk
// before the rewrite is over.
TEST_F(DriveTest, ARewriteFlushesTheNewFileBeforeTheRenameAndTheFolderAfterIt) {
  std::vector<std::string> flushes;
  ino_t flushedFile = 0;
  drive.SetSync([&](int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    if (S_ISREG(st.st_mode)) flushedFile = st.st_ino;
    flushes.push_back(std::string(S_ISREG(st.st_mode)   ? "file of " + std::to_string(st.st_size) + " bytes"
                                  : S_ISDIR(st.st_mode) ? "folder"
                                                        : "other") +
                      ", ragy " + ReadBytes(root / "basic" / "ragy"));
    return ::fsync(fd);
  });
  drive.ReplaceFile("ragy", "newer");
  EXPECT_EQ(flushes, (std::vector<std::string>{"file of 5 bytes, ragy old", "folder, ragy newer"}));
  EXPECT_EQ(fs::status(root / "basic" / "ragy").type(), fs::file_type::regular);
  struct stat now {};
  ASSERT_EQ(::stat((root / "basic" / "ragy").c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, flushedFile) << "the file flushed is the one renamed into place";
}

// A rewrite whose content says "leave it" touches nothing: not the file, not the folder.
TEST_F(DriveTest, ARewriteThatKeepsTheFileAsItIsWritesNothing) {
  struct stat before {};
  ASSERT_EQ(::stat((root / "basic" / "ragy").c_str(), &before), 0);
  std::string seen;
  // Returning std::nullopt is how the callback asks for no change; a string, even an empty one,
  // would be new content.
  drive.RewriteFile("ragy", [&](ByteSource* current) -> std::optional<std::string> {
    char buf[16];
    seen.assign(buf, current->Read(buf, sizeof buf));
    return std::nullopt;
  });
  EXPECT_EQ(seen, "old");
  struct stat after {};
  ASSERT_EQ(::stat((root / "basic" / "ragy").c_str(), &after), 0);
  // The bytes alone cannot show that nothing happened: a rewrite with the same content would pass
  // that check but leave a new inode.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadBytes(root / "basic" / "ragy"), "old");
  EXPECT_TRUE(Leftovers(root / "basic").empty());
}

// A rewrite held after it has read the file keeps every other rewrite of it waiting: one that
// went on would write a table without the held one's result, or have its own overwritten.
TEST_F(DriveTest, ARewriteKeepsOthersWaitingFromItsReadingToItsRename) {
  for (const RewriteStep heldAt : {RewriteStep::kLocked, RewriteStep::kRead, RewriteStep::kSynced}) {
    int held[2], go[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
      Drive d(root, {"basic"});
      d.SetRewriteHook([&](RewriteStep step) {
        char ch = 0;
        if (step == heldAt && (::write(held[1], "h", 1) != 1 || ::read(go[0], &ch, 1) != 1)) ::_exit(3);
      });
      try {
        d.RewriteFile("ragy", [](ByteSource* current) -> std::optional<std::string> {
          char buf[64];
          return std::string(buf, current->Read(buf, sizeof buf)) + "+first";
        });
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    char ch = 0;
    ASSERT_EQ(::read(held[0], &ch, 1), 1);
    const pid_t second = ::fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
      try {
        Drive(root, {"basic"}).RewriteFile("ragy", [](ByteSource* current) -> std::optional<std::string> {
          char buf[64];
          return std::string(buf, current->Read(buf, sizeof buf)) + "+second";
        });
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    bool exited = false;
    int status = 0;
    while (!exited && !WaitsForALock(second)) {
      exited = ::waitpid(second, &status, WNOHANG) == second;
      if (!exited) ::usleep(1000);
    }
    EXPECT_FALSE(exited) << "the second rewrite went on while the first held step "
                         << static_cast<int>(heldAt);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int firstStatus = 0;
    ::waitpid(first, &firstStatus, 0);
    if (!exited) ::waitpid(second, &status, 0);
    for (int fd : {held[0], held[1], go[0], go[1]}) ::close(fd);
    EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadBytes(root / "basic" / "ragy"), "old+first+second");
    WriteBytes(root / "basic" / "ragy", "old");
  }
}

// A live rewrite holds the lock from before it creates its temporary file to after the rename:
// another rewrite waits for the lock before it clears leftovers, so it never takes the live one.
TEST_F(DriveTest, ARewriteLeavesTheTemporaryFileOfALiveOneAlone) {
  // The test plays the live rewrite by hand: it takes the lock file that rewrites use and plants a
  // temporary file, but leaves that file unlocked. The lock on .ragy.lock is then all that
  // protects it.
  const int lock = ::open((root / "basic" / ".ragy.lock").c_str(), O_RDONLY | O_CREAT, 0644);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  WriteBytes(root / "basic" / ".ragy.tmp-Live01", "the live rewrite's new table");  // not locked yet
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(lock);  // the lock is the parent's, not shared with the child
    try {
      Drive(root, {"basic"}).ReplaceFile("ragy", "after");
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  bool exited = false;
  int status = 0;
  while (!exited && !WaitsForALock(pid)) {
    exited = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!exited) ::usleep(1000);
  }
  EXPECT_FALSE(exited) << "the second rewrite did not wait for the lock";
  // The rename happens while the lock is still held, as in a real rewrite. It fails if the waiting
  // process has already cleared the temporary file away.
  EXPECT_EQ(::renameat(AT_FDCWD, (root / "basic" / ".ragy.tmp-Live01").c_str(), AT_FDCWD,
                       (root / "basic" / "ragy").c_str()),
            0)
      << "the live rewrite's file was taken from under it";
  ::close(lock);
  if (!exited) ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The child gets the lock after the rename, so its content is the last one written.
  EXPECT_EQ(ReadBytes(root / "basic" / "ragy"), "after");
}

TEST(DriveCreation, AMissingDriveIsMadeWithAFirstTableThatReadsAsTheGameWritesIt) {
  TempDir dir;
  // Two levels are missing here, "data" and "ragyinta", so the parent folders have to be made too.
  Drive drive(dir.Path() / "data" / "ragyinta", {"basic"});
  drive.CreateIfMissing(ScoreDriveSeed());
  const std::string bytes = ReadBytes(dir.Path() / "data" / "ragyinta" / "basic" / "ragy");
  EXPECT_EQ(bytes, FormatScoreFile(FirstTable()));
  const auto rows = ParseScoreFile(bytes);
  ASSERT_TRUE(rows);
  // Parsing and formatting again must give the same bytes, so the first table has exactly the form
  // in which a later rewrite writes it.
  EXPECT_EQ(FormatScoreFile(*rows), bytes);
  for (int r = 1; r <= 9; ++r) {
    EXPECT_FALSE((*rows)[r].name.empty());
    EXPECT_LE((*rows)[r].name.size(), 12u) << "the count at column 25 covers no letter";
    // Row 1 has no row before it. From row 2 on each count must be strictly greater, so there are
    // no ties and row 9 holds the largest.
    if (r > 1) {
      EXPECT_GT((*rows)[r].count, (*rows)[r - 1].count);
    }
  }
  EXPECT_GE((*rows)[9].count, 1000) << "a first game can enter the table";
  // Nothing is left beside the new drive.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.Path() / "data"))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"ragyinta"});
}

TEST(DriveCreation, ADriveThatHoldsSomethingIsUsedAsItStands) {
  TempDir dir;
  // A single unrelated file is enough to make the folder count as in use. CreateIfMissing then
  // adds nothing, not even the start folder.
  WriteBytes(dir.Path() / "drive" / "notes", "x");
  Drive drive(dir.Path() / "drive", {"basic"});
  drive.CreateIfMissing(ScoreDriveSeed());
  EXPECT_FALSE(fs::exists(dir.Path() / "drive" / "basic"));
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DriveCreation, ANewDriveMayBeWrittenWithTrailingSlashesDotsAndDotDots) {
  // All of these name the folder "nd". In "nd/../nd/" the first step goes through a folder that
  // does not exist yet, so the spelling has to be reduced as text before the host is asked about
  // it.
  for (const char* spelling : {"nd/", "nd/.", "nd//.//", "./nd/", "nd/../nd/"}) {
    TempDir dir;
    Drive drive(dir.Path() / spelling, {"basic"});
    EXPECT_EQ(drive.RootPath(), dir.Path() / "nd") << spelling;
    drive.CreateIfMissing(ScoreDriveSeed());
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"nd"}) << spelling;
    EXPECT_EQ(Names(dir.Path() / "nd"), std::vector<std::string>{"basic"}) << spelling;
    // A second Drive with the same spelling now meets an existing folder, and must find the table
    // that the first one made.
    Drive again(dir.Path() / spelling, {"basic"});
    EXPECT_EQ(ParseScoreFile(again.ReadFile("ragy")), FirstTable()) << spelling;
  }
}

TEST(DriveCreation, AnEmptyDriveFolderIsSetUpLikeANewDrive) {
  TempDir dir;
  fs::create_directory(dir.Path() / "drive");
  Drive drive(dir.Path() / "drive/.", {"basic"});
  // Before the drive is set up the start folder is missing, and the check says so; the same check
  // passes after CreateIfMissing.
  EXPECT_EQ(ResultProblem(drive), "\\basic: Path not found");
  drive.CreateIfMissing(ScoreDriveSeed());
  EXPECT_EQ(ReadBytes(dir.Path() / "drive" / "basic" / "ragy"), FormatScoreFile(FirstTable()));
  EXPECT_EQ(ResultProblem(drive), std::nullopt);
}

TEST(DriveCreation, ADriveThatCannotBeMadeFailsAndLeavesNothingBehind) {
  TempDir dir;
  // Nobody may write here: not the owner, nor the user nobody that a child run as root becomes.
  fs::create_directory(dir.Path() / "shut");
  fs::permissions(dir.Path() / "shut",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  for (const char* spelling : {"shut/nd", "shut/nd/", "shut/nd/."}) {
    const std::string result = InChild(
        [&] {
          Drive(dir.Path() / spelling, {"basic"}).CreateIfMissing(ScoreDriveSeed());
          return std::string("ok");
        },
        true);
    EXPECT_EQ(result, "error Path/File access error") << spelling;
    EXPECT_TRUE(fs::is_empty(dir.Path() / "shut")) << spelling;
  }
}

TEST(DriveCreation, WhatStandsInTheWayOfTheDriveOrTheStartIsToldAtStart) {
  TempDir dir;
  WriteBytes(dir.Path() / "file", "x");
  WriteBytes(dir.Path() / "drive" / "basic" / "ragy", FormatScoreFile(FirstTable()));
  WriteBytes(dir.Path() / "drive" / "notes", "x");
  fs::create_directory(dir.Path() / "drive" / "shut");
  fs::permissions(dir.Path() / "drive" / "shut", fs::perms::owner_read | fs::perms::owner_write);
  struct Case {
    const char* root;
    std::vector<std::string> start;
    std::optional<std::string> rootProblem, startProblem;
  };
  // The two checks do not repeat each other: with a file as the root, the root check complains and
  // the start check stays silent. An empty start list means the root itself.
  const Case cases[] = {
      {"drive", {"basic"}, std::nullopt, std::nullopt},
      {"new", {"basic"}, std::nullopt, std::nullopt},  // made at start
      {"drive/", {}, std::nullopt, std::nullopt},
      {"file", {"basic"}, "not a folder", std::nullopt},
      {"file/drive", {"basic"}, "a file stands in its path", std::nullopt},
      {"drive", {"missing"}, std::nullopt, "\\missing: Path not found"},
      {"drive", {"notes"}, std::nullopt, "\\notes: Path not found"},
      {"drive", {"shut"}, std::nullopt, "\\shut: Path/File access error"},
  };
  for (const Case& c : cases) {
    const std::string result = InChild(
        [&] {
          Drive drive(dir.Path() / c.root, c.start);
          const auto root = RootProblem(drive);
          // The first mismatch is returned with the text actually found, so the failure in the
          // parent shows which check differed and how.
          if (root != c.rootProblem) return "root: " + root.value_or("none");
          const auto start = StartDirProblem(drive);
          if (start != c.startProblem) return "start: " + start.value_or("none");
          return std::string("as expected");
        },
        true);
    EXPECT_EQ(result, "as expected") << c.root << " " << Joined(c.start);
  }
}

// A table that the game will fail to read or rewrite at the end is told at start, in the words
// of the error that the end of the game will give.
TEST(DriveCreation, ATableTheGameCannotReadOrRewriteIsToldAtStart) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& basic)> plant;
    std::optional<std::string> why;
  };
  const std::string sound = FormatScoreFile(FirstTable());
  const Case cases[] = {
      {"a sound table", [](const fs::path&) {}, std::nullopt},
      {"a sound table and its lock", [](const fs::path& b) { WriteBytes(b / ".ragy.lock", ""); },
       std::nullopt},
      {"0 bytes", [](const fs::path& b) { WriteBytes(b / "ragy", ""); },
       "\\basic\\ragy: Input past end of file"},
      {"eight records", [](const fs::path& b) { WriteBytes(b / "ragy", Fixture("eof_before_ninth.ragy")); },
       "\\basic\\ragy: Input past end of file"},
      {"a lock that is a pipe", [](const fs::path& b) { ::mkfifo((b / ".ragy.lock").c_str(), 0644); },
       "\\basic\\ragy: Path/File access error"},
      {"a lock that is a folder", [](const fs::path& b) { fs::create_directory(b / ".ragy.lock"); },
       "\\basic\\ragy: Path/File access error"},
      {"a lock that is a dangling link",
       [](const fs::path& b) { fs::create_symlink("nowhere", b / ".ragy.lock"); },
       "\\basic\\ragy: Path/File access error"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path basic = dir.Path() / "drive" / "basic";
    WriteBytes(basic / "ragy", sound);
    c.plant(basic);
    Drive drive(dir.Path() / "drive", {"basic"});
    EXPECT_EQ(ResultProblem(drive), c.why) << c.what;
    // What the end of the game meets.
    const std::string end = Outcome([&] {
      const std::string bytes = drive.ReadFile("ragy");
      if (!ParseScoreFile(bytes)) throw PlatformError{"Input past end of file"};
      drive.ReplaceFile("ragy", bytes);
    });
    EXPECT_EQ(end, c.why ? "error " + c.why->substr(c.why->find(": ") + 2) : "ok") << c.what;
  }
}

TEST(DriveCreation, AFolderCannotBeADriveWhenItMayNotBeEntered) {
  TempDir dir;
  fs::create_directory(dir.Path() / "shut");
  fs::permissions(dir.Path() / "shut", fs::perms::owner_read | fs::perms::owner_write);
  const std::string result =
      InChild([&] { return RootProblem(Drive(dir.Path() / "shut", {"basic"})).value_or("none"); }, true);
  EXPECT_EQ(result.rfind("cannot be entered", 0), 0u) << result;
}

TEST(DriveCreation, AFolderWithOtherThingsKeepsItsFaultsForTheEndOfTheGame) {
  struct Case {
    const char* plant;  // a path below the drive, a folder when it ends in '/'
    const char* why;
  };
  // Each plant goes one step further: no start folder, a start folder without a table, and a
  // folder in the table's place. The error changes with each.
  const Case cases[] = {
      {"notes", "\\basic: Path not found"},
      {"basic/notes", "\\basic\\ragy: File not found"},
      {"basic/ragy/", "\\basic\\ragy: Path/File access error"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string plant = c.plant;
    if (plant.back() == '/') {
      fs::create_directories(dir.Path() / "drive" / plant);
    } else {
      WriteBytes(dir.Path() / "drive" / plant, "x");
    }
    Drive drive(dir.Path() / "drive", {"basic"});
    // The drive already holds something, so this call must not repair it; the check after it still
    // has to find the fault.
    drive.CreateIfMissing(ScoreDriveSeed());
    EXPECT_EQ(ResultProblem(drive), c.why) << c.plant;
    // False for a missing name as well as for a folder, so one check serves all three cases.
    EXPECT_FALSE(fs::is_regular_file(dir.Path() / "drive" / "basic" / "ragy")) << c.plant;
  }
}

// What the start check says of permissions, and what the end of the game then meets: both as
// a user other than the owner, so that the permissions apply.
TEST(DriveCreation, PermissionsThatStopTheRewriteAreToldAtStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "the files of another user can be made only by root";
  using fs::perms;
  struct Case {
    const char* what;
    perms folder, file;
    std::optional<std::string> why;
  };
  const perms readable = perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                         perms::others_exec;
  const Case cases[] = {
      {"all may write", perms::all, perms::all, std::nullopt},
      {"a folder that may not be written", readable, perms::all, "\\basic\\ragy: Path/File access error"},
      {"a table that may not be written", perms::all, perms::owner_all | perms::others_read,
       "\\basic\\ragy: Path/File access error"},
      {"a folder that may not be searched", perms::owner_all | perms::others_read | perms::others_write,
       perms::all, "\\basic: Path/File access error"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path basic = dir.Path() / "drive" / "basic";
    WriteBytes(basic / "ragy", FormatScoreFile(FirstTable()));
    fs::permissions(dir.Path(), perms::all);
    fs::permissions(dir.Path() / "drive", perms::all);
    fs::permissions(basic / "ragy", c.file);
    fs::permissions(basic, c.folder);
    const std::string result = InChild(
        [&] {
          Drive drive(dir.Path() / "drive", {"basic"});
          const std::string start = ResultProblem(drive).value_or("none");
          const std::string end = Outcome([&] { drive.ReplaceFile("ragy", drive.ReadFile("ragy")); });
          return start + "; " + end;
        },
        true);
    const std::string want =
        c.why ? *c.why + "; error " + c.why->substr(c.why->find(": ") + 2) : std::string("none; ok");
    EXPECT_EQ(result, want) << c.what;
  }
}

// A table in a sticky folder (one that all users share, as /tmp is) may be renamed over only
// by its owner or the folder's: another user's rewrite would fail at the end, so the start
// says so, though the file itself may be written.
TEST(DriveCreation, ATableOfAnotherUserInASharedFolderIsToldAtStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "a table of another user's can be made only by root";
  TempDir dir;
  const fs::path basic = dir.Path() / "drive" / "basic";
  WriteBytes(basic / "ragy", FormatScoreFile(FirstTable()));
  fs::permissions(dir.Path(), fs::perms::all);
  fs::permissions(dir.Path() / "drive", fs::perms::all);
  fs::permissions(basic, fs::perms::all | fs::perms::sticky_bit);
  fs::permissions(basic / "ragy", fs::perms::all);
  const std::string result = InChild(
      [&] {
        Drive drive(dir.Path() / "drive", {"basic"});
        const std::string start = ResultProblem(drive).value_or("none");
        const std::string end = Outcome([&] { drive.ReplaceFile("ragy", drive.ReadFile("ragy")); });
        return start + "; " + end;
      },
      true);
  EXPECT_EQ(result, "\\basic\\ragy: Path/File access error; error Path/File access error");
}

// A table that cannot be read is set aside, renamed beside itself and never removed, and the
// first table laid in its place, so that the game played on keeps its result.
TEST(DriveCreation, AnUnreadableTableIsSetAsideAndTheFirstTableLaidDown) {
  struct Case {
    const char* what;
    std::optional<std::string> table;  // std::nullopt: none
    std::vector<std::string> already;  // names beside it
    std::string aside;                 // the name it gets, "" when nothing is set aside
  };
  const std::string sound = FormatScoreFile(UsualTable());
  const Case cases[] = {
      {"an empty table", "", {}, "ragy.damaged"},
      {"eight records", Fixture("eof_before_ninth.ragy"), {}, "ragy.damaged"},
      {"one set aside before", "", {"ragy.damaged"}, "ragy.damaged-2"},
      {"two set aside before", "", {"ragy.damaged", "ragy.damaged-2"}, "ragy.damaged-3"},
      {"no table", std::nullopt, {}, ""},
      {"a table mended meanwhile", sound, {}, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path basic = dir.Path() / "drive" / "basic";
    fs::create_directories(basic);
    if (c.table) WriteBytes(basic / "ragy", *c.table);
    for (const std::string& n : c.already) WriteBytes(basic / n, "earlier");
    Drive drive(dir.Path() / "drive", {"basic"});
    fs::path aside;
    std::string error;
    ASSERT_TRUE(drive.SetAsideTable(ScoreDriveSeed(), aside, error)) << c.what << ": " << error;
    EXPECT_EQ(aside, c.aside.empty() ? fs::path() : basic / c.aside) << c.what;
    if (!c.aside.empty()) {
      EXPECT_EQ(ReadBytes(basic / c.aside), *c.table) << c.what;
    }
    for (const std::string& n : c.already) EXPECT_EQ(ReadBytes(basic / n), "earlier") << c.what;
    EXPECT_EQ(ReadBytes(basic / "ragy"), c.table == sound ? sound : FormatScoreFile(FirstTable())) << c.what;
    EXPECT_EQ(ResultProblem(drive), std::nullopt) << c.what;
  }
  // What is no table file is not set aside: the game's own error stays.
  TempDir dir;
  fs::create_directories(dir.Path() / "drive" / "basic" / "ragy");
  Drive drive(dir.Path() / "drive", {"basic"});
  fs::path aside;
  std::string error;
  EXPECT_FALSE(drive.SetAsideTable(ScoreDriveSeed(), aside, error));
  EXPECT_EQ(error, "\\basic\\ragy: Path/File access error");
  EXPECT_TRUE(fs::is_directory(dir.Path() / "drive" / "basic" / "ragy"));
  // A table that cannot be replaced (its lock is no file) keeps its one name.
  TempDir stuck;
  const fs::path basic = stuck.Path() / "drive" / "basic";
  WriteBytes(basic / "ragy", "damaged");
  fs::create_directories(basic / ".ragy.lock");
  Drive stuckDrive(stuck.Path() / "drive", {"basic"});
  EXPECT_FALSE(stuckDrive.SetAsideTable(ScoreDriveSeed(), aside, error));
  EXPECT_EQ(error, "\\basic\\ragy: Path/File access error");
  EXPECT_EQ(aside, fs::path());
  EXPECT_EQ(ReadBytes(basic / "ragy"), "damaged");
  EXPECT_FALSE(fs::exists(basic / "ragy.damaged")) << "a second name left behind";
}

// A run killed at any step of setting a table aside leaves a table in its place, the damaged one
// or the first, and the damaged one's bytes under one name or the other.
TEST(DriveCreation, AKillAtEachStepOfSettingATableAsideLeavesATable) {
  for (int killAt = 0;; ++killAt) {
    TempDir dir;
    const fs::path basic = dir.Path() / "drive" / "basic";
    WriteBytes(basic / "ragy", "damaged");
    const std::string result = InChild([&] {
      Drive drive(dir.Path() / "drive", {"basic"});
      int steps = 0;
      drive.SetRewriteHook([&](RewriteStep) {
        if (steps++ == killAt) ::raise(SIGKILL);
      });
      fs::path aside;
      std::string error;
      return drive.SetAsideTable(ScoreDriveSeed(), aside, error) ? std::string("set aside") : error;
    });
    const std::string where = "killed at step " + std::to_string(killAt);
    ASSERT_TRUE(fs::exists(basic / "ragy")) << where << ": no table";
    const std::string table = ReadBytes(basic / "ragy");
    EXPECT_TRUE(table == "damaged" || table == FormatScoreFile(FirstTable())) << where;
    EXPECT_TRUE(table == "damaged" || ReadBytes(basic / "ragy.damaged") == "damaged") << where;
    if (result == "set aside") break;
    ASSERT_EQ(result, "killed by signal 9") << where;
  }
}

// A fresh file system's mount point holds its lost+found: as a drive folder it is empty.
TEST(DriveCreation, AFolderHoldingOnlyLostAndFoundIsSetUpAndKeepsIt) {
  TempDir dir;
  const fs::path root = dir.Path() / "drive";
  WriteBytes(root / "lost+found" / "#1234", "found");
  Drive(root, {"basic"}).CreateIfMissing(ScoreDriveSeed());
  EXPECT_EQ(ReadBytes(root / "basic" / "ragy"), FormatScoreFile(FirstTable()));
  EXPECT_EQ(ReadBytes(root / "lost+found" / "#1234"), "found");
}

// Folders that killed set-ups left aside, in the drive folder and beside it, are removed at the
// next start; one that a live set-up holds, or that holds anything a set-up does not make, stays.
TEST(DriveCreation, FoldersOfKilledSetUpsAreRemovedButNotLiveOnesOrOthers) {
  TempDir dir;
  const fs::path root = dir.Path() / "drive";
  WriteBytes(root / "basic" / "ragy", FormatScoreFile(UsualTable()));
  WriteBytes(root / ".basic.new-dead01" / "ragy", "x");
  WriteBytes(root / ".basic.new-dead01" / ".ragy.lock", "");
  fs::create_directories(root / ".basic.new-dead02");
  WriteBytes(root / ".basic.new-live01" / "ragy", "x");
  WriteBytes(root / ".basic.new-kept01" / "notes", "x");
  WriteBytes(dir.Path() / ".drive.new-dead03" / "basic" / "ragy", "x");
  fs::create_directories(dir.Path() / ".drive.new-dead04");
  WriteBytes(dir.Path() / ".drive.new-kept02" / "notes", "x");
  const int live = ::open((root / ".basic.new-live01").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  Drive(root, {"basic"}).CreateIfMissing(ScoreDriveSeed());
  ::close(live);
  std::vector<std::string> left;
  for (const fs::path& folder : {dir.Path(), root}) {
    for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".basic.new-kept01", ".basic.new-live01", ".drive.new-kept02",
                                            "basic", "drive"}));
  EXPECT_EQ(ReadBytes(root / "basic" / "ragy"), FormatScoreFile(UsualTable()));
}

// A start looks through the drive folder and the folder above it, and either may be huge (a
// home folder): what it holds meanwhile does not grow with them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryHeldAfterFree = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMemoryHeldAfterFree = true;
#else
constexpr bool kMemoryHeldAfterFree = false;
#endif
#else
constexpr bool kMemoryHeldAfterFree = false;
#endif

TEST(DriveCreation, AHugeFolderAtOrAboveTheDriveCostsAStartNoMemory) {
  if (kMemoryHeldAfterFree) GTEST_SKIP() << "AddressSanitizer holds freed memory back, so the peak tells nothing";
  for (const bool above : {true, false}) {
    TempDir dir;
    const fs::path root = dir.Path() / "drive";
    fs::create_directories(root);  // empty when the folder above is the huge one: both looks made
    if (!above) WriteBytes(root / "basic" / "ragy", FormatScoreFile(UsualTable()));
    const std::string tail(200, 'x');
    for (int n = 0; n < 20000; ++n) {
      const fs::path file = (above ? dir.Path() : root) / (".drive.new-" + std::to_string(n) + tail);
      ::close(::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    }
    const std::string grown = InChild([&] {
      struct rusage before {
      }, after{};
      ::getrusage(RUSAGE_SELF, &before);
      Drive(root, {"basic"}).CreateIfMissing(ScoreDriveSeed());
      ::getrusage(RUSAGE_SELF, &after);
      return std::to_string((after.ru_maxrss - before.ru_maxrss) / 1024);
    });
    EXPECT_LT(std::stoi(grown), 4) << (above ? "above" : "at") << " the drive: MB more at the peak";
    EXPECT_TRUE(fs::exists(root / "basic" / "ragy"));
  }
}

// A set-up that finds the drive's lock held waits for it, and says so through `whileLocked`.
TEST(DriveCreation, ASetUpWaitsForTheDrivesLockAndSaysSo) {
  TempDir dir;
  const fs::path root = dir.Path() / "drive";
  fs::create_directories(root);
  const int lock = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  int calls = 0;
  Drive(root, {"basic"}).CreateIfMissing(ScoreDriveSeed(), [&] {
    if (++calls == 2) ::close(lock);
    return true;
  });
  if (calls < 2) ::close(lock);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(ReadBytes(root / "basic" / "ragy"), FormatScoreFile(FirstTable()));
  // A drive in use is not waited for: the lock is taken only when a set-up is needed.
  const int again = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(again, LOCK_EX), 0);
  calls = 0;
  Drive(root, {"basic"}).CreateIfMissing(ScoreDriveSeed(), [&] { return ++calls < 100; });
  EXPECT_EQ(calls, 0);
  ::close(again);
}

}  // namespace
}  // namespace ragy::test
