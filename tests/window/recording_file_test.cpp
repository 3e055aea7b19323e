// The file of --record: nothing of it shows under its name until the run ends, and a
// recording that is dropped or fails leaves the old file as it was.
#include "platform/shared/recording_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/shared/recording_place.h"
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
  // A directory is listed in no particular order. Sorting also puts a name that starts with a dot
  // first, which the check of during.front() counts on.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(RecordingFile, ShowsUnderItsNameOnlyWhenPutInPlace) {
  // Both ways of keeping the unfinished recording are tried: in a file without a name in the
  // folder, and in a hidden one beside the target.
  for (const bool nameless : {true, false}) {
    TempDir dir;
    const fs::path record = dir.Path() / "run.txt";
    std::ofstream(record) << "old\n";
    // Read and write for the owner and read for the group, set by hand so that the check at the
    // end does not depend on the umask.
    fs::permissions(record, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::string error;
    auto file = RecordingFile::Open(record, error, nameless);
    ASSERT_TRUE(file) << error;
    // The flush takes the line out of the stream's buffer, so the old text below shows that it
    // went to another file and not that it is still waiting.
    file->Stream() << "key space\n" << std::flush;
    EXPECT_EQ(Text(record), "old\n") << nameless;
    // A temporary file with a name is hidden beside it.
    const auto during = Names(dir.Path());
    EXPECT_EQ(during.size(), nameless ? 1u : 2u) << nameless;
    if (!nameless) {
      EXPECT_EQ(during.front().rfind(".run.txt.rec-", 0), 0u) << during.front();
    }
    // This line is not flushed here, so PutInPlace has to write out what is still buffered before
    // the file gets its name.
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
      // The block ends without PutInPlace, so the destructor has to drop the recording, along with
      // its temporary file where that has a name.
      auto dropped = RecordingFile::Open(record, error, nameless);
      ASSERT_TRUE(dropped) << error;
      dropped->Stream() << "key space\n" << std::flush;
    }
    EXPECT_EQ(Text(record), "old\n");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"run.txt"}) << nameless;

    // A write past the file-size limit fails: the recording is not put in place.
    const std::string failed = test::InChild([&] {
      // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
      // the write fail with an error that can be reported.
      std::signal(SIGXFSZ, SIG_IGN);
      // The limit holds for the whole process, and an ordinary process cannot raise the hard one
      // again, so it is set in the child and not in the test itself.
      const rlimit limit{64, 64};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
      std::string why;
      auto file = RecordingFile::Open(record, why, nameless);
      if (!file) return "not opened: " + why;
      // 100 letters go past the 64 bytes allowed, and endl flushes, so the write has already
      // failed when PutInPlace is called.
      file->Stream() << std::string(100, 'x') << std::endl;
      const bool put = file->PutInPlace(why);
      return (put ? "put " : "not put ") + why + " / " + file->WriteError();
    });
    // PutInPlace gives the reason of the earlier write, and WriteError still has it afterwards.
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
  // The path with an empty last part ends in a slash and names the folder itself, so it fails like
  // the folder without one.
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
  // A failed start leaves nothing behind, neither beside the folder nor in it.
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"folder"});
  EXPECT_TRUE(fs::is_empty(dir.Path() / "folder"));
}

TEST(RecordingFile, APipeIsWrittenAsItStands) {
  TempDir dir;
  const fs::path fifo = dir.Path() / "watch";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a pipe for writing waits until it has a reader. This end is opened first, and with
  // O_NONBLOCK it does not wait for a writer in turn.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string error;
  auto file = RecordingFile::Open(fifo, error);
  ASSERT_TRUE(file) << error;
  file->Stream() << "key space\n" << std::flush;
  char got[32] = {};
  // The 10 bytes of the line are there before PutInPlace: a pipe gets its text at once, with no
  // temporary file between.
  EXPECT_EQ(::read(reader, got, sizeof got), 10);
  EXPECT_STREQ(got, "key space\n");
  EXPECT_TRUE(file->PutInPlace(error)) << error;
  // Putting a regular file in its place would cut off whoever reads the pipe.
  EXPECT_TRUE(fs::is_fifo(fifo));
  ::close(reader);
}

// What the other end of a descriptor has been given so far.
std::string ReadAvailable(int fd) {
  std::string got;
  char buffer[256];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    got.append(buffer, static_cast<std::size_t>(n));
  return got;
}

