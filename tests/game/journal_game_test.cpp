#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_front_end.h"
#include "platform/host/check_sum.h"
#include "platform/host/journal_store.h"
#include "platform/host/page_journal.h"
#include "platform/shared/journal.h"
#include "platform/shared/recorder.h"
#include "platform/shared/snapshot.h"
#include "scores/first_table.h"
#include "shell/start_program.h"
#include "support/bot.h"
#include "support/map_store.h"
#include "support/scripted.h"

namespace ragy::test {
namespace {

// The journal in memory, as a drive that nothing can hurt keeps it.
struct MemoryJournal : JournalStore {
  std::optional<std::string> text;
  std::vector<std::string> setAside;
  bool owned = true;
  bool Owned() const override { return owned; }
  std::optional<std::string> Load(std::size_t most) override {
    if (text && text->size() > most + 1) return text->substr(0, most + 1);
    return text;
  }
  void Save(const std::string& t) override { text = t; }
  void Remove() override { text.reset(); }
  std::string SetAside() override {
    setAside.push_back(*text);
    text.reset();
    return "aside";
  }
};

// One poll of the program: the wait it polled at, and the picture it showed.
struct Frame {
  Wait wait;
  int board;
  std::size_t picture;
  bool operator==(const Frame&) const = default;
};

// Between the platform and a front end: notes every poll's picture, and with `record` writes
// every key and clock reading down as a recording does, from a clock that moves at every
// reading (so that the handicap's lamps depend on each one).
class Tap : public FrontEnd {
 public:
  Tap(FrontEnd& inner, bool record) : inner_(inner), record_(record) {}
  void Pump(Keyboard& keyboard, const Video& video) override {
    recorder_.Poll();
    frames.push_back({status_.wait, status_.board, std::hash<std::string>{}(SnapshotText(video))});
    if (record_) keyboard.SetObserver([this](const std::string& key) { recorder_.Key(key); });
    inner_.Pump(keyboard, video);
  }
  std::int32_t TimeOfDay() override {
    if (!record_) return inner_.TimeOfDay();
    clock_ = (clock_ + 4567 * 100 + 37) % 8640000;
    recorder_.Reading(clock_);
    return clock_;
  }
  void ShowStatus(const GameStatus& status) override {
    status_ = status;
    inner_.ShowStatus(status);
  }
  std::string Lines() {
    recorder_.Poll();
    return lines_.str();
  }
  std::vector<Frame> frames;

