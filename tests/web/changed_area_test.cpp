#include "platform/web/changed_area.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ragy {
namespace {

// A 6x4 picture of two colours from its rows, '#' for index 1.
IndexedPicture Picture(const std::vector<std::string>& rows, std::vector<std::uint32_t> palette = {0, 0xFFFFFF}) {
  IndexedPicture picture;
  picture.height = static_cast<int>(rows.size());
  picture.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  for (const auto& row : rows) {
    for (const char c : row) picture.indices.push_back(c == '#' ? 1 : 0);
  }
  picture.palette = std::move(palette);
  return picture;
}

const std::vector<std::string> kBefore = {"......", ".##...", "......", "....#."};

TEST(ChangedArea, IsTheSmallestRectangleAroundEveryChangedPixel) {
  const struct {
    std::vector<std::string> after;
    PictureArea area;
  } cases[] = {
      {kBefore, {}},
      {{"#.....", ".##...", "......", "....#."}, {0, 0, 1, 1}},
      {{"......", ".##...", "......", "....##"}, {5, 3, 1, 1}},
      // Two changes far apart take in everything between them.
      {{".....#", ".##...", "......", "#...#."}, {0, 0, 6, 4}},
      {{"......", "..#...", "...#..", "....#."}, {1, 1, 3, 2}},
      // A row between two changed rows that did not change is inside, and so are the columns
      // of the widest change.
      {{"......", "...#..", "......", "..#.#."}, {1, 1, 3, 3}},
  };
  for (const auto& c : cases) {
    const PictureArea area = ChangedArea(Picture(kBefore), Picture(c.after));
    EXPECT_EQ(area, c.area) << c.after[0] << "/" << c.after[1] << "/" << c.after[2] << "/" << c.after[3]
                            << ": got " << area.x << "," << area.y << " " << area.width << "x" << area.height;
  }
}

TEST(ChangedArea, IsAllOfTheNewPictureWhenItsSizeOrColoursChanged) {
  const IndexedPicture before = Picture(kBefore);
  EXPECT_EQ(ChangedArea(before, Picture(kBefore, {0, 0xAA0000})), (PictureArea{0, 0, 6, 4}));
  EXPECT_EQ(ChangedArea(before, Picture({"........", "........"})), (PictureArea{0, 0, 8, 2}));
  EXPECT_EQ(ChangedArea(IndexedPicture{}, before), (PictureArea{0, 0, 6, 4}));
}

}  // namespace
}  // namespace ragy