// The names of one of the run's own descriptors, as a shell gives them (/dev/stdout, >(cmd) as
// /dev/fd/N) or a link to one: what the descriptor holds is written as it stands, whatever it is.
TEST(RecordingFile, TheRunsOwnDescriptorsAreWrittenAsTheyStand) {
  TempDir dir;
  const std::string result = test::InChild([&] {
    std::signal(SIGALRM, SIG_DFL);
    ::alarm(20);  // a recording that waits for good fails the test, not the suite
    std::string out;
    enum Kind { kPipe, kSocket, kAppendedFile };
    for (const Kind kind : {kPipe, kSocket, kAppendedFile}) {
      int ends[2] = {-1, -1};
      const fs::path log = dir.Path() / "log.txt";
      if (kind == kPipe && ::pipe(ends) != 0) return std::string("no pipe");
      if (kind == kSocket && ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        return std::string("no socket");
      if (kind == kAppendedFile) {
        std::ofstream(log) << "before\n";
        ends[0] = ::open(log.c_str(), O_RDONLY);
        ends[1] = ::open(log.c_str(), O_WRONLY | O_APPEND);
      }
      ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
      const std::string n = std::to_string(ends[1]);
      fs::remove(dir.Path() / "link");
      fs::create_symlink("/dev/fd/" + n, dir.Path() / "link");
      ::dup2(ends[1], 1);
      const fs::path names[] = {"/dev/stdout",
                                "/dev/fd/1",
                                "/dev/fd/" + n,
                                "/proc/self/fd/" + n,
                                "/proc/" + std::to_string(::getpid()) + "/fd/" + n,
                                dir.Path() / "link"};
      for (const fs::path& name : names) {
        std::string error;
        auto file = RecordingFile::Open(name, error);
        if (!file) {
          out += name.string() + ": " + error + "\n";
          continue;
        }
        file->Stream() << "key space\n" << std::flush;
        if (!file->PutInPlace(error)) out += name.string() + ": " + error + "\n";
      }
      std::string got = ReadAvailable(ends[0]);
      if (kind == kAppendedFile) got = Text(log);
      const std::string want = std::string(kind == kAppendedFile ? "before\n" : "") + [] {
        std::string lines;
        for (int i = 0; i < 6; ++i) lines += "key space\n";
        return lines;
      }();
      if (got != want) out += "kind " + std::to_string(kind) + " got " + got + "\n";
      if (kind == kAppendedFile && !fs::is_regular_file(log)) out += "the file is gone\n";
      ::close(ends[0]);
      ::close(ends[1]);
    }
    return out;
  });
  EXPECT_EQ(result, "");
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "link"));
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"link", "log.txt"}));

  // A descriptor the run may only read from is no place for a recording.
  const int in = ::open("/dev/null", O_RDONLY);
  std::string error;
  EXPECT_FALSE(RecordingFile::Open("/dev/fd/" + std::to_string(in), error));
  EXPECT_EQ(error, "descriptor " + std::to_string(in) + " is open for reading only");
  ::close(in);
}

