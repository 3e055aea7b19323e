/*
 * Pins down the byte form of a start picture made of two colours and 8x8 tiles, and the run that
 * yields such a picture. Tiled builds pictures tile by tile for EncodedFirstPicture, whose bytes
 * or refusal message are then compared. FirstPictureShown runs a program against a Platform and
 * either gives its screen or fills the error string; it is tried with its default program and with
 * small lambdas.
 */
#include "first_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/control.h"

namespace ragy {
namespace {

// A picture of `across` x `down` tiles, each tile's rows given by `row(tile, y)`, of palette
// index 1 where a bit is set and 0 elsewhere.
IndexedPicture Tiled(int across, int down, int (*row)(int tile, int y),
                     std::vector<std::uint32_t> palette = {0x000000, 0xAAAAAA}) {
  IndexedPicture p{across * 8, down * 8,
                   std::vector<std::uint8_t>(static_cast<std::size_t>(across * down * 64)),
                   std::move(palette)};
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      // Tiles are numbered row by row from the top left: with 3 across, pixel (17, 9) is row 1 of
      // tile 5. The leftmost pixel is bit 7, so 0xF0 sets the left half of a row.
      const int bits = row(y / 8 * across + x / 8, y % 8);
      p.indices[static_cast<std::size_t>(y * p.width + x)] = (bits >> (7 - x % 8) & 1) != 0;
    }
  }
  return p;
}

TEST(FirstPicture, EncodesSizeColoursDistinctTilesAndTheirNumbers) {
  // Three tiles across, one down: blank, a top line, blank again.
  const IndexedPicture picture =
      Tiled(3, 1, [](int tile, int y) { return tile == 1 && y == 0 ? 0xF0 : 0; }, {0x112233, 0x445566});
  std::string error;
  const std::string bytes = EncodedFirstPicture(picture, error);
  EXPECT_EQ(error, "");
  // Nine bytes come first: 3 across, 1 down, the two colours high byte first, then 2 distinct
  // tiles. The explicit lengths keep the zero bytes, at which a plain C string would end.
  const std::string expected = std::string("\x03\x01\x11\x22\x33\x44\x55\x66\x02", 9) + std::string(8, '\0') +
                               std::string("\xF0\0\0\0\0\0\0\0", 8) + std::string("\x00\x01\x00", 3);
  EXPECT_EQ(bytes, expected);
}

TEST(FirstPicture, RefusesWhatTheFormCannotHold) {
  struct Case {
    const char* what;
    IndexedPicture picture;
    const char* error;
  };
  IndexedPicture threeColours = Tiled(1, 1, [](int, int y) { return y; }, {0, 1, 2});
  threeColours.indices[9] = 2;
  IndexedPicture notWhole = Tiled(1, 1, [](int, int) { return 0; });
  // 4 x 16 is still 64 pixels, so the index count fits and only the width is wrong.
  notWhole.width = 4;
  notWhole.height = 16;
  // The 256 tiles across are all blank, so the tile count cannot be what refuses them. In the last
  // case the top rows run from 0 to 255, and tile >> 8 is 0.
  const Case cases[] = {
      {"three colours", threeColours, "the picture has more than two colours"},
      {"half a tile across", notWhole,
       "the picture is not made of whole 8x8 tiles, at most 255 across and down"},
      {"256 tiles across", Tiled(256, 1, [](int, int) { return 0; }),
       "the picture is not made of whole 8x8 tiles, at most 255 across and down"},
      {"256 distinct tiles", Tiled(16, 16, [](int tile, int y) { return y == 0 ? tile & 0xFF : tile >> 8; }),
       "the picture has more than 255 distinct tiles"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(EncodedFirstPicture(c.picture, error), "") << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
  // 255 distinct tiles still fit.
  std::string error;
  // 15 x 17 is 255 tiles with top rows 0 to 254: 9 + 2040 + 255 = 2304 bytes.
  const IndexedPicture most = Tiled(15, 17, [](int tile, int y) { return y == 0 ? tile : 0; });
  EXPECT_EQ(EncodedFirstPicture(most, error).size(), 9u + 255 * 8 + 15 * 17);
  EXPECT_EQ(error, "");
}

TEST(FirstPicture, IsTheProgramsFirstScreenShownWithoutItsDrive) {
  std::string error;
  const auto picture = FirstPictureShown(error);
  ASSERT_TRUE(picture) << error;
  EXPECT_EQ(picture->width, 640);
  EXPECT_EQ(picture->height, 200);
}

TEST(FirstPicture, RefusesARunThatUsesTheDriveFirstOrShowsNothing) {
  std::string error;
  EXPECT_FALSE(FirstPictureShown(error, [](Platform& io) {
    io.ReadFile("ragy");
    io.Inkey();
  }));
  EXPECT_EQ(error, "the program uses its drive before its first picture");
  // Cleared so that the message of the run before cannot pass for this one's.
  error.clear();
  EXPECT_FALSE(FirstPictureShown(error, [](Platform&) { throw EndRequest{0}; }));
  EXPECT_EQ(error, "the program ended without a picture");
  error.clear();
  EXPECT_TRUE(FirstPictureShown(error, [](Platform& io) {
    io.Print("A");
    io.Inkey();
  }));
  EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace ragy
