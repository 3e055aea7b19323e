// The program's icons, drawn from the game's lit lamp.
#include "screen/lamp_icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ragy::test {
namespace {

constexpr std::uint8_t kField = 11;

struct Extent {
  int left, top, right, bottom;  // of the pixels unlike the field; right and bottom past them
  double reach;                  // how far their farthest corner lies from the picture's middle
};

Extent LampOf(const IndexedPicture& icon) {
  Extent e{icon.width, icon.height, 0, 0, 0};
  for (int y = 0; y < icon.height; ++y) {
    for (int x = 0; x < icon.width; ++x) {
      if (icon.indices[static_cast<std::size_t>(y * icon.width + x)] == kField) continue;
      e = {std::min(e.left, x), std::min(e.top, y), std::max(e.right, x + 1), std::max(e.bottom, y + 1),
           e.reach};
      for (const int cx : {x, x + 1}) {
        for (const int cy : {y, y + 1}) {
          e.reach = std::max(e.reach, std::hypot(cx - icon.width / 2.0, cy - icon.height / 2.0));
        }
      }
    }
  }
  return e;
}

TEST(LampIcon, ShowsTheLampLargeInTheMiddle) {
  for (const int size : {128, 192, 512}) {
    const IndexedPicture icon = LampIcon(size);
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    const Extent lamp = LampOf(icon);
    EXPECT_GE(lamp.right - lamp.left, size * 3 / 4) << size;
    EXPECT_LE(std::abs(lamp.left - (size - lamp.right)), 1) << size;
    EXPECT_LE(std::abs(lamp.top - (size - lamp.bottom)), 1) << size;
  }
}

TEST(LampIcon, MaskableKeepsTheLampInsideTheCircleThatLaunchersKeep) {
  for (const int size : {192, 512}) {
    const IndexedPicture icon = MaskableLampIcon(size);
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    const Extent lamp = LampOf(icon);
    EXPECT_LE(lamp.reach, 0.4 * size) << size;
    EXPECT_GE(lamp.reach, 0.4 * size * 0.9) << size << ": the lamp could be larger";
    // The field fills the whole picture, up to every corner, for the launcher to cut.
    for (const std::size_t corner : {std::size_t{0}, std::size_t(size - 1), std::size_t(size * (size - 1)),
                                     std::size_t(size * size - 1)}) {
      EXPECT_EQ(icon.indices[corner], kField) << size;
    }
  }
}

}  // namespace
}  // namespace ragy::test