// A reader that stops reading (a pager, a stopped terminal) holds nothing up while the game
// lasts: the lines wait for it. At the end the run waits for the reader to take them, and a
// signal gives that up; a reader that falls hours behind loses the recording.
TEST(RecordingFile, AReaderThatStopsReadingHoldsNothingUp) {
  const std::string result = test::InChild([] {
    std::signal(SIGALRM, SIG_DFL);
    ::alarm(20);
    std::string out;
    const std::string line = "key space\n";
    // A recording into a pipe that nobody reads for now; `lines` written, each flushed.
    const auto into_unread_pipe = [&](int lines, int ends[2]) {
      if (::pipe(ends) != 0) return std::unique_ptr<RecordingFile>();
      std::string error;
      auto file = RecordingFile::Open("/dev/fd/" + std::to_string(ends[1]), error);
      ::close(ends[1]);
      for (int i = 0; file && i < lines && file->Stream(); ++i) file->Stream() << line << std::flush;
      return file;
    };
    int ends[2];
    auto file = into_unread_pipe(20000, ends);  // three times what a pipe holds
    if (!file || !file->Stream()) return std::string("not written");
    if (!file->Backlogged()) out += "nothing kept; ";
    std::size_t taken = 0;
    std::thread reader([&] {
      ::usleep(100000);
      char buffer[4096];
      for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) taken += static_cast<std::size_t>(n);
    });
    std::string error;
    if (!file->PutInPlace(error)) out += "not put: " + error + "; ";
    file.reset();
    reader.join();
    ::close(ends[0]);
    out += std::to_string(taken / line.size()) + " lines taken; ";

    file = into_unread_pipe(20000, ends);
    struct sigaction wake {};
    wake.sa_handler = [](int) {};
    ::sigaction(SIGALRM, &wake, nullptr);
    ::alarm(1);
    out += file->PutInPlace(error) ? "put" : error;
    ::alarm(20);
    file.reset();
    ::close(ends[0]);

    file = into_unread_pipe(2000000, ends);
    out += "; " + std::string(file->Stream() ? "still written" : file->WriteError());
    file.reset();
    ::close(ends[0]);

    // A terminal whose output is stopped (Ctrl+S), by its name.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return out + "; no terminal";
    const std::string name = ::ptsname(master);
    const int terminal = ::open(name.c_str(), O_RDWR | O_NOCTTY);
    ::tcflow(terminal, TCOOFF);
    file = RecordingFile::Open(name, error);
    if (!file) return out + "; terminal not opened: " + error;
    for (int i = 0; i < 20000 && file->Stream(); ++i) file->Stream() << line << std::flush;
    out += std::string("; ") +
           (file->Stream() && file->Backlogged() ? "kept for a stopped terminal" : "not kept");
    file->Drop();
    file.reset();
    ::close(terminal);
    ::close(master);
    return out;
  });
  EXPECT_EQ(
      result,
      "20000 lines taken; cut short while its reader had not taken it all; its reader does not keep up; "
      "kept for a stopped terminal");
}

// A named pipe that nobody reads yet holds nothing up: its lines are kept and go out when a
// reader comes; one that never comes, or a pipe replaced meanwhile, loses the recording.
TEST(RecordingFile, ANamedPipeWithoutAReaderHoldsNothingUp) {
  TempDir dir;
  const fs::path fifo = dir.Path() / "watch";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string result = test::InChild([&] {
    std::signal(SIGALRM, SIG_DFL);
    ::alarm(20);
    std::string error;
    std::string out;
    {
      auto file = RecordingFile::Open(fifo, error);
      if (!file) return "not opened: " + error;
      if (!file->WaitingForReader()) out += "not waiting; ";
      file->Stream() << "key space\n" << std::flush;
      file->Stream() << "key right\n" << std::flush;
      const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
      file->Stream() << "key f12\n" << std::flush;
      if (file->WaitingForReader()) out += "still waiting; ";
      if (!file->PutInPlace(error)) out += "not put: " + error + "; ";
      out += ReadAvailable(reader);
      ::close(reader);
    }
    {
      auto file = RecordingFile::Open(fifo, error);
      if (!file) return "not opened again: " + error;
      file->Stream() << "key space\n" << std::flush;
      out += file->PutInPlace(error) ? "put unread" : "unread: " + error;
    }
    {
      auto file = RecordingFile::Open(fifo, error);
      if (!file) return "not opened a third time: " + error;
      fs::remove(fifo);
      std::ofstream(fifo) << "a file\n";
      file->Stream() << "key space\n" << std::flush;
      out += file->PutInPlace(error) ? "; put replaced"
                                     : "; replaced: " + error + ", the file holds " + Text(fifo);
    }
    return out;
  });
  EXPECT_EQ(
      result,
      "key space\nkey right\nkey f12\nunread: nobody opened the pipe to read it; replaced: the pipe was "
      "replaced, the file holds a file\n");
}

