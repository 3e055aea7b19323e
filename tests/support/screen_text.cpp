/*
 * Turns the pixels of each 8 by 8 cell into a glyph and looks for the character with that same
 * glyph.
 */
#include "support/screen_text.h"

#include "platform/machine/code_page.h"
#include "platform/machine/font.h"

namespace ragy::test {

namespace {

std::string Decode(const Glyph& ink) {
  // Tried first, so an empty cell reads as a space whatever other code has an empty glyph.
  if (GlyphOf(' ') == ink) return " ";
  for (int b = 1; b < 256; ++b) {
    if (GlyphOf(static_cast<std::uint8_t>(b)) == ink)
      return EncodeUtf8(CodePageToUnicode(static_cast<std::uint8_t>(b)));
  }
  return "?";
}

}  // namespace

std::string TextAt(const GraphicsScreen& screen, int row, int column, int length) {
  std::string out;
  for (int c = column; c < column + length; ++c) {
    Glyph ink{};
    for (int j = 0; j < 8; ++j) {
      for (int i = 0; i < 8; ++i) {
        // Rows and columns count from 1, and the leftmost pixel is the highest bit.
        if (screen.At(8 * (c - 1) + i, 8 * (row - 1) + j) != 0)
          ink[j] |= static_cast<std::uint8_t>(0x80 >> i);
      }
    }
    out += Decode(ink);
  }
  return out;
}

}  // namespace ragy::test
