// The file of --record: nothing of it shows under its name until the run ends, and a
// recording that is dropped or fails leaves the old file as it was.
#include "platform/headless/recording_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/child_process.h"
#include "support/scripted.h"

namespace ragy {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string Text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(RecordingFile, ShowsUnderItsNameOnlyWhenPutInPlace) {
  for (const bool nameless : {true, false}) {
    TempDir dir;
    const fs::path record = dir.Path() / "run.txt";
    std::ofstream(record) << "old\n";
    fs::permissions(record, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::string error;
    auto file = RecordingFile::Open(record, error, nameless);
    ASSERT_TRUE(file) << error;
    file->Stream() << "key space\n" << std::flush;
    EXPECT_EQ(Text(record), "old\n") << nameless;
    // A temporary file with a name is hidden beside it.
    const auto during = Names(dir.Path());
    EXPECT_EQ(during.size(), nameless ? 1u : 2u) << nameless;
    if (!nameless) {
      EXPECT_EQ(during.front().rfind(".run.txt.rec-", 0), 0u) << during.front();
    }
    file->Stream() << "key f12\n";
    ASSERT_TRUE(file->PutInPlace(error)) << error;
    EXPECT_EQ(Text(record), "key space\nkey f12\n") << nameless;
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"run.txt"}) << nameless;
    EXPECT_EQ(fs::status(record).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << "the old file's permissions are kept";
    EXPECT_FALSE(file->PutInPlace(error)) << "once only";
  }
}

TEST(RecordingFile, DroppedOrFailedLeavesTheOldFileAndNothingElse) {
  for (const bool nameless : {true, false}) {
    TempDir dir;
    const fs::path record = dir.Path() / "run.txt";
    std::ofstream(record) << "old\n";
    std::string error;
    {
      auto dropped = RecordingFile::Open(record, error, nameless);
      ASSERT_TRUE(dropped) << error;
      dropped->Stream() << "key space\n" << std::flush;
    }
    EXPECT_EQ(Text(record), "old\n");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"run.txt"}) << nameless;

    // A write past the file-size limit fails: the recording is not put in place.
    const std::string failed = test::InChild([&] {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{64, 64};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
      std::string why;
      auto file = RecordingFile::Open(record, why, nameless);
      if (!file) return "not opened: " + why;
      file->Stream() << std::string(100, 'x') << std::endl;
      const bool put = file->PutInPlace(why);
      return (put ? "put " : "not put ") + why + " / " + file->WriteError();
    });
    EXPECT_EQ(failed, "not put File too large / File too large") << nameless;
    EXPECT_EQ(Text(record), "old\n");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"run.txt"}) << nameless;
  }
}

TEST(RecordingFile, OnesThatCannotBeStartedSayWhy) {
  TempDir dir;
  fs::create_directory(dir.Path() / "folder");
  struct Case {
    fs::path path;
    const char* error;
  };
  const Case cases[] = {
      {dir.Path() / "missing" / "run.txt", "No such file or directory"},
      {dir.Path() / "folder", "Is a directory"},
      {dir.Path() / "folder" / "", "Is a directory"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(RecordingFile::Open(c.path, error)) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"folder"});
  EXPECT_TRUE(fs::is_empty(dir.Path() / "folder"));
}

TEST(RecordingFile, APipeIsWrittenAsItStands) {
  TempDir dir;
  const fs::path fifo = dir.Path() / "watch";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string error;
  auto file = RecordingFile::Open(fifo, error);
  ASSERT_TRUE(file) << error;
  file->Stream() << "key space\n" << std::flush;
  char got[32] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 10);
  EXPECT_STREQ(got, "key space\n");
  EXPECT_TRUE(file->PutInPlace(error)) << error;
  EXPECT_TRUE(fs::is_fifo(fifo));
  ::close(reader);
}

TEST(RecordingFile, InsideTheDriveFolderByAnyWay) {
  TempDir dir;
  const fs::path drive = dir.Path() / "drive";
  fs::create_directories(drive / "basic");
  std::ofstream(drive / "basic" / "ragy") << "table\n";
  fs::create_directory_symlink(drive / "basic", dir.Path() / "to-basic");
  fs::create_directory_symlink(drive, dir.Path() / "drive-link");
  fs::create_symlink(drive / "basic" / "ragy", dir.Path() / "to-table");
  fs::create_directory(dir.Path() / "drive2");
  struct Case {
    fs::path record, drive;
    bool outside;
  };
  const Case cases[] = {
      {drive / "basic" / "ragy", drive, false},
      {drive / "new.txt", drive, false},
      {drive, drive, false},
      {dir.Path() / "to-basic" / "ragy", drive, false},
      {dir.Path() / "to-table", drive, false},
      {drive / "basic" / ".." / "x.txt", dir.Path() / "drive-link" / "", false},
      {dir.Path() / "drive-link" / "missing" / "x.txt", drive / ".", false},
      // Beside it, and in a folder whose name only starts like the drive's.
      {dir.Path() / "run.txt", drive, true},
      {dir.Path() / "drive2" / "run.txt", drive, true},
      {drive / ".." / "run.txt", drive, true},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(RecordingOutsideDrive(c.record, c.drive, error), c.outside) << c.record << " in " << c.drive;
    if (!c.outside) {
      EXPECT_NE(error.find("inside the drive folder"), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace ragy