// A name that is a link is written where the link leads, also where that file is not there yet:
// the link stays as it was, and the file it names is made.
TEST(RecordingFile, ALinkIsWrittenThroughEvenWhereItsFileIsMissing) {
  TempDir dir;
  fs::create_directory(dir.Path() / "real");
  fs::create_symlink("real/new.txt", dir.Path() / "dangling");          // relative, to a missing file
  fs::create_symlink(dir.Path() / "dangling", dir.Path() / "chained");  // a link to that link
  fs::create_symlink("loop-b", dir.Path() / "loop-a");
  fs::create_symlink("loop-a", dir.Path() / "loop-b");
  for (const bool nameless : {true, false}) {
    for (const char* name : {"dangling", "chained"}) {
      fs::remove(dir.Path() / "real" / "new.txt");
      std::string error;
      auto file = RecordingFile::Open(dir.Path() / name, error, nameless);
      ASSERT_TRUE(file) << name << ": " << error;
      file->Stream() << "key f12\n";
      ASSERT_TRUE(file->PutInPlace(error)) << error;
      EXPECT_EQ(Text(dir.Path() / "real" / "new.txt"), "key f12\n") << name;
      EXPECT_TRUE(fs::is_symlink(dir.Path() / name)) << name;
      EXPECT_EQ(Names(dir.Path() / "real"), std::vector<std::string>{"new.txt"}) << name;
    }
  }
  std::string error;
  EXPECT_FALSE(RecordingFile::Open(dir.Path() / "loop-a", error));
  EXPECT_EQ(error, "Too many levels of symbolic links");
}

// A folder that may not be written is named as the reason.
TEST(RecordingFile, AFolderThatMayNotBeWrittenIsNamed) {
  TempDir dir;
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  const fs::path shut = dir.Path() / "shut";
  fs::create_directory(shut);
  // Shut to its owner too: a run that is not root stays the owner in its child.
  fs::permissions(shut, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  const std::string result = test::InChild(
      [&] {
        std::string error;
        return RecordingFile::Open(shut / "run.txt", error) ? std::string("opened") : error;
      },
      true);
  EXPECT_EQ(result, "the folder " + shut.string() + " may not be written: Permission denied");

  // One shut while the run lasts: the recording cannot be put in place, and says why.
  const fs::path later = dir.Path() / "later";
  fs::create_directory(later);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(later.c_str(), 65534, 65534), 0);
  }
  for (const bool nameless : {true, false}) {
    const std::string put = test::InChild(
        [&] {
          std::string error;
          auto file = RecordingFile::Open(later / "run.txt", error, nameless);
          if (!file) return "not opened: " + error;
          ::chmod(later.c_str(), 0555);
          file->Stream() << "key f12\n";
          const bool done = file->PutInPlace(error);
          ::chmod(later.c_str(), 0755);
          return done ? std::string("put") : error;
        },
        true);
    EXPECT_EQ(put, "the folder " + later.string() + " may not be written: Permission denied") << nameless;
  }
}

