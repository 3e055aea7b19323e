// Two games ending at once on one drive, in two processes whose steps are interleaved by the
// test: each process stops at every step of its end of game and goes on only when told.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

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

// Where a game's end stops: before it starts, at the name entry (the file read), at each step
// of the rewrite, and at the new-game question (the file written).
constexpr char kStart = 's', kName = 'n', kLocked = 'L', kRead = 'R', kSynced = 'S', kRenamed = 'N',
               kQuestion = 'q';
constexpr char kEvents[] = {kStart, kName, kLocked, kRead, kSynced, kRenamed, kQuestion};

// One game's end in a child process: it tells the parent each stop and waits for a byte.
class Game {
 public:
  Game(const fs::path& root, float moves, const std::string& name) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) ADD_FAILURE() << "no pipe";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      ::_exit(Play(root, moves, name, up[1], down[0]));
    }
    ::close(up[1]);
    ::close(down[0]);
    events_ = up[0];
    go_ = down[1];
  }
  ~Game() {
    ::close(events_);
    ::close(go_);
  }

  // Lets the game go on from its stop and waits until it reaches `event`.
  void RunTo(char event) {
    while (at_ != event) {
      if (stopped_) Release();
      char ch = 0;
      ASSERT_EQ(::read(events_, &ch, 1), 1) << "the game ended before " << event;
      at_ = ch;
      stopped_ = true;
    }
  }
  // Lets the game go on without waiting: it may be held by the other game's lock.
  void Release() {
    stopped_ = false;
    ASSERT_EQ(::write(go_, "g", 1), 1);
  }
  pid_t Pid() const { return pid_; }
  // Runs the game to its end; what it saw (0: the second table shown is the file it wrote).
  int Finish() {
    RunTo(kQuestion);
    Release();
    int status = 0;
    ::waitpid(pid_, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
  }

 private:
  static int Play(const fs::path& root, float moves, const std::string& name, int events, int go) {
    const auto stop = [&](char event) {
      char ch = 0;
      if (::write(events, &event, 1) != 1 || ::read(go, &ch, 1) != 1) ::_exit(90);
    };
    Drive drive(root, {"basic"});
    BotFrontEnd bot;
    bot.playBoards = false;
    bot.offBoard.clear();
    for (char ch : name) bot.offBoard.push_back(std::string(1, ch));
    bot.offBoard.insert(bot.offBoard.end(), {"\r", "n"});
    Platform io{bot, drive};
    Program p{io, State{}};
    p.s.MoveCount = moves;
    bool nameEntry = true, written = false, shownAsWritten = false;
    drive.SetRewriteHook([&](RewriteStep step) {
      static constexpr char kStep[] = {kLocked, kRead, kSynced, kRenamed};
      stop(kStep[static_cast<int>(step)]);
      written = written || step == RewriteStep::kRenamed;
    });
    bot.observer = [&](const Video&) {
      if (nameEntry) {
        nameEntry = false;
        stop(kName);
      } else if (written) {
        written = false;
        // The file as this game left it; the other game is held at one of its stops.
        const std::string file = ReadBytes(root / "basic" / "ragy");
        ScoreRows shown = p.s.ScoreTable;
        shown[10] = {};
        shownAsWritten = ParseScoreFile(file) == shown;
        stop(kQuestion);
      }
    };
    stop(kStart);
    io.EnterGraphicsMode();
    const std::string end = RunStep(p, [](Program& q) { EndOfGame(q); });
    if (end != "end 0") return 91;
    return shownAsWritten ? 0 : 92;
  }

  pid_t pid_ = -1;
  int events_ = -1, go_ = -1;
  char at_ = 0;
  bool stopped_ = false;
};

bool HoldsTheLock(char event) {
  return event == kLocked || event == kRead || event == kSynced || event == kRenamed;
}

// Game A is held at each of its stops while game B reads the file and enters its name, or runs
// as far as the lock lets it; then both finish. Both results must be in the file, in order.
TEST(ConcurrentGames, BothResultsAreKeptHoweverTheEndsOverlap) {
  ::signal(SIGPIPE, SIG_IGN);  // a game that ended early fails the test, not the test program
  struct Players {
    float a, b;
  };
  for (const Players players : {Players{45, 55}, Players{55, 45}, Players{45, 45}}) {
    for (const char heldAt : kEvents) {
      for (const bool bToItsName : {true, false}) {
        TempDir dir;
        WriteBytes(dir.Path() / "drive" / "basic" / "ragy", FormatScoreFile(UsualTable()));
        Game a(dir.Path() / "drive", players.a, "Aladar");
        Game b(dir.Path() / "drive", players.b, "Bori");
        a.RunTo(heldAt);
        if (bToItsName || HoldsTheLock(heldAt)) {
          b.RunTo(kName);
          if (!bToItsName) b.Release();  // on to the lock that A holds
        } else {
          b.RunTo(kQuestion);
        }
        EXPECT_EQ(a.Finish(), 0);
        EXPECT_EQ(b.Finish(), 0);

        const auto rows = ParseScoreFile(ReadBytes(dir.Path() / "drive" / "basic" / "ragy"));
        ASSERT_TRUE(rows);
        std::vector<std::string> names;
        for (int r = 1; r <= 9; ++r) names.push_back((*rows)[r].name);
        // B writes first only when it ran to its question before A took the lock.
        const bool bFirst = !bToItsName && (heldAt == kStart || heldAt == kName);
        std::string better = "Aladar", worse = "Bori";
        if (players.b < players.a || (players.b == players.a && bFirst)) std::swap(better, worse);
        // Counts 10 to 90: a 45 enters below Dani (40), a 55 below Erzsi (50); of two equal
        // results, the one written first stays above.
        std::vector<std::string> want{"Anna", "Bela", "Cili", "Dani", better};
        if (players.a == players.b) {
          want.insert(want.end(), {worse, "Erzsi", "Feri", "Gizi"});
        } else {
          want.insert(want.end(), {"Erzsi", worse, "Feri", "Gizi"});
        }
        EXPECT_EQ(names, want) << "A " << players.a << " held at " << heldAt << ", B "
                               << (bToItsName ? "at its name" : "as far as it goes");
      }
    }
  }
}

