#include "platform/drive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "child_process.h"
#include "fixtures.h"
#include "platform/control.h"
#include "scores/score_format.h"
#include "support/drive_probe.h"
#include "support/scripted.h"

namespace ragy::test {
namespace {

namespace fs = std::filesystem;

std::string Outcome(const std::function<void()>& step) {
  try {
    step();
    return "ok";
  } catch (const PlatformError& e) {
    return "error " + e.text;
  }
}

std::string Joined(const std::vector<std::string>& folders) {
  std::string s;
  for (const auto& f : folders) s += "\\" + f;
  return s.empty() ? "\\" : s;
}

std::vector<std::string> Leftovers(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    if (n.rfind(".ragy.tmp-", 0) == 0) names.push_back(n);
  }
  return names;
}

// A drive with \basic\ragy, \other\deep, a file \file, and a folder "outside" beside the drive.
class DriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root / "other" / "deep");
    WriteBytes(root / "basic" / "ragy", "old");
    WriteBytes(root / "file", "x");
    WriteBytes(outside / "ragy", "secret");
  }
  std::string Cd(std::vector<std::string> start, const std::string& path) {
    Drive d(root, std::move(start));
    const std::string result = Outcome([&] { d.ChangeDirectory(path); });
    return result == "ok" ? Joined(DriveProbe::Current(d)) : result;
  }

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
  fs::create_directory_symlink("../../outside", root / "other" / "up2");
  EXPECT_EQ(Cd({}, "\\out"), "error Path not found");
  EXPECT_EQ(Cd({}, "\\up"), "error Path not found");
  EXPECT_EQ(Cd({}, "\\other\\up2"), "error Path not found");

  fs::remove(root / "basic" / "ragy");
  fs::create_symlink(outside / "ragy", root / "basic" / "ragy");
  EXPECT_EQ(Outcome([&] { drive.ReadFile("ragy"); }), "error Path/File access error");
  EXPECT_EQ(Outcome([&] { drive.ReplaceFile("ragy", "new"); }), "error Path/File access error");
  EXPECT_EQ(ReadBytes(outside / "ragy"), "secret");
  EXPECT_TRUE(fs::is_symlink(root / "basic" / "ragy"));
}