// The hidden file of a run killed before its end goes at the next start that records under the
// same name; one that a live run holds, and those of other names, stay.
TEST(RecordingFile, KilledRunsRecordingsGoAtTheNextStart) {
  TempDir dir;
  const fs::path record = dir.Path() / "run.txt";
  std::ofstream(record) << "old\n";
  std::ofstream(dir.Path() / ".run.txt.rec-Killed") << "key space\n";
  std::ofstream(dir.Path() / ".other.txt.rec-Killed") << "key space\n";
  std::ofstream(dir.Path() / ".run.txt.rec-Living") << "key space\n";
  // What only looks like one stays: a pipe (never waited on), a link, a folder.
  ASSERT_EQ(::mkfifo((dir.Path() / ".run.txt.rec-AFifo").c_str(), 0600), 0);
  fs::create_symlink("run.txt", dir.Path() / ".run.txt.rec-ALink");
  fs::create_directory(dir.Path() / ".run.txt.rec-Folder");
  const Fd living(::open((dir.Path() / ".run.txt.rec-Living").c_str(), O_RDONLY));
  ASSERT_EQ(::flock(living.Get(), LOCK_EX), 0);
  std::string error;
  auto first = RecordingFile::Open(record, error, false);
  ASSERT_TRUE(first) << error;
  const auto during = Names(dir.Path());
  EXPECT_EQ(during.size(), 7u);
  EXPECT_EQ(std::count(during.begin(), during.end(), ".run.txt.rec-Killed"), 0);
  EXPECT_EQ(std::count(during.begin(), during.end(), ".run.txt.rec-Living"), 1);
  EXPECT_EQ(std::count(during.begin(), during.end(), ".other.txt.rec-Killed"), 1);
  // A second run recording under the same name meanwhile leaves the first one's file alone.
  auto second = RecordingFile::Open(record, error, false);
  ASSERT_TRUE(second) << error;
  first->Stream() << "key f12\n";
  ASSERT_TRUE(first->PutInPlace(error)) << error;
  EXPECT_EQ(Text(record), "key f12\n");
  second->Drop();
  EXPECT_EQ(Names(dir.Path()),
            (std::vector<std::string>{".other.txt.rec-Killed", ".run.txt.rec-AFifo", ".run.txt.rec-ALink",
                                      ".run.txt.rec-Folder", ".run.txt.rec-Living", "run.txt"}));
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
  // A link to a file that the drive does not hold yet: a recording would make it there.
  fs::create_symlink(drive / "basic" / "new.txt", dir.Path() / "to-new");
  fs::create_symlink("drive/basic/gone/x.txt", dir.Path() / "to-missing-folder");
  fs::create_symlink("/dev/null", dir.Path() / "to-device");
  // Deeper than the drive's folders are told one by one: told by the folders above it.
  fs::path deep = drive;
  for (int i = 0; i < 40; ++i) deep /= "d";
  fs::create_directories(deep);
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
      {dir.Path() / "to-new", drive, false},
      {dir.Path() / "to-missing-folder", drive, false},
      {dir.Path() / "to-basic" / ".." / "x.txt", drive, false},
      {"/proc/self/root" + (drive / "basic" / "x.txt").string(), drive, false},
      {deep / "x.txt", drive, false},
      // Beside it, and in a folder whose name only starts like the drive's.
      {dir.Path() / "run.txt", drive, true},
      {dir.Path() / "drive2" / "run.txt", drive, true},
      {drive / ".." / "run.txt", drive, true},
      {dir.Path() / "to-device", drive, true},
      {"/dev/stdout", drive, true},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(RecordingOutsideDrive(c.record, c.drive, error), c.outside) << c.record << " in " << c.drive;
    if (!c.outside) {
      EXPECT_NE(error.find("inside the drive folder"), std::string::npos) << error;
    }
  }
  // A descriptor is written in place: one that holds a file of the drive, by any name, is inside.
  fs::create_hard_link(drive / "basic" / "ragy", dir.Path() / "second-name");
  std::ofstream(dir.Path() / "own.txt") << "mine\n";
  for (const auto& [file, outside] :
       {std::pair{drive / "basic" / "ragy", false}, std::pair{dir.Path() / "second-name", false},
        std::pair{dir.Path() / "own.txt", true}}) {
    const Fd fd(::open(file.c_str(), O_WRONLY | O_APPEND));
    std::string error;
    EXPECT_EQ(RecordingOutsideDrive("/dev/fd/" + std::to_string(fd.Get()), drive, error), outside) << file;
  }
}

// A second mount of the drive, or of one of its folders, is the drive all the same. The mounts
// are made in a child with a mount namespace of its own, so that none outlives the test.
TEST(RecordingFile, InsideTheDriveFolderThroughASecondMount) {
  if (::geteuid() != 0) GTEST_SKIP() << "a bind mount needs root";
  TempDir dir;
  const fs::path drive = dir.Path() / "drive";
  fs::create_directories(drive / "basic");
  std::ofstream(drive / "basic" / "ragy") << "table\n";
  fs::create_directory(dir.Path() / "whole");
  fs::create_directory(dir.Path() / "folder");
  const std::string result = test::InChild([&] {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("skip: no mount namespace here: ") + std::strerror(errno);
    if (::mount(drive.c_str(), (dir.Path() / "whole").c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount((drive / "basic").c_str(), (dir.Path() / "folder").c_str(), nullptr, MS_BIND, nullptr) != 0)
      return std::string("skip: no bind mount here: ") + std::strerror(errno);
    const fs::path cases[] = {
        dir.Path() / "whole" / "basic" / "ragy",  dir.Path() / "whole" / "new.txt",
        dir.Path() / "folder" / "ragy",           dir.Path() / "folder" / "new.txt",
        dir.Path() / "folder" / ".." / "run.txt", dir.Path() / "run.txt",
    };
    std::string out;
    for (const fs::path& c : cases) {
      std::string error;
      out += RecordingOutsideDrive(c, drive, error) ? "outside " : "inside ";
    }
    return out;
  });
  if (result.rfind("skip: ", 0) == 0) GTEST_SKIP() << result.substr(6);
  EXPECT_EQ(result, "inside inside inside inside outside outside ");
}

}  // namespace
}  // namespace ragy
