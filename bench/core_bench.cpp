// What a board costs: drawing its screen, one switching, and writing one snapshot.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "input/player_turn.h"
#include "platform/host/drive.h"
#include "platform/host/journal_store.h"
#include "platform/machine/front_end.h"
#include "platform/machine/platform.h"
#include "platform/shared/journal.h"
#include "platform/shared/snapshot.h"
#include "scores/first_table.h"
#include "screen/board_screen.h"
#include "screen/sprites.h"
#include "state/program.h"

namespace {

// Types the keys it was given when the program next looks for keys, as a player would.
class TypedKeys : public ragy::FrontEnd {
 public:
  void Next(std::vector<std::string> keys) { keys_ = std::move(keys); }
  void Pump(ragy::Keyboard& keyboard, const ragy::Video&) override {
    for (const std::string& key : keys_) keyboard.Type(key);
    keys_.clear();
  }
  std::int32_t TimeOfDay() override { return 0; }

 private:
  std::vector<std::string> keys_;
};

// A program in graphics mode with its images built and a board drawn, keys typed by hand.
struct Bench {
  Bench()
      : dir(std::filesystem::temp_directory_path() / ("ragy-bench-" + std::to_string(::getpid()))),
        drive(dir / "drive", {"basic"}),
        io(frontEnd, drive),
        p{io, ragy::State{}} {
    io.EnterGraphicsMode();
    ragy::BuildSprites(p);
    ragy::DrawBoardScreen(p);
    // The cursor on cell (7, 4), where a switching inverts a whole 3x3 block.
    p.s.CursorX = 16 * 7 + 43;
    p.s.CursorY = 16 * 4 + 47;
    ragy::LayCursor(p);
  }
  ~Bench() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::filesystem::path dir;
  TypedKeys frontEnd;
  ragy::Drive drive;
  ragy::Platform io;
  ragy::Program p;
};

void BM_DrawBoardScreen(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    ragy::DrawBoardScreen(b.p);
    benchmark::DoNotOptimize(b.io.Screen().graphics.At(100, 100));
  }
}
BENCHMARK(BM_DrawBoardScreen);

void BM_Switching(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    b.frontEnd.Next({" "});
    ragy::PlayerTurn(b.p);
    benchmark::DoNotOptimize(b.p.s.LitCount);
  }
}
BENCHMARK(BM_Switching);

void BM_MoveAndSwitch(benchmark::State& state) {
  // Two arrows and a Space: the cursor goes right and comes back, then switches.
  Bench b;
  for (auto _ : state) {
    b.frontEnd.Next({ragy::keys::kRight, ragy::keys::kLeft, " "});
    ragy::PlayerTurn(b.p);
    benchmark::DoNotOptimize(b.p.s.LitCount);
  }
}
BENCHMARK(BM_MoveAndSwitch);

void BM_SnapshotText(benchmark::State& state) {
  Bench b;
  for (auto _ : state) benchmark::DoNotOptimize(ragy::SnapshotText(b.io.Screen()));
}
BENCHMARK(BM_SnapshotText);

void BM_WriteSnapshot(benchmark::State& state) {
  Bench b;
  std::string error;
  for (auto _ : state) {
    if (!ragy::WriteSnapshot(b.dir / "snapshots", "board", b.io.Screen(), error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  state.counters["bytes"] =
      static_cast<double>(std::filesystem::file_size(b.dir / "snapshots" / "board.txt") +
                          std::filesystem::file_size(b.dir / "snapshots" / "board.png"));
}
BENCHMARK(BM_WriteSnapshot)->Unit(benchmark::kMicrosecond);

// What the journal costs a key: the game's lines so far (a line a key, some ten bytes each)
// written whole, flushed to disk and renamed into place on the drive of a temporary folder.
void BM_JournalSave(benchmark::State& state) {
  Bench b;
  b.drive.CreateIfMissing(ragy::ScoreDriveSeed());
  ragy::DriveJournal journal(b.drive);
  std::string lines;
  for (int i = 0; i < state.range(0); ++i) lines += i % 4 == 3 ? "key space\n" : "key right\n";
  const std::string text = ragy::FramedJournal(lines);
  for (auto _ : state) journal.Save(text);
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_JournalSave)->Arg(100)->Arg(2000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
