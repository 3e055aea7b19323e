// The five images that BuildSprites draws and captures.
#include <gtest/gtest.h>

#include "board_support.h"
#include "platform/machine/code_page.h"
#include "platform/machine/font.h"

namespace ragy::test {
namespace {

using Map = std::vector<std::string>;

TEST(Sprites, LampOffIsTheRingWithItsStroke) {
  Game game;
  const Map expected = {
      "...666...",  //
      ".66...66.",  //
      ".66....6.",  //
      "6..6....6",  //
      "6...6...6",  //
      "6.......6",  //
      ".6.....6.",  //
      ".66...66.",  //
      "...666...",
  };
  // Constructing Game has already built the sprites, so the tests can read them at once.
  EXPECT_EQ(MapOf(game.p.s.LampOffSprite), expected);
  // The ring has 24 pixels and the stroke adds the three at 2,2, 3,3 and 4,4.
  EXPECT_EQ(CountOf(game.p.s.LampOffSprite, 6), 27);
}

TEST(Sprites, LampOnIsTheFilledDisc) {
  Game game;
  const Map expected = {
      "...666...",  //
      ".6666666.",  //
      ".6666666.",  //
      "666666666",  //
      "666666666",  //
      "666666666",  //
      ".6666666.",  //
      ".6666666.",  //
      "...666...",
  };
  EXPECT_EQ(MapOf(game.p.s.LampOnSprite), expected);
  // The rows add up to 3 + 7 + 7 + 9 + 9 + 9 + 7 + 7 + 3 = 61.
  EXPECT_EQ(CountOf(game.p.s.LampOnSprite, 6), 61);
}

TEST(Sprites, CursorIsAPlusSign) {
  Game game;
  const Map expected = {
      "........",  //
      "....7...",  //
      "....7...",  //
      "....7...",  //
      ".7777777",  //
      "....7...",  //
      "....7...",  //
      "....7...",
  };
  EXPECT_EQ(MapOf(game.p.s.CursorSprite), expected);
  // Two bars of seven share one pixel: 7 + 7 - 1.
  EXPECT_EQ(CountOf(game.p.s.CursorSprite, 7), 13);
}

// Each label holds the nine glyphs of its text side by side in value 7 on 0.
void ExpectLabel(const Image& label, const std::string& bytes) {
  ASSERT_EQ(label.width, 72);
  ASSERT_EQ(label.height, 8);
  // Nine glyphs of 8 pixels make the width of 72. The size is checked before bytes[k] is read.
  ASSERT_EQ(bytes.size(), 9u);
  for (int k = 0; k < 9; ++k) {
    // The cast matters for é: its code page byte is above 127, which is negative where char is
    // signed.
    const Glyph& glyph = GlyphOf(static_cast<std::uint8_t>(bytes[k]));
    for (int j = 0; j < 8; ++j) {
      for (int i = 0; i < 8; ++i) {
        const int want = (glyph[j] & (0x80 >> i)) ? 7 : 0;
        ASSERT_EQ(label.At(8 * k + i, j), want) << "character " << k << " pixel " << i << "," << j;
      }
    }
  }
}

TEST(Sprites, LabelsAreTheGlyphsOfTheirTexts) {
  Game game;
  // The é takes two bytes in UTF-8 and one in the code page, so without the conversion the text
  // would have ten bytes. The other label is plain ASCII and needs none.
  ExpectLabel(game.p.s.QuitLabelSprite, CodePage("Kilép:F12"));
  ExpectLabel(game.p.s.GiveUpLabelSprite, "Felad:F10");
  EXPECT_NE(game.p.s.QuitLabelSprite, game.p.s.GiveUpLabelSprite);
}

TEST(Sprites, LeaveABlankScreenHomedInForegroundSevenOnCyan) {
  Game game;
  const GraphicsScreen& g = game.screen();
  // The sprites are drawn on this same screen, so what was drawn has to be gone afterwards.
  EXPECT_EQ(CountOf(BlockOf(g, 0, 0, 320, 200), 0), 320 * 200);
  EXPECT_EQ(g.CursorRow(), 1);
  EXPECT_EQ(g.CursorColumn(), 1);
  EXPECT_EQ(g.Foreground(), 7);
  EXPECT_EQ(g.Background(), 3);
  EXPECT_FALSE(g.Clip());
}

TEST(Sprites, LampOverFieldGivesMagentaRingAndOnReplacesOff) {
  Game game;
  State& s = game.p.s;
  // On a field of 11: placing Off then On at an unlit lamp leaves On alone.
  game.p.io.SetClip(100, 100, 120, 120, 11, std::nullopt);
  game.p.io.PlaceXor(105, 105, s.LampOffSprite);
  // 11 XOR 6 is 13, so each of the sprite's 27 pixels shows as 13 on this field.
  EXPECT_EQ(CountOf(BlockOf(game.screen(), 105, 105, 9, 9), 13), 27);
  // The second Off brings the field back to 11 before On is placed. Every pixel of Off is also in
  // On, so with Off still there the shared 27 would cancel and 61 - 27 = 34 would remain.
  game.p.io.PlaceXor(105, 105, s.LampOffSprite);
  game.p.io.PlaceXor(105, 105, s.LampOnSprite);
  const Image block = BlockOf(game.screen(), 105, 105, 9, 9);
  EXPECT_EQ(CountOf(block, 13), 61);
  EXPECT_EQ(CountOf(block, 11), 81 - 61);
}

}  // namespace
}  // namespace ragy::test