// A set-up of the same drive by a second run, in a child process that stops at `stopAt` until
// told to go on.
class OtherSetUp {
 public:
  OtherSetUp(const fs::path& root, Drive::SetUpStep stopAt) {
    if (::pipe(up_) != 0 || ::pipe(down_) != 0) ADD_FAILURE() << "no pipe";
    pid_ = ::fork();
    if (pid_ == 0) {
      Drive drive(root, {"basic"});
      drive.SetSetUpHook([&](Drive::SetUpStep step) {
        char ch = 0;
        if (step == stopAt && (::write(up_[1], "h", 1) != 1 || ::read(down_[0], &ch, 1) != 1)) ::_exit(3);
      });
      try {
        drive.CreateIfMissing(ScoreDriveSeed());
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
  }
  ~OtherSetUp() {
    for (int fd : {up_[0], up_[1], down_[0], down_[1]}) ::close(fd);
  }
  // Whether it reached its stop (false: it ended without reaching it).
  bool Stopped() {
    char ch = 0;
    ::close(up_[1]);
    up_[1] = -1;
    return ::read(up_[0], &ch, 1) == 1;
  }
  // Kills it where it stopped.
  void Kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  int Finish() {
    if (::write(down_[1], "g", 1) != 1) {
      // it has ended already
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
  }

 private:
  int up_[2] = {-1, -1}, down_[2] = {-1, -1};
  pid_t pid_ = -1;
};

bool WaitUntilWaitingForALock(pid_t pid) {
  for (int tries = 0; tries < 20000; ++tries) {
    if (WaitsForALock(pid)) return true;
    ::usleep(500);
  }
  return false;
}

std::vector<std::string> TableNames(const fs::path& root) {
  std::vector<std::string> names;
  const auto rows = ParseScoreFile(ReadBytes(root / "basic" / "ragy"));
  if (rows) {
    for (int r = 1; r <= 9; ++r) names.push_back((*rows)[r].name);
  }
  return names;
}

// A game waits at its name entry; its table is removed meanwhile, so that the drive holds what
// a cut-short set-up leaves; a second run starts and sets the drive up. Whichever comes first,
// the game's result and the set-up share the drive's lock: the result is never removed with
// what the set-up judged to be leftovers.
TEST(ConcurrentGames, ASetUpOfTheDriveNeverTakesAResultAway) {
  ::signal(SIGPIPE, SIG_IGN);
  // Where the set-up is held while the game writes its result.
  for (const Drive::SetUpStep heldAt : {Drive::SetUpStep::kLooked, Drive::SetUpStep::kJudged,
                                        Drive::SetUpStep::kCleared, Drive::SetUpStep::kPlaced}) {
    TempDir dir;
    const fs::path root = dir.Path() / "drive";
    WriteBytes(root / "basic" / "ragy", FormatScoreFile(UsualTable()));
    Game game(root, 5, "Alfa");
    game.RunTo(kName);
    fs::remove(root / "basic" / "ragy");
    OtherSetUp setUp(root, heldAt);
    ASSERT_TRUE(setUp.Stopped()) << static_cast<int>(heldAt);
    // The table the result enters: the set-up's first one when the set-up came first, else the
    // one the game read; the result (5 switchings) beats every row.
    const bool lockHeld = heldAt != Drive::SetUpStep::kLooked;
    const ScoreRows into = lockHeld ? FirstTable() : UsualTable();
    std::vector<std::string> want{"Alfa"};
    for (int r = 1; r <= 8; ++r) want.push_back(into[r].name);
    if (lockHeld) {
      game.Release();
      EXPECT_TRUE(WaitUntilWaitingForALock(game.Pid())) << "the result waits for the set-up";
      EXPECT_EQ(setUp.Finish(), 0);
      EXPECT_EQ(game.Finish(), 0);
    } else {
      EXPECT_EQ(game.Finish(), 0);
      EXPECT_EQ(setUp.Finish(), 0);
    }
    EXPECT_EQ(TableNames(root), want) << "set-up held at step " << static_cast<int>(heldAt);
  }
}

// A set-up killed at any of its steps while a game waits at its name entry, its table deleted:
// the table's folder is there all the way, and the game's result goes into it.
TEST(ConcurrentGames, ASetUpKilledAtAnyStepLeavesTheResultAPlace) {
  ::signal(SIGPIPE, SIG_IGN);
  for (const Drive::SetUpStep killedAt : {Drive::SetUpStep::kJudged, Drive::SetUpStep::kCleared,
                                          Drive::SetUpStep::kFolderMade, Drive::SetUpStep::kPlaced}) {
    TempDir dir;
    const fs::path root = dir.Path() / "drive";
    WriteBytes(root / "basic" / "ragy", FormatScoreFile(UsualTable()));
    Game game(root, 5, "Alfa");
    game.RunTo(kName);
    fs::remove(root / "basic" / "ragy");
    OtherSetUp setUp(root, killedAt);
    ASSERT_TRUE(setUp.Stopped()) << static_cast<int>(killedAt);
    setUp.Kill();
    EXPECT_EQ(game.Finish(), 0) << "set-up killed at step " << static_cast<int>(killedAt);
    const std::vector<std::string> names = TableNames(root);
    EXPECT_EQ(names.empty() ? "" : names.front(), "Alfa")
        << "set-up killed at step " << static_cast<int>(killedAt);
  }
}

// A front end that keeps its window alive while the game waits for the table's lock. The other
// game, here the test's own hold of the lock, lets go at the third call; a key typed meanwhile
// is kept for the game.
class WaitingFrontEnd : public BotFrontEnd {
 public:
  explicit WaitingFrontEnd(int heldLock) : heldLock_(heldLock) {}
  bool WaitOutside(Keyboard& keyboard, const Video& video, const std::string& notice) override {
    notices.push_back(notice);
    shownVersion = video.version;
    if (++calls == 3) ::close(heldLock_);
    if (calls == 1) keyboard.Type("x");
    return true;
  }
  int calls = 0;
  std::vector<std::string> notices;
  std::uint64_t shownVersion = 0;

 private:
  int heldLock_;
};

// The rewrite as ReplaceFile does it, through the platform: what it wrote over "ragy".
std::string Rewritten(Platform& io) {
  io.ChangeDirectory("\\basic");
  io.RewriteFile("ragy", [](ByteSource*) -> std::optional<std::string> { return std::string("new"); });
  return "written";
}

// The lock another run holds: the drive's own (on the drive folder), which every change of the
// drive takes, or the table's, which releases before this one took no drive lock still take.
int HeldLock(const fs::path& root, bool driveLock) {
  return driveLock ? ::open(root.c_str(), O_RDONLY | O_DIRECTORY)
                   : ::open((root / "basic" / ".ragy.lock").c_str(), O_RDONLY | O_CREAT, 0644);
}

TEST(ConcurrentGames, WhileAnotherGameHoldsTheLockTheFrontEndKeepsItsWindowAlive) {
  for (const bool driveLock : {false, true}) {
    SCOPED_TRACE(driveLock ? "the drive's lock" : "the table's lock");
    TempDir dir;
    WriteBytes(dir.Path() / "drive" / "basic" / "ragy", FormatScoreFile(UsualTable()));
    const int lock = HeldLock(dir.Path() / "drive", driveLock);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    Drive drive(dir.Path() / "drive", {"basic"});
    WaitingFrontEnd frontEnd(lock);
    Platform io{frontEnd, drive};
    io.EnterGraphicsMode();
    EXPECT_EQ(Rewritten(io), "written");
    EXPECT_EQ(frontEnd.calls, 3) << "called until the lock was free, then no more";
    EXPECT_EQ(frontEnd.notices, std::vector<std::string>(3, Platform::kWaitingNotice));
    EXPECT_EQ(frontEnd.shownVersion, io.Screen().version) << "the screen as it stands is shown";
    EXPECT_EQ(ReadBytes(dir.Path() / "drive" / "basic" / "ragy"), "new");
    EXPECT_EQ(io.Inkey(), "x") << "a key typed during the wait is kept";
  }
}

// A front end that cannot wait (the scripted ones) leaves the game blocked until the lock is
// free, as before: the system queues the waiters.
TEST(ConcurrentGames, AFrontEndThatCannotWaitBlocksOnTheLock) {
  for (const bool driveLock : {false, true}) {
    SCOPED_TRACE(driveLock ? "the drive's lock" : "the table's lock");
    TempDir dir;
    WriteBytes(dir.Path() / "drive" / "basic" / "ragy", FormatScoreFile(UsualTable()));
    const int lock = HeldLock(dir.Path() / "drive", driveLock);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(lock);
      Drive drive(dir.Path() / "drive", {"basic"});
      BotFrontEnd bot;
      Platform io{bot, drive};
      try {
        Rewritten(io);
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
    EXPECT_FALSE(exited) << "the rewrite went on past a lock held by another";
    ::close(lock);
    if (!exited) ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadBytes(dir.Path() / "drive" / "basic" / "ragy"), "new");
  }
}

}  // namespace
}  // namespace ragy::test