TEST_F(DriveTest, LinksInsideTheDriveAreFollowed) {
  fs::create_directory_symlink("basic", root / "alias");
  fs::create_directory_symlink(fs::canonical(root) / "other", root / "absolute");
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

TEST_F(DriveTest, FilesThatAreMissingOrNoPlainFilesHaveTheirErrorTexts) {
  Drive inOther(root, {"other"});
  EXPECT_EQ(Outcome([&] { inOther.ReadFile("ragy"); }), "error File not found");
  fs::create_directory(root / "other" / "deep" / "ragy");
  Drive inDeep(root, {"other", "deep"});
  EXPECT_EQ(Outcome([&] { inDeep.ReadFile("ragy"); }), "error Path/File access error");
  EXPECT_EQ(Outcome([&] { inDeep.ReplaceFile("ragy", "x"); }), "error Path/File access error");
  // A pipe in the file's place neither blocks the reading nor is written to.
  fs::remove(root / "basic" / "ragy");
  ASSERT_EQ(::mkfifo((root / "basic" / "ragy").c_str(), 0644), 0);
  EXPECT_EQ(Outcome([&] { drive.ReadFile("ragy"); }), "error Path/File access error");
  EXPECT_EQ(Outcome([&] { drive.ReplaceFile("ragy", "x"); }), "error Path/File access error");
  // The current directory gone since it was entered.
  Drive gone(root, {"vanished"});
  EXPECT_EQ(Outcome([&] { gone.ReadFile("ragy"); }), "error Path not found");
  EXPECT_EQ(Outcome([&] { gone.ReplaceFile("ragy", "x"); }), "error Path not found");
}

TEST_F(DriveTest, PermissionsAreHonouredWithTheirErrorTexts) {
  const auto as = [&](const std::function<void(Drive&)>& step) {
    return InChild(
        [&] {
          Drive d(root, {"basic"});
          step(d);
          return std::string("ok");
        },
        true);
  };
  fs::permissions(root / "basic", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(as([](Drive& d) { d.ChangeDirectory("\\basic"); }), "error Path/File access error");
  EXPECT_EQ(as([](Drive& d) { d.ReadFile("ragy"); }), "error Path/File access error");

  fs::permissions(root / "basic", fs::perms::all);
  fs::permissions(root / "basic" / "ragy", fs::perms::none);
  EXPECT_EQ(as([](Drive& d) { d.ChangeDirectory("\\basic"); }), "ok");
  EXPECT_EQ(as([](Drive& d) { d.ReadFile("ragy"); }), "error Path/File access error");

  // A file that may not be written is not replaced behind its back.
  fs::permissions(root / "basic" / "ragy",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(as([](Drive& d) { d.ReplaceFile("ragy", "new"); }), "error Path/File access error");
  EXPECT_EQ(ReadBytes(root / "basic" / "ragy"), "old");
  EXPECT_TRUE(Leftovers(root / "basic").empty());
}

TEST_F(DriveTest, ARewriteKeepsTheFilesPermissions) {
  fs::permissions(root / "basic" / "ragy",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  drive.ReplaceFile("ragy", "new");
  EXPECT_EQ(ReadBytes(root / "basic" / "ragy"), "new");
  EXPECT_EQ(fs::status(root / "basic" / "ragy").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  const mode_t mask = ::umask(022);
  Drive inOther(root, {"other"});
  inOther.ReplaceFile("ragy", "created");
  ::umask(mask);
  EXPECT_EQ(ReadBytes(root / "other" / "ragy"), "created");
  EXPECT_EQ(fs::status(root / "other" / "ragy").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(DriveTest, TemporaryFilesOfKilledRewritesAreRemovedButNotOnesInUse) {
  WriteBytes(root / "basic" / ".ragy.tmp-Ab12cd", "left by a killed run");
  WriteBytes(root / "basic" / ".ragy.tmp-InUse1", "another run writing now");
  const int busy = ::open((root / "basic" / ".ragy.tmp-InUse1").c_str(), O_RDONLY);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);
  drive.ReplaceFile("ragy", "new");
  ::close(busy);
  EXPECT_EQ(Leftovers(root / "basic"), std::vector<std::string>{".ragy.tmp-InUse1"});
  EXPECT_EQ(ReadBytes(root / "basic" / "ragy"), "new");
  drive.ReplaceFile("ragy", "newer");
  EXPECT_TRUE(Leftovers(root / "basic").empty());
}

TEST(DriveCreation, AMissingDriveIsMadeWithAFirstTableThatReadsAsTheGameWritesIt) {
  TempDir dir;
  Drive drive(dir.Path() / "data" / "ragyinta", {"basic"});
  drive.CreateIfMissing();
  const std::string bytes = ReadBytes(dir.Path() / "data" / "ragyinta" / "basic" / "ragy");
  EXPECT_EQ(bytes, Drive::FirstTable());
  const auto rows = ParseScoreFile(bytes);
  ASSERT_TRUE(rows);
  EXPECT_EQ(FormatScoreFile(*rows), bytes);
  for (int r = 1; r <= 9; ++r) {
    EXPECT_FALSE((*rows)[r].name.empty());
    EXPECT_LE((*rows)[r].name.size(), 12u) << "the count at column 25 covers no letter";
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

TEST(DriveCreation, ADriveThatExistsIsUsedAsItStands) {
  TempDir dir;
  fs::create_directory(dir.Path() / "drive");
  Drive drive(dir.Path() / "drive", {"basic"});
  drive.CreateIfMissing();
  EXPECT_TRUE(fs::is_empty(dir.Path() / "drive"));
}

}  // namespace
}  // namespace ragy::test