 private:
  FrontEnd& inner_;
  bool record_;
  std::int32_t clock_ = 36000000;
  GameStatus status_;
  std::ostringstream lines_;
  Recorder recorder_{lines_};
};

// A whole game that the bot won, name entry and all, as a script in the recording's lines: a
// key line ends each poll's group, the clock lines of the readings after its keys before it.
const std::vector<std::string>& WholeGame() {
  static const std::vector<std::string> groups = [] {
    TempDir dir;
    Drive drive(dir.Path() / "drive", {"basic"});
    drive.CreateIfMissing(ScoreDriveSeed());
    BotFrontEnd bot;
    Program* program = nullptr;
    bot.state = [&]() -> const State* { return program ? &program->s : nullptr; };
    Tap tap(bot, true);
    Platform io(tap, drive);
    EXPECT_EQ(RunProgram(io, [&](Program& p) { program = &p; }), 3);  // the bot stops at the name
    std::istringstream lines(tap.Lines() + "key K\nkey i\nkey s\nkey enter\nkey n\n");
    std::vector<std::string> g(1);
    for (std::string line; std::getline(lines, line);) {
      g.back() += line + "\n";
      if (line.rfind("key ", 0) == 0) g.emplace_back();
    }
    g.pop_back();
    return g;
  }();
  return groups;
}

std::string Groups(std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to && i < WholeGame().size(); ++i) text += WholeGame()[i];
  return text;
}

// One run of `script` on `drive` (a folder of a test's own), with the journal in `store`.
struct Played {
  int status = 0;
  std::vector<Frame> frames;
  std::string table;
};

Played Play(const std::string& script, const std::filesystem::path& drivePath, JournalStore* store) {
  std::string error;
  auto parsed = ParseScript(script, "test", error);
  EXPECT_TRUE(parsed) << error;
  Drive drive(drivePath, {"basic"});
  drive.CreateIfMissing(ScoreDriveSeed());
  HeadlessFrontEnd headless(std::move(*parsed), drivePath / "shots");
  Tap tap(headless, false);
  Played run;
  if (store) {
    JournalFrontEnd journal(tap, *store);
    Platform io(journal, drive);
    run.status = RunProgram(io);
  } else {
    Platform io(tap, drive);
    run.status = RunProgram(io);
  }
  run.frames = tap.frames;
  if (std::filesystem::is_regular_file(drivePath / "basic" / "ragy")) {
    std::ifstream table(drivePath / "basic" / "ragy", std::ios::binary);
    run.table.assign(std::istreambuf_iterator<char>(table), {});
  }
  return run;
}

const Played& Uninterrupted() {
  static const Played run = [] {
    TempDir dir;
    return Play(Groups(0, WholeGame().size()), dir.Path() / "drive", nullptr);
  }();
  return run;
}

// The first poll at `wait` on `board` (0: any), the `nth` such from 0.
std::size_t PollAt(Wait wait, int board, int nth) {
  const auto& frames = Uninterrupted().frames;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].wait == wait && (board == 0 || frames[i].board == board) && nth-- == 0) return i;
  }
  ADD_FAILURE() << "no such poll";
  return 0;
}

struct Cut {
  const char* name;
  Wait wait;
  int board;
  int nth;
  bool offered;  // whether the next start has a game to continue
};

class ContinuedGame : public ::testing::TestWithParam<Cut> {};

// The run ends at a poll as a closed window ends it (here: its script is over), and the next
// start continues: from there on it shows what the uninterrupted run showed, poll for poll,
// and leaves the same table.
TEST_P(ContinuedGame, ShowsAndKeepsWhatTheUninterruptedGameDoes) {
  const Cut& cut = GetParam();
  const Played& whole = Uninterrupted();
  ASSERT_EQ(whole.status, 0);
  ASSERT_GT(whole.table.size(), 0u);
  const std::size_t k = PollAt(cut.wait, cut.board, cut.nth);
  TempDir dir;
  MemoryJournal store;
  const Played first = Play(Groups(0, k), dir.Path() / "drive", &store);
  EXPECT_EQ(first.status, 3);
  EXPECT_EQ(store.text.has_value(), cut.offered);
  const Played second =
      Play((cut.offered ? "key enter\n" : "") + Groups(k, WholeGame().size()), dir.Path() / "drive", &store);
  ASSERT_GE(second.frames.size(), 1u);
  const std::vector<Frame> after(second.frames.begin() + (cut.offered ? 1 : 0), second.frames.end());
  if (cut.offered) {
    EXPECT_EQ(second.status, whole.status);
    const std::vector<Frame> expected(whole.frames.begin() + static_cast<std::ptrdiff_t>(k),
                                      whole.frames.end());
    ASSERT_EQ(after.size(), expected.size());
    for (std::size_t i = 0; i < after.size(); ++i) ASSERT_EQ(after[i], expected[i]) << "poll " << k + i;
  }
  EXPECT_EQ(second.table, whole.table);
  // The game's own end leaves no journal (after a kept result, the second run only began one).
  if (cut.offered) {
    EXPECT_FALSE(store.text);
  }
  EXPECT_TRUE(store.setAside.empty());
}

