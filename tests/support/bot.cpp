/*
 * Plays the lamp board on its own and types the keys for it. The constructor works out once, for
 * each lamp, which switchings toggle that lamp alone. NextSwitching combines those sets into a
 * plan for the board at hand and picks the planned cell nearest to the cursor. Pump, at a poll,
 * gets the lamps and the cursor from the screen or the program's state and types one key towards
 * that cell. No plan is kept between polls, so each key follows from the board as it then stands.
 */
#include "support/bot.h"

#include <bitset>

#include "platform/host/control.h"
#include "platform/machine/board_layout.h"
#include "platform/machine/keyboard.h"

namespace ragy::test {
namespace {

constexpr int kCells = kBoardColumns * kBoardRows;
using Bits = std::bitset<kCells>;

// Cells count from 0 down each column. With 7 rows, column 2 row 3 is (2 - 1) * 7 + 2 = 9.
int IndexOf(int c, int r) { return (c - 1) * kBoardRows + (r - 1); }

// The cells that one switching toggles: its own and its neighbours, diagonal ones too. Those
// beyond the edge drop out, so a corner's block has 4 cells, not 9.
Bits Block(int c, int r) {
  Bits b;
  for (int dc = -1; dc <= 1; ++dc) {
    for (int dr = -1; dr <= 1; ++dr) {
      const int x = c + dc, y = r + dr;
      if (x >= 1 && x <= kBoardColumns && y >= 1 && y <= kBoardRows) b.set(IndexOf(x, y));
    }
  }
  return b;
}

}  // namespace

BotFrontEnd::BotFrontEnd() {
  // Gaussian elimination over GF(2): for every lamp, the switchings that toggle it alone.
  std::vector<Bits> rows(kCells);  // equation per lamp: which switchings touch it
  std::vector<Bits> rhs(kCells);   // identity, carried along
  for (int c = 1; c <= kBoardColumns; ++c) {
    for (int r = 1; r <= kBoardRows; ++r) {
      const Bits block = Block(c, r);
      for (int i = 0; i < kCells; ++i) {
        if (block[i]) rows[i].set(IndexOf(c, r));
      }
    }
  }
  for (int i = 0; i < kCells; ++i) rhs[i].set(i);
  for (int col = 0; col < kCells; ++col) {
    int pivot = col;
    while (pivot < kCells && !rows[pivot][col]) ++pivot;
    if (pivot == kCells) continue;
    std::swap(rows[pivot], rows[col]);
    std::swap(rhs[pivot], rhs[col]);
    for (int k = 0; k < kCells; ++k) {
      // Clearing the column in the rows above as well as below leaves no back substitution to do;
      // each step on rows must be repeated on rhs, or rhs stops being the record of the steps.
      if (k != col && rows[k][col]) rows[k] ^= rows[col], rhs[k] ^= rhs[col];
    }
  }
  // Now switching j is needed for lamp i exactly when rhs[j][i].
  toggleSolution_.assign(kCells, 0);
  for (int j = 0; j < kCells; ++j) {
    for (int i = 0; i < kCells; ++i) {
      // Plan{1} makes the shift 128 bits wide. On a board of 13 by 7 cells j reaches 90, too far
      // for a 64-bit one.
      if (rhs[j][i]) toggleSolution_[i] |= Plan{1} << j;
    }
  }
}

bool BotFrontEnd::ReadBoard(const Video& video, bool lit[kBoardColumns + 1][kBoardRows + 1],
                            int& cursorColumn, int& cursorRow) {
  if (video.mode != Video::Mode::kGraphics) return false;
  const GraphicsScreen& g = video.graphics;
  // The frame around the field, in magenta, at two corners.
  if (g.At(kBoardField.x1 - 1, kBoardField.y1 - 1) != 5 ||
      g.At(kBoardField.x2 + 1, kBoardField.y2 + 1) != 5 || g.At(100, 100) == 0)
    return false;
  // Cells count from 1, so 0 means that no cursor was found; the result is then false, as if no
  // board were shown.
  cursorColumn = cursorRow = 0;
  for (int c = 1; c <= kBoardColumns; ++c) {
    for (int r = 1; r <= kBoardRows; ++r) {
      const Anchor corner = CellCorner(static_cast<float>(c), static_cast<float>(r));
      const int x = static_cast<int>(corner.x), y = static_cast<int>(corner.y);
      const int centre = g.At(x + 2, y + 4);
      // 13 is a lit lamp and 10 the same lamp under the cursor: 13 ^ 7 = 10.
      lit[c][r] = centre == 13 || centre == 10;
      // Field and lamp pixels are odd, also where a stale capture was combined by AND; the
      // cursor's exclusive-or with 7 makes them even.
      if ((g.At(x + 4, y + 1) & 1) == 0) cursorColumn = c, cursorRow = r;
    }
  }
  return cursorColumn != 0;
}

std::pair<int, int> BotFrontEnd::NextSwitching(const bool lit[kBoardColumns + 1][kBoardRows + 1], int cc,
                                               int cr) const {
  // Plan towards all lamps lit, leaving up to 8 lamps dark where that shortens the plan.
  Bits off;
  for (int c = 1; c <= kBoardColumns; ++c) {
    for (int r = 1; r <= kBoardRows; ++r) off[IndexOf(c, r)] = !lit[c][r];
  }
  // Toggling twice changes nothing, so the sets for single lamps combine by exclusive-or, and a
  // switching that two lamps both need cancels out. The result goes into the bitset in two halves
  // because its constructor takes 64 bits at most.
  const auto planFor = [&](const Bits& toggles) {
    Plan plan = 0;
    for (int i = 0; i < kCells; ++i) {
      if (toggles[i]) plan ^= toggleSolution_[i];
    }
    return Bits(static_cast<unsigned long long>(plan)) |
           (Bits(static_cast<unsigned long long>(plan >> 64)) << 64);
  };
  Bits toggles = off;
  Bits plan = planFor(toggles);
  // Each round gives up the one lamp whose omission shortens the plan most, and stops when none
  // does. At most 8 are given up, so of 91 lamps at least 83 end lit.
  for (int kept = 0; kept < 8; ++kept) {
    int best = -1;
    std::size_t bestSize = plan.count();
    for (int i = 0; i < kCells; ++i) {
      if (!toggles[i]) continue;
      Bits t = toggles;
      t.reset(i);
      const std::size_t size = planFor(t).count();
      if (size < bestSize) best = i, bestSize = size;
    }
    if (best < 0) break;
    toggles.reset(best);
    plan = planFor(toggles);
  }
  // The planned switching nearest to the cursor.
  int target = -1, bestDistance = 1000;
  for (int j = 0; j < kCells; ++j) {
    if (!plan[j]) continue;
    // Undoes IndexOf: j = 9 gives column 9 / 7 + 1 = 2 and row 9 % 7 + 1 = 3.
    const int c = j / kBoardRows + 1, r = j % kBoardRows + 1;
    const int d = std::abs(c - cc) + std::abs(r - cr);
    if (d < bestDistance) target = j, bestDistance = d;
  }
  // With nothing left to plan the board is lit enough: switch where the cursor is.
  if (target < 0) return {cc, cr};
  return {target / kBoardRows + 1, target % kBoardRows + 1};
}

void BotFrontEnd::Pump(Keyboard& keyboard, const Video& video) {
  if (observer) observer(video);
  // Tested after the observer has run, so the observer also sees the poll at which the run ends.
  if (keysTyped >= keyLimit) throw EndRequest{3};
  bool lit[kBoardColumns + 1][kBoardRows + 1] = {};
  int cc = 0, cr = 0;
  std::string key(1, ' ');
  const bool onBoard = playBoards && ReadBoard(video, lit, cc, cr);
  // The screen still decides whether a board is shown; the state only replaces the lamps and the
  // cursor read from it.
  if (const State* s = state ? state() : nullptr; onBoard && s) {
    for (int c = 1; c <= kBoardColumns; ++c) {
      for (int r = 1; r <= kBoardRows; ++r) lit[c][r] = s->LampGrid[c][r] == 1;
    }
    const Anchor first = CellCorner(0, 0);
    cc = static_cast<int>((s->CursorX - first.x) / kCellPitch),
    cr = static_cast<int>((s->CursorY - first.y) / kCellPitch);
  }
  if (!onBoard) {
    if (offBoard.empty()) throw EndRequest{3};
    key = offBoard.front();
    offBoard.pop_front();
  } else {
    const auto [tc, tr] = NextSwitching(lit, cc, cr);
    // Columns come before rows; with the cursor on the target, key keeps the space set above,
    // which switches.
    key = tc < cc ? keys::kLeft : tc > cc ? keys::kRight : tr < cr ? keys::kUp : tr > cr ? keys::kDown : key;
  }
  ++keysTyped;
  keyboard.Type(key);
}

}  // namespace ragy::test

#include "support/bot_run.h"

namespace ragy::test {

// At most one loop of each pair runs. From column 1 row 1 to column 3 row 2 the names are right,
// right, down, space.
std::vector<std::string> KeysToSwitch(int fromColumn, int fromRow, int toColumn, int toRow) {
  std::vector<std::string> names;
  for (int c = fromColumn; c < toColumn; ++c) names.push_back("right");
  for (int c = fromColumn; c > toColumn; --c) names.push_back("left");
  for (int r = fromRow; r < toRow; ++r) names.push_back("down");
  for (int r = fromRow; r > toRow; --r) names.push_back("up");
  names.push_back("space");
  return names;
}

}  // namespace ragy::test
