#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine/graphics_screen.h"
#include "state/program.h"
#include "support/scripted.h"

namespace ragy::test {

// A program on a scripted platform in graphics mode with its images built, as start-up
// leaves it before the first board.
struct Game {
  explicit Game(const std::string& script = "");
  const GraphicsScreen& screen() const { return sc.video().graphics; }
  // The game loop's own StartBoard: a fresh board with the cursor laid on cell (1, 1).
  void StartBoard();

  Scripted sc;
  Program p;
};

// The image map as rows of characters: '.' for 0, else the hex digit of the value.
std::vector<std::string> MapOf(const Image& image);
// The block at (x, y) of the screen as an image.
Image BlockOf(const GraphicsScreen& g, int x, int y, int width, int height);
// `a` XOR `b` pixel by pixel (same size), and a block of one value.
Image Xor(const Image& a, const Image& b);
Image Filled(int width, int height, std::uint8_t value);
int CountOf(const Image& image, std::uint8_t value);

// The bytes whose glyphs the text cells show from (row, column) on, read back from the
// pixels; '\0' where a cell matches no glyph or is drawn in more than one colour.
std::string BytesAt(const GraphicsScreen& g, int row, int column, int count);
// The colour of the ink of a text cell, 0 when the cell holds none.
int InkOf(const GraphicsScreen& g, int row, int column);

// Calls `look` at every check point of the platform from now on. Every platform call passes
// one first (it is where a pending F10 or F12 takes over), so a test sees the work of a step
// as it happens, and F10 and F12 keep their own handlers.
void ObserveCheckPoints(Platform& io, std::function<void()> look);

// Whether the screen shows at cell (c, r) the field 11 combined with the image of `lit`.
bool CellShows(const Game& game, int c, int r, bool lit);

}  // namespace ragy::test