INSTANTIATE_TEST_SUITE_P(
    AtEveryKindOfScreen, ContinuedGame,
    ::testing::Values(Cut{"Instructions", Wait::kInstructions, 0, 0, false},
                      Cut{"FirstTurn", Wait::kBoardTurn, 1, 0, true},
                      Cut{"TurnOfBoard1", Wait::kBoardTurn, 1, 7, true},
                      Cut{"TurnOfBoard5AfterFlips", Wait::kBoardTurn, 5, 11, true},
                      Cut{"WonBoard", Wait::kBoardWon, 0, 0, true},
                      Cut{"WonBoardOfTheSecondHalf", Wait::kBoardWon, 5, 0, true},
                      Cut{"WonHalf", Wait::kHalfWon, 0, 0, true}, Cut{"WonGame", Wait::kHalfWon, 6, 0, true},
                      Cut{"NameEntry", Wait::kNameEntry, 0, 2, true},
                      // The result is kept by then: nothing is lost, and it enters the table once.
                      Cut{"NewGameQuestion", Wait::kNewGame, 0, 0, false}),
    [](const ::testing::TestParamInfo<Cut>& info) { return std::string(info.param.name); });

// The page keeps the journal in its store: a game cut in a board continues there as it does
// from a drive folder, and every change of the store is made in a turn of its lock.
TEST(ContinuedGame, ContinuesFromThePagesStore) {
  const Played& whole = Uninterrupted();
  const std::size_t k = PollAt(Wait::kBoardTurn, 3, 6);
  TempDir dir;
  MapStore pageStore;
  pageStore.paths["/store/drive"] = std::nullopt;
  PageJournal store(pageStore, "/store/drive", [] { return PageJournal::Owner::kThisTab; });
  EXPECT_EQ(Play(Groups(0, k), dir.Path() / "drive", &store).status, 3);
  EXPECT_TRUE(pageStore.paths.count("/store/drive/resume-journal"));
  const Played second = Play("key enter\n" + Groups(k, WholeGame().size()), dir.Path() / "drive", &store);
  ASSERT_EQ(second.frames.size(), whole.frames.size() - k + 1);
  EXPECT_TRUE(std::equal(second.frames.begin() + 1, second.frames.end(), whole.frames.begin() + k));
  EXPECT_EQ(second.table, whole.table);
  EXPECT_FALSE(pageStore.paths.count("/store/drive/resume-journal"));
  EXPECT_EQ(pageStore.writesUnlocked, 0);
  EXPECT_FALSE(pageStore.held);
}

// A continued game ended again, and continued again: its journal held the whole game.
TEST(ContinuedGame, ContinuesAgainAfterASecondEnd) {
  const Played& whole = Uninterrupted();
  const std::size_t k1 = PollAt(Wait::kBoardTurn, 4, 3);
  const std::size_t k2 = PollAt(Wait::kBoardTurn, 6, 5);
  TempDir dir;
  MemoryJournal store;
  EXPECT_EQ(Play(Groups(0, k1), dir.Path() / "drive", &store).status, 3);
  EXPECT_EQ(Play("key enter\n" + Groups(k1, k2), dir.Path() / "drive", &store).status, 3);
  const Played last = Play("key enter\n" + Groups(k2, WholeGame().size()), dir.Path() / "drive", &store);
  ASSERT_EQ(last.frames.size(), whole.frames.size() - k2 + 1);
  EXPECT_TRUE(std::equal(last.frames.begin() + 1, last.frames.end(), whole.frames.begin() + k2));
  EXPECT_EQ(last.table, whole.table);
}

// Any other key than Enter starts a new game, as ever, and the old journal goes.
TEST(ContinuedGame, AnyOtherKeyStartsANewGame) {
  const std::size_t k = PollAt(Wait::kBoardTurn, 2, 4);
  TempDir dir;
  MemoryJournal store;
  EXPECT_EQ(Play(Groups(0, k), dir.Path() / "drive", &store).status, 3);
  const Played second = Play("key esc\n" + Groups(0, WholeGame().size()), dir.Path() / "drive", &store);
  const Played& whole = Uninterrupted();
  ASSERT_EQ(second.frames.size(), whole.frames.size() + 1);
  for (std::size_t i = 1; i < second.frames.size(); ++i)
    ASSERT_EQ(second.frames[i], whole.frames[i - 1]) << i;
  EXPECT_EQ(second.table, whole.table);
}

