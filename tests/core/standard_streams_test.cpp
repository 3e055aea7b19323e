// The program's standard streams when they are not what a terminal gives: a reader that has
// gone away, a full disk, a closed descriptor.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scripted.h"

namespace ragy::test {
namespace {

// Where the child's standard output and error go.
enum class Sink { kFile, kClosedPipe, kFullDisk, kClosed };

struct Ended {
  std::string how;  // "status N" or "signal N"
  std::string err;  // standard error, when it went to a file
};

// Runs the program in `dir` with both output streams on `sink` (standard error to a file for
// kFile), and SIGPIPE as a shell leaves it for its commands, whatever this test's parent did.
Ended RunWith(const TempDir& dir, Sink sink, const std::vector<std::string>& args) {
  const std::string errPath = (dir.Path() / "err.txt").string();
  int pipeEnds[2] = {-1, -1};
  if (sink == Sink::kClosedPipe) {
    if (::pipe(pipeEnds) != 0) return {"no pipe", ""};
    ::close(pipeEnds[0]);  // nobody will read: `| true` after true has ended
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::signal(SIGPIPE, SIG_DFL);
    if (::chdir(dir.Path().c_str()) != 0) ::_exit(120);
    int out = -1;
    switch (sink) {
      case Sink::kFile:
        out = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        break;
      case Sink::kClosedPipe:
        out = pipeEnds[1];
        break;
      case Sink::kFullDisk:
        out = ::open("/dev/full", O_WRONLY);
        break;
      case Sink::kClosed:
        break;
    }
    const int err =
        sink == Sink::kFullDisk ? ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : out;
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(err, 2);
    } else {
      ::close(1);
      ::close(2);
    }
    std::vector<char*> argv{const_cast<char*>(RAGY_EXECUTABLE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(121);
  }
  if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::ifstream in(errPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (WIFSIGNALED(status)) return {"signal " + std::to_string(WTERMSIG(status)), text.str()};
  return {"status " + std::to_string(WEXITSTATUS(status)), text.str()};
}

// A drive that holds something else: the game plays, then its end fails with "Path not found"
// and the error report, which waits for the script's next key.
void MakeForeignDrive(const TempDir& dir) {
  std::filesystem::create_directory(dir.Path() / "drive");
  std::ofstream(dir.Path() / "drive" / "notes") << "not a game's drive\n";
}

const std::string kWholeGame = RAGY_SOURCE_DIR "/tests/golden/whole_game.script";

TEST(StandardStreams, AReaderThatHasGoneAwayChangesNoRunsStatus) {
  TempDir dir;
  MakeForeignDrive(dir);
  struct Case {
    std::vector<std::string> args;
    const char* how;
  };
  const Case cases[] = {
      // The error report's line goes nowhere; the run still ends as the report ends it.
      {{"--headless", "--script", kWholeGame, "--drive", "drive"}, "status 1"},
      {{"--bogus"}, "status 2"},
      // The usage is the run's product: it was not given, so the run failed.
      {{"--help"}, "status 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunWith(dir, Sink::kClosedPipe, c.args).how, c.how) << c.args[0];
  // The same runs as they end when their output is read.
  const Ended report = RunWith(dir, Sink::kFile, cases[0].args);
  EXPECT_EQ(report.how, "status 1");
  EXPECT_NE(report.err.find("ragyinta: Path not found\n"), std::string::npos) << report.err;
}

TEST(StandardStreams, HelpAndVersionThatCannotBeWrittenFail) {
  TempDir dir;
  for (const char* option : {"--help", "--version"}) {
    const Ended full = RunWith(dir, Sink::kFullDisk, {option});
    EXPECT_EQ(full.how, "status 1") << option;
    EXPECT_EQ(full.err, "ragyinta: write error: No space left on device\n") << option;
    // Closed at start: nothing is written, and the run says so with the status (standard error
    // is closed too, so nothing more can be said).
    EXPECT_EQ(RunWith(dir, Sink::kClosed, {option}).how, "status 1") << option;
  }
}

// Standard error closed alone, as `ragyinta 2>&-` leaves it: it is /dev/null from the start, so
// that the first file the run opens (its script, here) never takes its number and no error line
// goes into that file. The run is looked at while it reads its script from a pipe held open.
TEST(StandardStreams, AClosedStandardErrorIsGivenDevNullAtStart) {
  TempDir dir;
  const std::string script = (dir.Path() / "script").string();
  ASSERT_EQ(::mkfifo(script.c_str(), 0600), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::close(null);
    ::close(2);
    const std::string drive = (dir.Path() / "drive").string();
    ::execl(RAGY_EXECUTABLE, RAGY_EXECUTABLE, "--headless", "--script", script.c_str(), "--drive",
            drive.c_str(), static_cast<char*>(nullptr));
    ::_exit(121);
  }
  // Opening the pipe waits until the run has opened it to read its script.
  const int writer = ::open(script.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  std::error_code ec;
  const auto errorStream = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/2", ec);
  ::close(writer);  // an empty script: the run ends as one that ran out of keys
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(errorStream, "/dev/null") << ec.message();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
}

}  // namespace
}  // namespace ragy::test
