/*
 * Lets tests judge the screen by its pixels. Blocks captured from a scripted platform's graphics
 * screen are compared with images put together in the test, and text is read back by matching each
 * cell against the font.
 */
#include "board_support.h"

#include <set>

#include "game/play_game.h"
#include "platform/machine/font.h"
#include "screen/board_screen.h"
#include "screen/sprites.h"

namespace ragy::test {

// `p` keeps a reference to the platform that `sc` provides, so `sc` has to stay declared before
// `p`.
Game::Game(const std::string& script) : sc(script), p{sc.io(), State{}} {
  p.io.EnterGraphicsMode();
  BuildSprites(p);
}

void Game::StartBoard() { ragy::StartBoard(p); }

std::vector<std::string> MapOf(const Image& image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.height; ++y) {
    std::string row;
    // Pixel values must lie in 0..15, the range of the digit string.
    for (int x = 0; x < image.width; ++x)
      row += image.At(x, y) == 0 ? '.' : "0123456789abcdef"[image.At(x, y)];
    rows.push_back(row);
  }
  return rows;
}

Image BlockOf(const GraphicsScreen& g, int x, int y, int width, int height) {
  // Capture takes both corners as part of the block: 9 pixels from x = 59 end at 67.
  return g.Capture(x, y, x + width - 1, y + height - 1);
}

Image Xor(const Image& a, const Image& b) {
  Image out = a;
  // Where `b` is the shorter, the rest of `a` comes through unchanged.
  for (std::size_t i = 0; i < out.pixels.size() && i < b.pixels.size(); ++i) out.pixels[i] ^= b.pixels[i];
  return out;
}

Image Filled(int width, int height, std::uint8_t value) {
  return Image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), value)};
}

int CountOf(const Image& image, std::uint8_t value) {
  int n = 0;
  for (std::uint8_t v : image.pixels) n += v == value;
  return n;
}

std::string BytesAt(const GraphicsScreen& g, int row, int column, int count) {
  // Printable ASCII first, so a blank cell reads as ' ' rather than as byte 0 or 0xFF.
  std::vector<int> order;
  for (int b = 0x20; b <= 0x7E; ++b) order.push_back(b);
  for (int b = 0x7F; b <= 0xFF; ++b) order.push_back(b);
  for (int b = 0x01; b <= 0x1F; ++b) order.push_back(b);
  std::string out;
  for (int k = 0; k < count; ++k) {
    // Text cells count from 1 and are 8 pixels square: row 14, column 7 starts at (48, 104).
    const int left = 8 * (column + k - 1);
    const int top = 8 * (row - 1);
    std::set<int> inks;
    for (int j = 0; j < 8; ++j) {
      for (int i = 0; i < 8; ++i) {
        // Anything but 0 counts as ink, so readable text must stand on background 0.
        if (g.At(left + i, top + j) != 0) inks.insert(g.At(left + i, top + j));
      }
    }
    char found = '\0';
    if (inks.size() <= 1) {
      for (int b : order) {
        const Glyph& glyph = GlyphOf(static_cast<std::uint8_t>(b));
        bool same = true;
        for (int j = 0; j < 8 && same; ++j) {
          for (int i = 0; i < 8 && same; ++i) {
            same = ((glyph[j] & (0x80 >> i)) != 0) == (g.At(left + i, top + j) != 0);
          }
        }
        // The first match in `order` wins where two bytes share a glyph.
        if (same) {
          found = static_cast<char>(b);
          break;
        }
      }
    }
    out += found;
  }
  return out;
}

int InkOf(const GraphicsScreen& g, int row, int column) {
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) {
      const int v = g.At(8 * (column - 1) + i, 8 * (row - 1) + j);
      // The first inked pixel decides, row by row from the top, even in a cell of several colours.
      if (v != 0) return v;
    }
  }
  return 0;
}

void ObserveCheckPoints(Platform& io, std::function<void()> look) {
  io.SetCheckPointObserver(std::move(look));
}

bool CellShows(const Game& game, int c, int r, bool lit) {
  const Image& sprite = lit ? game.p.s.LampOnSprite : game.p.s.LampOffSprite;
  // The lamp was placed by exclusive or on a field of 11, so the expected block is built the same
  // way; cell (1, 1) is read at (59, 63).
  return BlockOf(game.screen(), 16 * c + 43, 16 * r + 47, 9, 9) == Xor(Filled(9, 9, 11), sprite);
}

}  // namespace ragy::test