// F12 at the question quits as at the old start, and the question stays for the next one.
TEST(ContinuedGame, F12AtTheQuestionQuitsAndKeepsTheJournal) {
  const std::size_t k = PollAt(Wait::kBoardTurn, 2, 4);
  TempDir dir;
  MemoryJournal store;
  Play(Groups(0, k), dir.Path() / "drive", &store);
  const auto kept = store.text;
  ASSERT_TRUE(kept);
  const Played quit = Play("key f12\n", dir.Path() / "drive", &store);
  EXPECT_EQ(quit.status, 0);
  EXPECT_EQ(store.text, kept);
}

// A give-up (F10) and F12 clear the journal: neither game is offered again.
TEST(ContinuedGame, GiveUpAndQuitLeaveNothingToContinue) {
  const std::size_t k = PollAt(Wait::kBoardTurn, 2, 4);
  for (const char* end : {"key f10\n", "key f12\n", "key f10 space right\n"}) {
    TempDir dir;
    MemoryJournal store;
    Play(Groups(0, k) + end, dir.Path() / "drive", &store);
    const bool typedAhead = std::string(end).find("space") != std::string::npos;
    // Keys typed ahead of the restart belong to the fresh game, and are in its journal.
    EXPECT_EQ(store.text.has_value(), typedAhead) << end;
    if (typedAhead) {
      EXPECT_NE(store.text->find("key space right\n"), std::string::npos) << *store.text;
    }
  }
}

// A journal that cannot be trusted is set aside, and the game starts as ever.
TEST(JournalReading, ADamagedOrForeignJournalIsSetAsideAndTheGameStartsAfresh) {
  const std::size_t k = PollAt(Wait::kBoardTurn, 5, 3);
  TempDir dir;
  MemoryJournal store;
  Play(Groups(0, k), dir.Path() / "drive", &store);
  ASSERT_TRUE(store.text);
  const std::string good = *store.text;
  std::string flipped = good;
  flipped[flipped.size() / 2] ^= 1;
  const std::string lines = good.substr(good.find('\n') + 1, good.rfind("# end") - good.find('\n') - 1);
  for (const std::string& bad :
       {good.substr(0, good.size() - 1), flipped, std::string("key space\n"), std::string(3u << 20, 'k'),
        FramedJournal(lines + "snapshot x\n"), FramedJournal("key nokey\n"), std::string()}) {
    store.text = bad;
    store.setAside.clear();
    TempDir fresh;
    const Played run = Play(Groups(0, WholeGame().size()), fresh.Path() / "drive", &store);
    EXPECT_TRUE(run.frames == Uninterrupted().frames);
    ASSERT_EQ(store.setAside.size(), 1u);
    EXPECT_EQ(store.setAside[0], bad);
  }
}

TEST(JournalReading, AJournalCutAtAnyByteIsNeverTrusted) {
  const std::string text =
      FramedJournal("clock 10:00:00.00\nkey space\nclock 10:00:01.00 10:00:02.00\nkey right space\n");
  std::string error;
  ASSERT_TRUE(ReadJournal(text, error)) << error;
  for (std::size_t n = 0; n < text.size(); ++n) {
    EXPECT_FALSE(ReadJournal(text.substr(0, n), error)) << n;
    std::string changed = text;
    changed[n] ^= 0x20;
    EXPECT_FALSE(ReadJournal(changed, error)) << n;
  }
}

// Another copy of the game on the same drive keeps no journal, and says so.
TEST(JournalOwner, OnlyOneCopyOnADriveKeepsTheJournal) {
  TempDir dir;
  Drive drive(dir.Path() / "drive", {"basic"});
  drive.CreateIfMissing(ScoreDriveSeed());
  auto first = std::make_unique<DriveJournal>(drive);
  DriveJournal second(drive);
  EXPECT_TRUE(first->Owned());
  EXPECT_FALSE(second.Owned());
  first->Save("x");
  EXPECT_EQ(first->Load(100), "x");
  first.reset();  // the owner's run is over
  DriveJournal third(drive);
  EXPECT_TRUE(third.Owned());
  EXPECT_EQ(third.Load(100), "x");
  EXPECT_EQ(third.Load(0), "x");
  const std::string aside = third.SetAside();
  EXPECT_EQ(aside, (dir.Path() / "drive" / "resume-journal.damaged").string());
  EXPECT_FALSE(third.Load(100));
  third.Save("y");
  EXPECT_EQ(third.SetAside(), (dir.Path() / "drive" / "resume-journal.damaged-2").string());
  third.Remove();
  third.Remove();
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "drive" / "basic" / "ragy"));
}

// A drive whose lock another program holds for good holds the game up for a moment only.
TEST(JournalOwner, ADriveLockHeldForGoodDelaysTheJournalOnly) {
  TempDir dir;
  Drive drive(dir.Path() / "drive", {"basic"});
  drive.CreateIfMissing(ScoreDriveSeed());
  DriveJournal journal(drive);
  Fd held(::open((dir.Path() / "drive").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_EQ(::flock(held.Get(), LOCK_EX | LOCK_NB), 0);
  journal.Save("kept");
  EXPECT_EQ(journal.Load(100), "kept");
  journal.Remove();
  EXPECT_FALSE(journal.Load(100));
}

// Where the journal cannot be kept at all, the reason is the system's, not another copy.
TEST(JournalOwner, ADriveWithoutRoomForTheJournalSaysWhy) {
  TempDir dir;
  Drive drive(dir.Path() / "missing", {"basic"});
  DriveJournal journal(drive);
  EXPECT_FALSE(journal.Owned());
  EXPECT_EQ(journal.Unowned(), std::strerror(ENOENT));
}

// A game that ends in its error report is over: no journal is left to replay into it again.
TEST(ContinuedGame, AnErrorReportAnsweredEndsTheJournal) {
  TempDir dir;
  MemoryJournal store;
  Drive drive(dir.Path() / "drive", {"basic"});
  drive.CreateIfMissing(ScoreDriveSeed());
  std::filesystem::remove(dir.Path() / "drive" / "basic" / "ragy");
  std::filesystem::create_directory(dir.Path() / "drive" / "basic" / "ragy");
  const Played run = Play(Groups(0, WholeGame().size()), dir.Path() / "drive", &store);
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(store.text);
}

TEST(JournalOwner, ACopyWithoutTheJournalPlaysAsEver) {
  TempDir dir;
  MemoryJournal store;
  store.owned = false;
  store.text = "left alone";
  const Played run = Play(Groups(0, WholeGame().size()), dir.Path() / "drive", &store);
  EXPECT_EQ(run.frames, Uninterrupted().frames);
  EXPECT_EQ(store.text, "left alone");
}

// A table damaged between the cut and the continuation: the continued game meets an error
// report that the first run never did, and it waits for the player's key, not the journal's.
TEST(ContinuedGame, AnErrorReportMetOnlyInTheReplayWaitsForThePlayer) {
  const std::size_t k = PollAt(Wait::kNameEntry, 0, 2);
  for (const bool answered : {false, true}) {
    TempDir dir;
    MemoryJournal store;
    EXPECT_EQ(Play(Groups(0, k), dir.Path() / "drive", &store).status, 3);
    ASSERT_TRUE(store.text);
    std::ofstream(dir.Path() / "drive" / "basic" / "ragy", std::ios::binary | std::ios::trunc)
        << "\"x\",\" 1\"\r\n";
    const Played second =
        Play(answered ? "key enter\nkey space\n" : "key enter\n", dir.Path() / "drive", &store);
    EXPECT_EQ(second.status, answered ? 1 : 3);
    ASSERT_FALSE(second.frames.empty());
    EXPECT_EQ(second.frames.back().wait, Wait::kErrorReport);
    EXPECT_EQ(store.text.has_value(), !answered);
  }
}

// A store whose removals never happen, as a run killed between the table's rename and the
// journal's removal leaves it; it finds the game's files on the test's drive.
struct KilledAtRemoval : MemoryJournal {
  std::filesystem::path drive;
  void Remove() override {}
  std::string PlaceOf(std::string_view name) const override { return "basic/" + std::string(name); }
  std::string SumOf(const std::string& place) const override {
    std::ifstream file(drive / place, std::ios::binary);
    if (!file) return "none";
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    return CheckSumText(CheckSum(bytes));
  }
};

struct CutAtTheEnd {
  const char* name;
  const char* table;  // the table the next start finds: "after" as the game left it, "before"
                      // as it was (the rename never came), "other" as another game wrote it
  const char* script;
  bool offered;
  bool setAside;
};

class JournalAtTheEnd : public ::testing::TestWithParam<CutAtTheEnd> {};

// The result is in the table once, whichever side of the table's rename the game was killed.
TEST_P(JournalAtTheEnd, TheResultEntersTheTableOnce) {
  const CutAtTheEnd& cut = GetParam();
  const Played& whole = Uninterrupted();
  TempDir dir;
  KilledAtRemoval store;
  store.drive = dir.Path() / "drive";
  const Played first = Play(Groups(0, WholeGame().size()), store.drive, &store);
  ASSERT_EQ(first.status, 0);
  ASSERT_EQ(first.table, whole.table);
  ASSERT_TRUE(store.text);
  const std::filesystem::path table = store.drive / "basic" / "ragy";
  std::string expected = whole.table;
  if (std::string(cut.table) != "after") {
    std::ofstream out(table, std::ios::binary | std::ios::trunc);
    expected = std::string(cut.table) == "before" ? ScoreDriveSeed().bytes : ScoreDriveSeed().bytes + "\r\n";
    out << expected;
  }
  const Played second = Play(cut.script, store.drive, &store);
  EXPECT_EQ(second.table, std::string(cut.table) == "before" ? whole.table : expected);
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(store.setAside.size(), cut.setAside ? 1u : 0u);
  // Without the question, the first poll is the instructions'.
  ASSERT_FALSE(second.frames.empty());
  EXPECT_EQ(second.frames.front().wait == Wait::kInstructions, !cut.offered);
}

INSTANTIATE_TEST_SUITE_P(
    OnEitherSideOfTheRename, JournalAtTheEnd,
    ::testing::Values(CutAtTheEnd{"RenamedThenKilled", "after", "key f12\n", false, false},
                      CutAtTheEnd{"KilledBeforeTheRename", "before", "key enter\nkey enter\nkey n\n", true,
                                  false},
                      CutAtTheEnd{"TableWrittenSinceByAnother", "other", "key f12\n", false, true}),
    [](const ::testing::TestParamInfo<CutAtTheEnd>& info) { return std::string(info.param.name); });

// A journal that holds the result's Enter (its table could not be written at first: a full
// disk) replays the rewrite itself, and a kill after that rewrite's rename is told apart too.
TEST(JournalAtTheEnd, ARewriteInTheReplayIsNotedAsWell) {
  const Played& whole = Uninterrupted();
  TempDir dir;
  KilledAtRemoval store;
  store.drive = dir.Path() / "drive";
  store.text = FramedJournal(Groups(0, WholeGame().size() - 1));
  EXPECT_EQ(Play("key enter\nkey n\n", store.drive, &store).status, 0);
  EXPECT_EQ(Play("key enter\nkey n\n", store.drive, &store).table, whole.table);
}

}  // namespace
}  // namespace ragy::test
